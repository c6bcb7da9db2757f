<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AutoRun</name>
    <message>
        <source>the timetable lists %1 stops, the route has %2</source>
        <translation>時刻表の停留所は %1、系統の停留所は %2 です</translation>
    </message>
</context>
<context>
    <name>FareCheck</name>
    <message>
        <source>ticket number %1 is also that of row %2; each stop issues its own ticket</source>
        <translation>整理券番号%1は%2行目と同じです。停留所ごとに別の整理券を発行します</translation>
    </message>
    <message>
        <source>ticket number %1 is not the row number %2; fare cell i shows the fare of ticket i, the ticket of row i</source>
        <translation>整理券番号%1が行番号%2と違います。運賃セルiには整理券番号i、つまりi行目の整理券の運賃が表示されます</translation>
    </message>
    <message>
        <source>fare %1 is negative; -1 is the only negative value a fare cell reads (as a zero or as -1, by its zero mode)</source>
        <translation>運賃%1は負の値です。運賃セルが読む負の値は-1だけです（ゼロモードにより0または-1と表示されます）</translation>
    </message>
    <message>
        <source>fare %1 is wider than the %2-digit fare cell, which shows %3</source>
        <translation>運賃%1は%2桁の運賃セルに収まりません。セルには%3と表示されます</translation>
    </message>
    <message>
        <source>value %1 is negative; shown as an information digit it reads as a minus sign and digits</source>
        <translation>値%1は負の値です。情報用数字として表示すると、マイナス記号と数字になります</translation>
    </message>
    <message>
        <source>value %1 is wider than a %2-digit cell; shown as an information digit it reads %3</source>
        <translation>値%1は%2桁のセルに収まりません。情報用数字として表示すると%3になります</translation>
    </message>
    <message>
        <source>the name takes %1 cells of the strip (%2 bytes), more than the %3 it shows at once: it scrolls</source>
        <translation>名前は停留所名表示の%1セル分（%2バイト）あり、一度に表示できる%3セルを超えます: スクロールします</translation>
    </message>
    <message>
        <source>the name takes %1 cells of the strip (%2 bytes): it scrolls when &quot;次は&quot; stands before it, which leaves %3</source>
        <translation>名前は停留所名表示の%1セル分（%2バイト）あります: 前に&quot;次は&quot;が付くと残りは%3セルなので、スクロールします</translation>
    </message>
    <message>
        <source>the name holds code(s) %1, which code page 932 also has under another code; tocsv writes each as &quot;\&quot; and its four digits so that fromcsv gives the same bytes back</source>
        <translation>名前に含まれるコード%1は、コードページ932（Shift-JIS）では別のコードにも同じ文字があります。fromcsvで同じバイトに戻せるよう、tocsvはそれぞれを&quot;\&quot;と4桁の数字で書き出します</translation>
    </message>
    <message>
        <source>fare %1 doubles to %2 with &quot;%3&quot; on, wider than the %4-digit fare cell, which then shows %5; %6 fare(s) in all are %7 or more and do so</source>
        <translation>運賃%1は&quot;%3&quot;をオンにすると%2になり、%4桁の運賃セルに収まらず%5と表示されます。%7以上でこうなる運賃は全部で%6個あります</translation>
    </message>
    <message>
        <source>stop name</source>
        <translation>停留所名</translation>
    </message>
    <message>
        <source>ticket number</source>
        <translation>整理券番号</translation>
    </message>
    <message>
        <source>; tocsv leaves them out</source>
        <translation>。tocsvはこれを書き出しません</translation>
    </message>
</context>
<context>
    <name>FareCsv</name>
    <message>
        <source>line %1: </source>
        <translation>%1行目: </translation>
    </message>
    <message>
        <source>line %1: a quoted field is not closed</source>
        <translation>%1行目: 引用符で始まる項目が閉じられていません</translation>
    </message>
    <message>
        <source>line %1: text after the closing quote of a field</source>
        <translation>%1行目: 項目の閉じ引用符の後に文字があります</translation>
    </message>
    <message>
        <source>line %1: a quote inside an unquoted field (quote the whole field and double the quote)</source>
        <translation>%1行目: 引用符で囲まれていない項目の中に引用符があります（項目全体を引用符で囲み、中の引用符は二重にしてください）</translation>
    </message>
    <message>
        <source>line %1, column %2: the field is longer than %3 characters, more than a fare file can hold</source>
        <translation>%1行目、%2列目: 項目が%3文字を超えています。運賃ファイルには収まりません</translation>
    </message>
    <message>
        <source>line %1, column %2: a fare file has %3 columns, the stop name, the ticket number and %4 data columns</source>
        <translation>%1行目、%2列目: 運賃ファイルの列は停留所名、整理券番号と%4個のデータ列の%3列です</translation>
    </message>
    <message>
        <source>line %1: the header must be &quot;%2&quot; (as many data columns as needed, up to c%3); %4</source>
        <translation>%1行目: ヘッダーは&quot;%2&quot;でなければなりません（データ列は必要な数だけ、c%3まで）。%4</translation>
    </message>
    <message>
        <source>it has %1 field(s)</source>
        <translation>項目が%1個しかありません</translation>
    </message>
    <message>
        <source>field %1 is &quot;%2&quot; where &quot;%3&quot; belongs</source>
        <translation>%1番目の項目が&quot;%3&quot;ではなく&quot;%2&quot;です</translation>
    </message>
    <message>
        <source>line %1, column %2: </source>
        <translation>%1行目、%2列目: </translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>&quot;%1&quot;は整数ではありません</translation>
    </message>
    <message>
        <source>%1 is larger than %2, the largest value a fare file holds</source>
        <translation>%1は運賃ファイルに入る最大の値%2より大きいです</translation>
    </message>
    <message>
        <source>%1 is smaller than %2, the smallest value a fare file holds</source>
        <translation>%1は運賃ファイルに入る最小の値%2より小さいです</translation>
    </message>
    <message>
        <source>line %1, column 1: </source>
        <translation>%1行目、1列目: </translation>
    </message>
    <message>
        <source>the stop name &quot;%1&quot; holds characters that code page 932 cannot hold</source>
        <translation>停留所名&quot;%1&quot;にコードページ932（Shift-JIS）で表せない文字があります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no code escape; &quot;\&quot; is followed by the four hexadecimal digits of a two-byte code, and a backslash itself is written &quot;\\&quot;</source>
        <translation>&quot;%1&quot;はコードの書き方として正しくありません。&quot;\&quot;の後には2バイトのコードを16進数4桁で書きます。バックスラッシュそのものは&quot;\\&quot;と書きます</translation>
    </message>
    <message>
        <source>the stop name is %1 bytes long in code page 932, more than %2</source>
        <translation>停留所名はコードページ932（Shift-JIS）で%1バイトあり、%2バイトを超えています</translation>
    </message>
    <message>
        <source>line %1: more than %2 stops, the rows of the fare table</source>
        <translation>%1行目: 停留所が運賃表の行数%2を超えています</translation>
    </message>
    <message>
        <source>line %1: the line has %2 field(s) where the header has %3</source>
        <translation>%1行目: ヘッダーの項目は%3個ですが、この行には%2個あります</translation>
    </message>
    <message>
        <source>line 1: the header line is missing</source>
        <translation>1行目: ヘッダー行がありません</translation>
    </message>
    <message>
        <source>line %1: %2 stop(s); a route needs at least %3, since a run never starts on the last stop</source>
        <translation>%1行目: 停留所が%2か所しかありません。最後の停留所から走り始めることはないため、系統には少なくとも%3か所必要です</translation>
    </message>
    <message>
        <source>the text is neither UTF-8 nor code page 932</source>
        <translation>テキストがUTF-8でもコードページ932（Shift-JIS）でもありません</translation>
    </message>
    <message>
        <source>the text is not UTF-8</source>
        <translation>テキストがUTF-8ではありません</translation>
    </message>
    <message>
        <source>line %1: the text holds characters that code page 932 cannot hold</source>
        <translation>%1行目: テキストにコードページ932（Shift-JIS）で表せない文字があります</translation>
    </message>
</context>
<context>
    <name>FareFile</name>
    <message>
        <source>the file is %1 byte(s) long; the 2-byte record count is incomplete and reads as %2</source>
        <translation>ファイルは%1バイトしかありません。2バイトのレコード数が欠けており、%2と読まれます</translation>
    </message>
    <message>
        <source>the record count is 0: the route is refused as unregistered</source>
        <translation>レコード数が0です: 未登録の系統として受け付けられません</translation>
    </message>
    <message>
        <source>the record count %1 is negative: the route is refused</source>
        <translation>レコード数%1が負の値です: 系統は受け付けられません</translation>
    </message>
    <message>
        <source>the record count is 1: every section is refused, since a run never starts on the last stop</source>
        <translation>レコード数が1です: 最後の停留所から走り始めることはないため、どの区間も受け付けられません</translation>
    </message>
    <message>
        <source>the record count %1 exceeds the %2 rows of the fare table: the route is refused</source>
        <translation>レコード数%1が運賃表の%2行を超えています: 系統は受け付けられません</translation>
    </message>
    <message>
        <source>the file ends before record %1; records %1 to %2 read as blank</source>
        <translation>ファイルがレコード%1の前で終わっています。レコード%1から%2までは空として読まれます</translation>
    </message>
    <message>
        <source>record %1 starting at offset %2 is cut short by the end of the file; its missing numbers read as 0</source>
        <translation>オフセット%2から始まるレコード%1が、ファイルの終わりで途切れています。足りない数値は0として読まれます</translation>
    </message>
    <message>
        <source>record %1: the name length %2 runs past the end of the file (%3 byte(s) left); the name keeps what is there</source>
        <translation>レコード%1: 名前の長さ%2がファイルの終わりを超えています（残り%3バイト）。名前はある分だけになります</translation>
    </message>
    <message>
        <source>record %1: the name holds bytes that are no code page 932 text</source>
        <translation>レコード%1: 名前にコードページ932（Shift-JIS）の文字でないバイトがあります</translation>
    </message>
    <message>
        <source>%1 byte(s) after the last record are ignored</source>
        <translation>最後のレコードの後の%1バイトは無視されます</translation>
    </message>
    <message>
        <source>%1 rows are more than a record count can hold</source>
        <translation>%1行はレコード数に収まりません</translation>
    </message>
    <message>
        <source>%1 names for %2 rows</source>
        <translation>%2行に対して名前が%1個です</translation>
    </message>
    <message>
        <source>row %1: the stop name &quot;%2&quot; holds characters that code page 932 cannot hold</source>
        <translation>%1行目: 停留所名&quot;%2&quot;にコードページ932（Shift-JIS）で表せない文字があります</translation>
    </message>
    <message>
        <source>row %1: the stop name is %2 bytes long, more than %3</source>
        <translation>%1行目: 停留所名が%2バイトあり、%3バイトを超えています</translation>
    </message>
</context>
<context>
    <name>RunTimes</name>
    <message>
        <source>the file is not UTF-8 text</source>
        <translation>ファイルが UTF-8 のテキストではありません</translation>
    </message>
    <message>
        <source>the first line is &quot;%1&quot;, not the header &quot;%2&quot;</source>
        <translation>1 行目が &quot;%1&quot; で、ヘッダー &quot;%2&quot; ではありません</translation>
    </message>
    <message>
        <source>the file is empty; it begins with the header &quot;%1&quot;</source>
        <translation>ファイルが空です。ヘッダー &quot;%1&quot; で始めます</translation>
    </message>
    <message>
        <source>the file is missing</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>ファイルを読めません</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>ファイルが %1 バイトより大きいです</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no time; times are HH:MM:SS, the hours up to %2</source>
        <translation>&quot;%1&quot; は時刻ではありません。時刻は HH:MM:SS で、時は %2 までです</translation>
    </message>
    <message>
        <source>%1 fields where stop, arrival and departure are 3</source>
        <translation>項目が %1 個あります。stop、arrival、departure の 3 個です</translation>
    </message>
    <message>
        <source>stop &quot;%1&quot; where stop %2 comes; every row of the fare file is listed once, in order, from 1</source>
        <translation>停留所 %2 の所に停留所 &quot;%1&quot; があります。運賃ファイルの行を 1 から順に、一度ずつ並べます</translation>
    </message>
    <message>
        <source>more stops than a fare file holds (%1)</source>
        <translation>停留所が運賃ファイルに入る数（%1）より多いです</translation>
    </message>
    <message>
        <source>departure %1 is before the arrival %2</source>
        <translation>発車 %1 が到着 %2 より前です</translation>
    </message>
    <message>
        <source>%1 is before %2 of an earlier stop; times never go back</source>
        <translation>%1 が前の停留所の %2 より前です。時刻は戻りません</translation>
    </message>
    <message>
        <source>no stop is listed</source>
        <translation>停留所が一つもありません</translation>
    </message>
    <message>
        <source>the first stop has no time</source>
        <translation>最初の停留所に時刻がありません</translation>
    </message>
    <message>
        <source>the last stop has no time</source>
        <translation>最後の停留所に時刻がありません</translation>
    </message>
</context>
</TS>
