<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Gtfs</name>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 バイト</translation>
    </message>
    <message>
        <source>more bytes than the %1 the zip says it holds</source>
        <translation>zip に記された %1 バイトより多くのバイトがあります</translation>
    </message>
    <message>
        <source>more than %1 files, the most this tool reads of a feed</source>
        <translation>ファイルが %1 を超えています（1 つのフィードで読む上限です）</translation>
    </message>
    <message>
        <source>neither a folder nor a zip file</source>
        <translation>フォルダでも zip ファイルでもありません</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>そのようなファイルもフォルダもありません</translation>
    </message>
    <message>
        <source>not a readable zip file: %1</source>
        <translation>読める zip ファイルではありません: %1</translation>
    </message>
    <message>
        <source>missing from the feed</source>
        <translation>フィードにありません</translation>
    </message>
    <message>
        <source>%1 bytes%2, more than the %3 this tool reads of a file</source>
        <translation>%1 バイト%2で、1 つのファイルで読む上限の %3 を超えています</translation>
    </message>
    <message>
        <source> when unpacked</source>
        <translation>（展開後）</translation>
    </message>
    <message>
        <source>cannot be unpacked: %1</source>
        <translation>展開できません: %1</translation>
    </message>
    <message>
        <source>empty: no header line</source>
        <translation>空です: ヘッダー行がありません</translation>
    </message>
    <message>
        <source>the header line is not UTF-8 text</source>
        <translation>ヘッダー行が UTF-8 のテキストではありません</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>読めません: %1</translation>
    </message>
    <message>
        <source>the file passes %1, the most this tool reads of a file</source>
        <translation>ファイルが、1 つのファイルで読む上限の %1 を超えています</translation>
    </message>
    <message>
        <source>a record longer than %1 bytes, the most this tool reads of one</source>
        <translation>%1 バイトより長いレコードがあります（1 つのレコードで読む上限です）</translation>
    </message>
    <message>
        <source>a quoted field is not closed before the end of the file</source>
        <translation>引用符で囲んだ項目がファイルの終わりまでに閉じていません</translation>
    </message>
    <message>
        <source>text after the closing quote of field %1</source>
        <translation>項目 %1 の閉じる引用符の後に文字があります</translation>
    </message>
    <message>
        <source>more than %1 fields in a record</source>
        <translation>1 つのレコードの項目が %1 を超えています</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>UTF-8 のテキストではありません</translation>
    </message>
    <message>
        <source>no column %1</source>
        <translation>列 %1 がありません</translation>
    </message>
    <message>
        <source>%1: the file is not read; %2</source>
        <translation>%1: このファイルは読みません。%2</translation>
    </message>
    <message>
        <source>more than %1 records, the most this tool keeps of a table</source>
        <translation>レコードが %1 を超えています（1 つの表で扱う上限です）</translation>
    </message>
    <message>
        <source>a route without route_id</source>
        <translation>route_id のない系統があります</translation>
    </message>
    <message>
        <source>route %1 is there twice</source>
        <translation>系統 %1 が 2 回あります</translation>
    </message>
    <message>
        <source>a stop without stop_id</source>
        <translation>stop_id のない停留所があります</translation>
    </message>
    <message>
        <source>stop %1 is there twice</source>
        <translation>停留所 %1 が 2 回あります</translation>
    </message>
    <message>
        <source>a trip without trip_id</source>
        <translation>trip_id のない便があります</translation>
    </message>
    <message>
        <source>trip %1 is there twice</source>
        <translation>便 %1 が 2 回あります</translation>
    </message>
    <message>
        <source>direction_id &quot;%1&quot; is neither 0 nor 1</source>
        <translation>direction_id &quot;%1&quot; が 0 でも 1 でもありません</translation>
    </message>
    <message>
        <source>%1 trip(s) of routes that routes.txt lacks are left out, the first here</source>
        <translation>routes.txt にない系統の便 %1 件を除きます（最初の 1 件がこの行です）</translation>
    </message>
    <message>
        <source>stop &quot;%1&quot; is not in stops.txt</source>
        <translation>停留所 &quot;%1&quot; が stops.txt にありません</translation>
    </message>
    <message>
        <source>stop_sequence &quot;%1&quot; is no whole number from 0</source>
        <translation>stop_sequence &quot;%1&quot; が 0 以上の整数ではありません</translation>
    </message>
    <message>
        <source>shape_dist_traveled &quot;%1&quot; is no distance</source>
        <translation>shape_dist_traveled &quot;%1&quot; が距離ではありません</translation>
    </message>
    <message>
        <source>%1 stop time(s) of trips that trips.txt lacks (or whose route it lacks) are left out, the first here</source>
        <translation>trips.txt にない便（または系統がないため除いた便）の停車時刻 %1 件を除きます（最初の 1 件がこの行です）</translation>
    </message>
    <message>
        <source>trip %1 has stop_sequence %2 twice</source>
        <translation>便 %1 に stop_sequence %2 が 2 回あります</translation>
    </message>
    <message>
        <source>the newer fare files (fare_leg_rules.txt and its companions) are not read yet; every fare is 0</source>
        <translation>新しい形式の運賃データ（fare_leg_rules.txt とその関連ファイル）はまだ読めません。運賃はすべて 0 です</translation>
    </message>
    <message>
        <source>missing from the feed: no fares; every fare is 0</source>
        <translation>フィードにありません: 運賃がないため、運賃はすべて 0 です</translation>
    </message>
    <message>
        <source>not read yet; the fares come from fare_attributes.txt and fare_rules.txt</source>
        <translation>まだ読めません。運賃は fare_attributes.txt と fare_rules.txt から取ります</translation>
    </message>
    <message>
        <source>every fare is 0</source>
        <translation>運賃はすべて 0 です</translation>
    </message>
    <message>
        <source>currency %1, not yen; the price is taken as it is</source>
        <translation>通貨が円ではなく %1 です。金額はそのまま使います</translation>
    </message>
    <message>
        <source>missing: the one fare of fare_attributes.txt is charged for every ride</source>
        <translation>ありません: fare_attributes.txt のただ 1 つの運賃をすべての乗車に使います</translation>
    </message>
    <message>
        <source>missing from the feed: no fare applies; every fare is 0</source>
        <translation>フィードにありません: 当てはまる運賃がないため、運賃はすべて 0 です</translation>
    </message>
    <message>
        <source>fare %1 is not in fare_attributes.txt; the rule is left out</source>
        <translation>運賃 %1 が fare_attributes.txt にありません。この規則は除きます</translation>
    </message>
    <message>
        <source>%1 rule(s) with contains_id are not read yet, the first here</source>
        <translation>contains_id のある規則 %1 件はまだ読めません（最初の 1 件がこの行です）</translation>
    </message>
    <message>
        <source>price %1 is no whole number of yen</source>
        <translation>金額 %1 が円の整数ではありません</translation>
    </message>
    <message>
        <source>price &quot;%1&quot; is not a number</source>
        <translation>金額 &quot;%1&quot; が数ではありません</translation>
    </message>
    <message>
        <source>price %1 is larger than %2, the most a fare file holds</source>
        <translation>金額 %1 が、運賃ファイルに入る上限の %2 を超えています</translation>
    </message>
    <message>
        <source>no readings are read</source>
        <translation>読みは取り込みません</translation>
    </message>
    <message>
        <source>neither table_name, field_name and language nor trans_id and lang: no readings are read</source>
        <translation>table_name、field_name、language の組も trans_id、lang の組もありません: 読みは取り込みません</translation>
    </message>
    <message>
        <source>%1: the file is not read; no readings are read</source>
        <translation>%1: このファイルは読みません。読みは取り込みません</translation>
    </message>
    <message>
        <source>the control character %1 is written as a space</source>
        <translation>制御文字 %1 を空白として書き込みます</translation>
    </message>
    <message>
        <source>the invisible character %1 has no form in code page 932 and is left out</source>
        <translation>見えない文字 %1 はコードページ932にないため、除きます</translation>
    </message>
    <message>
        <source>%1 (%2) has no form in code page 932 and is left out</source>
        <translation>%1 (%2) はコードページ932にないため、除きます</translation>
    </message>
    <message>
        <source>%1 (%2) is written as %3</source>
        <translation>%1 (%2) を %3 として書き込みます</translation>
    </message>
    <message>
        <source>no direction_id</source>
        <translation>direction_id なし</translation>
    </message>
    <message>
        <source>direction %1</source>
        <translation>方向 %1</translation>
    </message>
    <message>
        <source>route %1 has no pattern %2; its patterns: %3</source>
        <translation>系統 %1 に経路 %2 はありません。この系統の経路: %3</translation>
    </message>
    <message>
        <source>route %1 has no trips in direction %2; its directions: %3</source>
        <translation>系統 %1 に方向 %2 の便はありません。この系統の方向: %3</translation>
    </message>
    <message>
        <source>pattern %1 of route %2 runs in %3, not in direction %4</source>
        <translation>系統 %2 の経路 %1 は方向 %4 ではありません（%3）</translation>
    </message>
    <message>
        <source>as --pattern names it</source>
        <translation>--pattern の指定どおり</translation>
    </message>
    <message>
        <source>the most frequent of %1 in this direction</source>
        <translation>この方向の %1 経路のうち便が最も多いもの</translation>
    </message>
    <message>
        <source>a tie: %1 trip(s) each with %2; taken as %3, choose another with --pattern ID</source>
        <translation>同数: %2 と同じく便が %1 件です。%3ため、これにします。ほかの経路は --pattern ID で選べます</translation>
    </message>
    <message>
        <source>it has the most stops</source>
        <translation>停留所が最も多い</translation>
    </message>
    <message>
        <source>its first trip comes first in trips.txt</source>
        <translation>最初の便が trips.txt で先に出てくる</translation>
    </message>
    <message>
        <source>the only one in this direction</source>
        <translation>この方向でただ 1 つの経路</translation>
    </message>
    <message>
        <source>route %1, %2, pattern %3 (%4): %5 stops, %6 trip(s)</source>
        <translation>系統 %1、%2、経路 %3（%4）: 停留所 %5、便 %6</translation>
    </message>
    <message>
        <source>the route runs direction %1 too; choose it with --direction %1</source>
        <translation>この系統は方向 %1 にも運行しています。--direction %1 で選べます</translation>
    </message>
    <message>
        <source>row %1, cell %2 (%3 to %4): no rule for zone &quot;%5&quot; to zone &quot;%6&quot;; %7 yen, the rule for zone &quot;%8&quot; to zone &quot;%9&quot; of poles of the same names (--fare-by-stop-name)</source>
        <translation>行 %1、運賃セル %2（%3 から %4）: ゾーン &quot;%5&quot; からゾーン &quot;%6&quot; への規則がありません。同じ名前のほかののりばの、ゾーン &quot;%8&quot; からゾーン &quot;%9&quot; への規則の %7 円にします（--fare-by-stop-name）</translation>
    </message>
    <message>
        <source>--stops %1: no part of pattern %2 (%3 stops); FROM-TO takes two positions from 1 or stop_ids of the pattern, FROM before TO</source>
        <translation>--stops %1: 経路 %2（停留所 %3）にその区間はありません。FROM-TO には、1 から数えた位置か経路の stop_id を 2 つ、FROM を TO より前にして指定します</translation>
    </message>
    <message>
        <source>stops %1 to %2 of the pattern&apos;s %3 (%4 to %5), as --stops asks</source>
        <translation>--stops の指定どおり、経路の停留所 %3 のうち %1 から %2 番目（%4 から %5）</translation>
    </message>
    <message>
        <source>the announcement list: %1</source>
        <translation>放送リスト: %1</translation>
    </message>
    <message>
        <source>no route %1; hy3tool gtfs lists the routes of the feed</source>
        <translation>系統 %1 はありません。フィードの系統は hy3tool gtfs で一覧できます</translation>
    </message>
    <message>
        <source>the short name of route %1 (&quot;%2&quot;) is no number of up to five digits and every route number is taken in %3; choose one with --as N</source>
        <translation>系統 %1 の略称（&quot;%2&quot;）は 5 桁までの数ではなく、%3 の系統番号はすべて使われています。--as N で系統番号を選んでください</translation>
    </message>
    <message>
        <source>the short name of route %1 (&quot;%2&quot;) is no number of up to five digits: the files take route number %3, the first free in the folder; choose another with --as N</source>
        <translation>系統 %1 の略称（&quot;%2&quot;）は 5 桁までの数ではありません: ファイルにはフォルダで空いている最初の系統番号 %3 を使います。ほかの番号は --as N で選べます</translation>
    </message>
    <message>
        <source>no trips of route %1</source>
        <translation>系統 %1 の便がありません</translation>
    </message>
    <message>
        <source>no stop times of route %1</source>
        <translation>系統 %1 の停車時刻がありません</translation>
    </message>
    <message>
        <source>pattern %1 has %2 stop(s); a fare file holds 2 to %3%4</source>
        <translation>経路 %1 の停留所は %2 です。運賃ファイルに入るのは 2 から %3 までです%4</translation>
    </message>
    <message>
        <source>; take a part with --stops FROM-TO</source>
        <translation>。--stops FROM-TO で一部を取り出してください</translation>
    </message>
    <message>
        <source>stop %1 &quot;%2&quot;: %3</source>
        <translation>停留所 %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>stop %1 has no name code page 932 can hold; it is named &quot;%2&quot;</source>
        <translation>停留所 %1 にはコードページ932で書ける名前がありません。名前を &quot;%2&quot; とします</translation>
    </message>
    <message>
        <source>no rule gives a fare on route %1: every fare is 0</source>
        <translation>系統 %1 では運賃を決める規則がありません: 運賃はすべて 0 です</translation>
    </message>
    <message>
        <source>%1 more zone pair(s) without a fare, left 0</source>
        <translation>ほかに運賃のないゾーンの組が %1 組あり、0 のままです</translation>
    </message>
    <message>
        <source>a stop without zone_id</source>
        <translation>zone_id のない停留所</translation>
    </message>
    <message>
        <source>zone &quot;%1&quot;</source>
        <translation>ゾーン &quot;%1&quot;</translation>
    </message>
    <message>
        <source>no fare from %1 to %2 (%3 to %4): left 0</source>
        <translation>%1 から %2 への運賃がありません（%3 から %4）: 0 のままです</translation>
    </message>
    <message>
        <source>route %1: %2 fare(s) of 1,000 yen or more; a fare cell has three digits, so each shows as its last three digits (1,200 yen as 200)</source>
        <translation>系統 %1: 1,000 円以上の運賃が %2 件あります。運賃セルは 3 桁のため、下 3 桁で表示されます（1,200 円は 200）</translation>
    </message>
    <message>
        <source>no shape_dist_traveled for every stop of the pattern: column %1 is 0</source>
        <translation>経路のすべての停留所に shape_dist_traveled があるわけではありません: 列 %1 は 0 です</translation>
    </message>
    <message>
        <source>the route has %1 boarding stops and the panel %2 fare cells: tickets %3 to %1 have no cell, and their fares are not in the file; take a part of the stop order with --stops FROM-TO</source>
        <translation>この系統の乗車停留所は %1、運賃表示器の運賃セルは %2 です: 整理券番号 %3 から %1 には運賃セルがなく、その運賃はファイルに入りません。--stops FROM-TO で停留所の順の一部を取り出してください</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot stand in %2 (a comma, or a # at its start); its reading is left out</source>
        <translation>&quot;%1&quot; は %2 に書けません（コンマを含むか、# で始まります）。読みは除きます</translation>
    </message>
    <message>
        <source>the reading of &quot;%1&quot; holds a line break; it is left out of %2</source>
        <translation>&quot;%1&quot; の読みに改行があります。%2 には入れません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has the readings %2 and %3; the first is kept</source>
        <translation>&quot;%1&quot; に読み %2 と %3 があります。最初のものを使います</translation>
    </message>
    <message>
        <source>%1: cannot be read, or larger than the %2 bytes the simulator reads of it</source>
        <translation>%1: 読めないか、417 が読む上限の %2 バイトを超えています</translation>
    </message>
    <message>
        <source>%1: not UTF-8 text; left as it is</source>
        <translation>%1: UTF-8 のテキストではありません。そのままにします</translation>
    </message>
    <message>
        <source>%1: warning: the file ends inside a UTF-8 character (bytes %2 at its end); its last line is kept without them</source>
        <translation>%1: 警告: ファイルが UTF-8 の文字の途中で終わっています（末尾のバイト %2）。最後の行はそのバイトを除いて残します</translation>
    </message>
    <message>
        <source>%1: would pass the %2 bytes the simulator reads of it</source>
        <translation>%1: 417 が読む上限の %2 バイトを超えてしまいます</translation>
    </message>
    <message>
        <source>%1: cannot make the folder</source>
        <translation>%1: フォルダを作れません</translation>
    </message>
    <message>
        <source>%1; none of the files was written</source>
        <translation>%1（ファイルは何も書き込みませんでした）</translation>
    </message>
    <message>
        <source>route %1: pattern %2 runs another stop order too (%3 stops, %4 → %5); that one is listed as pattern %6</source>
        <translation>系統 %1: 経路 %2 には停留所の順番がもう一つあります（停留所 %3、%4 → %5）。そちらは経路 %6 として示します</translation>
    </message>
    <message>
        <source>route %1 has no trip %2</source>
        <translation>系統 %1 に便 %2 はありません</translation>
    </message>
    <message>
        <source>trip %1 runs pattern %2, not pattern %3</source>
        <translation>便 %1 は経路 %3 ではなく経路 %2 を走ります</translation>
    </message>
    <message>
        <source>trip %1: a time that is no H:MM:SS up to %2 hours; no timetable (%3) is written</source>
        <translation>便 %1: H:MM:SS（%2 時まで）でない時刻があります。時刻表（%3）は書きません</translation>
    </message>
    <message>
        <source>trip %1: the times give no timetable (%2): %3</source>
        <translation>便 %1: この時刻からは時刻表（%2）を作れません: %3</translation>
    </message>
    <message>
        <source>the timetable (%1) takes the times of trip %2; choose another with --trip ID</source>
        <translation>時刻表（%1）は便 %2 の時刻です。--trip ID でほかの便を選べます</translation>
    </message>
</context>
</TS>
