<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Hy3Tool</name>
    <message>
        <source>error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>note</source>
        <translation>注記</translation>
    </message>
    <message>
        <source>offset %1</source>
        <translation>オフセット %1</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>, column %1 (%2)</source>
        <translation>、%1 列目（%2）</translation>
    </message>
    <message>
        <source>: no such file
</source>
        <translation>: ファイルがありません
</translation>
    </message>
    <message>
        <source>: not a regular file (a folder, a pipe or a device); only files are read
</source>
        <translation>: 通常のファイルではありません（フォルダ、パイプまたはデバイス）。読めるのはファイルだけです
</translation>
    </message>
    <message>
        <source>standard output: </source>
        <translation>標準出力: </translation>
    </message>
    <message>
        <source>; nothing was written
</source>
        <translation>。何も書き込みませんでした
</translation>
    </message>
    <message>
        <source>the file is longer than %1 bytes, the most the simulator reads; the rest is not read</source>
        <translation>ファイルが %1 バイト（417 が読む最大）より長いため、残りは読みません</translation>
    </message>
    <message>
        <source>the file is longer than %1 bytes, the most a fare file of 301 records can use; the rest is not read</source>
        <translation>ファイルが %1 バイト（301 レコードの運賃ファイルが使える最大）より長いため、残りは読みません</translation>
    </message>
    <message>
        <source>the text is not UTF-8; it is read as Shift-JIS (code page 932)</source>
        <translation>UTF-8 のテキストではないため、Shift-JIS（コードページ932）として読みます</translation>
    </message>
    <message>
        <source>: the CSV, %1; without --sjis it is written as UTF-8, which holds them
</source>
        <translation>: CSV の %1。--sjis を付けなければ、それらを書ける UTF-8 で書きます
</translation>
    </message>
    <message>
        <source>%1 error(s), %2 warning(s)</source>
        <translation>エラー %1 件、警告 %2 件</translation>
    </message>
    <message>
        <source>: nothing was written; --force writes the file all the same
</source>
        <translation>: 何も書き込みませんでした。--force を付けるとそれでも書きます
</translation>
    </message>
    <message>
        <source>: written all the same, as --force asks
</source>
        <translation>: --force の指定どおり、それでも書き込みました
</translation>
    </message>
    <message>
        <source>; %1 error(s), %2 warning(s), %3 note(s)</source>
        <translation>。エラー %1 件、警告 %2 件、注記 %3 件</translation>
    </message>
    <message>
        <source>; no errors, %1 warning(s), %2 note(s): the file can be used</source>
        <translation>。エラーなし、警告 %1 件、注記 %2 件: このファイルは使えます</translation>
    </message>
    <message>
        <source>, no problems found, %1 note(s)</source>
        <translation>、問題は見つかりませんでした。注記 %1 件</translation>
    </message>
    <message>
        <source>, no problems found</source>
        <translation>、問題は見つかりませんでした</translation>
    </message>
    <message>
        <source>%1 stops, %2 bytes</source>
        <translation>停留所 %1 件、%2 バイト</translation>
    </message>
    <message>
        <source>no announcements; the frame stays disabled for the route</source>
        <translation>放送がありません。この系統では放送の枠は使えないままです</translation>
    </message>
    <message>
        <source>%1 announcement(s)</source>
        <translation>放送 %1 件</translation>
    </message>
    <message>
        <source>no plug-in: the simulator refuses it</source>
        <translation>プラグインではありません: 417 はこのファイルを読みません</translation>
    </message>
    <message>
        <source>%1 x %2 pixels, %3 drawing item(s), %4 company name(s)</source>
        <translation>%1 × %2 ピクセル、描画項目 %3 件、会社名 %4 件</translation>
    </message>
    <message>
        <source>: the list takes more than %1 bytes in code page 932, the most the simulator reads
</source>
        <translation>: 放送リストはコードページ932で %1 バイト（417 が読む最大）を超えます
</translation>
    </message>
    <message>
        <source>: %1 route(s)
</source>
        <translation>: 系統 %1 件
</translation>
    </message>
    <message>
        <source>route %1</source>
        <translation>系統 %1</translation>
    </message>
    <message>
        <source>: no trips
</source>
        <translation>: 便がありません
</translation>
    </message>
    <message>
        <source>  %1, pattern %2: %3 stops, %4 trip(s), %5 → %6
</source>
        <translation>  %1、経路 %2: 停留所 %3 件、便 %4 件、%5 → %6
</translation>
    </message>
    <message>
        <source>Import one: hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern ID] [--stops FROM-TO] [--as N]
Import all: hy3tool fromgtfs FEED OUTDIR --all [--patterns]
</source>
        <translation>一つの取り込み: hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern ID] [--stops FROM-TO] [--as N]
すべての取り込み: hy3tool fromgtfs FEED OUTDIR --all [--patterns]
</translation>
    </message>
    <message>
        <source>wrote %1
</source>
        <translation>%1 を書き込みました
</translation>
    </message>
    <message>
        <source>no readings in the feed: the readings file is left as it is
</source>
        <translation>フィードに読みがありません: 読みファイルはそのままです
</translation>
    </message>
    <message>
        <source>route %1 (%2): %3 stops, %4 fare cell(s), %5 without a fare</source>
        <translation>系統 %1（%2）: 停留所 %3 件、運賃セル %4 個、うち運賃のないもの %5 個</translation>
    </message>
    <message>
        <source>, %1 no passenger rides (pickup_type or drop_off_type 1)</source>
        <translation>、うち %1 個は乗客が乗り降りしません（pickup_type または drop_off_type が 1）</translation>
    </message>
    <message>
        <source>route %1, %2, pattern %3</source>
        <translation>系統 %1、%2、経路 %3</translation>
    </message>
    <message>
        <source>: every route number is taken; %1 and the rest are not imported
</source>
        <translation>: 系統番号がすべて使われています。%1 とそれ以降は取り込みません
</translation>
    </message>
    <message>
        <source>%1: %2 route file set(s) written into %3, %4 fare cell(s) without a fare</source>
        <translation>%1: 系統のファイル一式 %2 組を %3 に書き込みました。運賃のない運賃セル %4 個</translation>
    </message>
    <message>
        <source>; %1 not imported: %2</source>
        <translation>。取り込めなかったもの %1 件: %2</translation>
    </message>
    <message>
        <source>: --direction takes 0 or 1, --as a route number of up to five digits
</source>
        <translation>: --direction には 0 か 1、--as には 5 桁までの系統番号を指定します
</translation>
    </message>
    <message>
        <source>; rows %1</source>
        <translation>、%1 行目</translation>
    </message>
    <message>
        <source>; lines %1</source>
        <translation>、%1 行目</translation>
    </message>
    <message>
        <source> (%1 times%2)</source>
        <translation>（%1 回%2）</translation>
    </message>
    <message>
        <source>usage: hy3tool tocsv [--all-columns] [--sjis] FILE.hy3 [OUT.csv]
       hy3tool fromcsv [--force] FILE.csv OUT.hy3
       hy3tool check FILE.hy3 | FILEtp.csv | FILE.4SP
       hy3tool tp2csv [--sjis] FILEtp.csv [OUT.csv]
       hy3tool csv2tp FILE.csv OUTtp.csv
       hy3tool plugin check FILE.4SP
       hy3tool gtfs FEED
       hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern ID]
                [--stops FROM-TO] [--trip ID] [--as N] [--fare-by-stop-name]
       hy3tool fromgtfs FEED OUTDIR --all [--patterns] [--fare-by-stop-name]
A file name - reads standard input or writes standard output; check - reads a
fare file. FEED is a GTFS-JP feed, its zip file or its folder.
fromcsv refuses a table in which check would find errors; --force writes it
all the same. CSV is read as UTF-8, or as Shift-JIS (code page 932) when it is
not UTF-8; tocsv and tp2csv write UTF-8, or code page 932 with --sjis.
fromgtfs writes the times of a trip (--trip, or the pattern&apos;s first) as
Nrun.csv, the timetable the automatic run follows.
hy3tool --help prints this; hy3tool --version prints the version.
</source>
        <translation>使い方: hy3tool tocsv [--all-columns] [--sjis] FILE.hy3 [OUT.csv]
        hy3tool fromcsv [--force] FILE.csv OUT.hy3
        hy3tool check FILE.hy3 | FILEtp.csv | FILE.4SP
        hy3tool tp2csv [--sjis] FILEtp.csv [OUT.csv]
        hy3tool csv2tp FILE.csv OUTtp.csv
        hy3tool plugin check FILE.4SP
        hy3tool gtfs FEED
        hy3tool fromgtfs FEED OUTDIR --route ROUTE_ID [--direction 0|1] [--pattern ID]
                 [--stops FROM-TO] [--trip ID] [--as N] [--fare-by-stop-name]
        hy3tool fromgtfs FEED OUTDIR --all [--patterns] [--fare-by-stop-name]
ファイル名 - は標準入力から読むか標準出力に書きます（check の - は運賃ファイルを
読みます）。FEED は GTFS-JP のフィードで、その zip ファイルかフォルダです。
fromcsv は check がエラーを見つける表を書きません。--force を付けるとそれでも
書きます。CSV は UTF-8 として読み、UTF-8 でなければ Shift-JIS（コードページ932）
として読みます。tocsv と tp2csv は UTF-8 で書き、--sjis でコードページ932で書きます。
fromgtfs は便（--trip、なければ経路の最初の便）の時刻を、自動運転が従う時刻表
Nrun.csv に書きます。
hy3tool --help でこの説明を、hy3tool --version でバージョンを表示します。
</translation>
    </message>
</context>
</TS>
