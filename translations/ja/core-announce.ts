<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Announcements</name>
    <message>
        <source>a quote is left open</source>
        <translation>引用符が閉じられていません</translation>
    </message>
    <message>
        <source>text follows the closing quote</source>
        <translation>閉じ引用符の後に文字があります</translation>
    </message>
    <message>
        <source>the %1 &quot;%2&quot; is no whole number from -32768 to 32767</source>
        <translation>%1&quot;%2&quot;が-32768から32767までの整数ではありません</translation>
    </message>
    <message>
        <source>%1 fields after the quoted text, where two flags belong</source>
        <translation>引用符で囲まれたテキストの後に項目が%1個あります。ここにはフラグが2個入ります</translation>
    </message>
    <message>
        <source>step flag</source>
        <translation>送りフラグ</translation>
    </message>
    <message>
        <source>sound flag</source>
        <translation>音フラグ</translation>
    </message>
    <message>
        <source>the list is longer than %1 lines; this line and the ones after it are left out</source>
        <translation>放送リストが%1行を超えています。この行から後は読み込まれません</translation>
    </message>
    <message>
        <source>the list is longer than %1 bytes; this line and the ones after it are left out</source>
        <translation>放送リストが%1バイトを超えています。この行から後は読み込まれません</translation>
    </message>
    <message>
        <source>entry %1</source>
        <translation>%1番目の放送</translation>
    </message>
    <message>
        <source>%1 would start after line %2, where the list is no longer read</source>
        <translation>%1が%2行目より後から始まります。そこから後の放送リストは読み込まれません</translation>
    </message>
    <message>
        <source>%1: the text holds the end-of-file mark, which ends the list there</source>
        <translation>%1: テキストにファイル終端記号があり、放送リストがそこで終わってしまいます</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; holds characters that code page 932 cannot hold</source>
        <translation>%1: &quot;%2&quot;にコードページ932（Shift-JIS）で表せない文字があります</translation>
    </message>
    <message>
        <source>%1 ends past byte %2, where the list is no longer read</source>
        <translation>%1が%2バイト目を超えて終わります。そこから後の放送リストは読み込まれません</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>line %1: bytes that are no code page 932 text</source>
        <translation>%1行目: コードページ932（Shift-JIS）の文字でないバイトがあります</translation>
    </message>
    <message>
        <source>line %1: the text is neither UTF-8 nor code page 932</source>
        <translation>%1行目: テキストがUTF-8でもコードページ932（Shift-JIS）でもありません</translation>
    </message>
    <message>
        <source>line %1: the text is not UTF-8</source>
        <translation>%1行目: テキストがUTF-8ではありません</translation>
    </message>
    <message>
        <source>line %1: &quot;%2&quot; holds characters that code page 932 cannot hold</source>
        <translation>%1行目: &quot;%2&quot;にコードページ932（Shift-JIS）で表せない文字があります</translation>
    </message>
</context>
</TS>
