<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TicketPlugin</name>
    <message>
        <source>%1 takes %2 fields (%3); the line has %4</source>
        <translation>%1の項目は%2個（%3）ですが、この行には%4個あります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number from %2 to %3</source>
        <translation>&quot;%1&quot;が%2から%3までの整数ではありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is none of left, center, right</source>
        <translation>&quot;%1&quot;はleft、center、rightのどれでもありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is none of gothic, mincho, gothic+bold, mincho+bold</source>
        <translation>&quot;%1&quot;はgothic、mincho、gothic+bold、mincho+boldのどれでもありません</translation>
    </message>
    <message>
        <source>the text has %1 characters, more than %2</source>
        <translation>テキストが%1文字あり、%2文字を超えています</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not &quot;fill&quot;; leave the field out for an outline</source>
        <translation>&quot;%1&quot;は&quot;fill&quot;ではありません。枠線だけにするには、この項目を省いてください</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>ファイルが%1バイトを超えています</translation>
    </message>
    <message>
        <source>the line holds a NUL byte: the file is no text</source>
        <translation>行にNULバイトがあります: テキストファイルではありません</translation>
    </message>
    <message>
        <source>the file has more than %1 lines</source>
        <translation>ファイルが%1行を超えています</translation>
    </message>
    <message>
        <source>the first line must be &quot;%1&quot;</source>
        <translation>最初の行は&quot;%1&quot;でなければなりません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no section line; a section line is a name in brackets, such as [Draw]</source>
        <translation>&quot;%1&quot;はセクション行ではありません。セクション行は[Draw]のように名前を角かっこで囲んだものです</translation>
    </message>
    <message>
        <source>more than %1 company names</source>
        <translation>会社名が%1個を超えています</translation>
    </message>
    <message>
        <source>the company name has %1 characters, more than %2</source>
        <translation>会社名が%1文字あり、%2文字を超えています</translation>
    </message>
    <message>
        <source>the line is neither a section, a comment nor Key=Value</source>
        <translation>この行はセクションでもコメントでもKey=Valueでもありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no format version this program reads (1 to %2)</source>
        <translation>&quot;%1&quot;は417が読める形式のバージョン（1から%2）ではありません</translation>
    </message>
    <message>
        <source>more than %1 drawing items</source>
        <translation>描画項目が%1個を超えています</translation>
    </message>
    <message>
        <source>the file is empty; a plug-in starts with &quot;%1&quot;</source>
        <translation>ファイルが空です。プラグインは&quot;%1&quot;で始まります</translation>
    </message>
    <message>
        <source>the first section lacks &quot;Version=%1&quot;</source>
        <translation>最初のセクションに&quot;Version=%1&quot;がありません</translation>
    </message>
    <message>
        <source>[Info] lacks the ticket&apos;s %1</source>
        <translation>[Info]に整理券の%1がありません</translation>
    </message>
    <message>
        <source>the notes have %1 characters, more than %2</source>
        <translation>[Notes]が%1文字あり、%2文字を超えています</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
</context>
</TS>
