<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>FileSet</name>
    <message>
        <source>cannot be written</source>
        <translation>書き込めません</translation>
    </message>
    <message>
        <source>cannot make its temporary file</source>
        <translation>一時ファイルを作れません</translation>
    </message>
    <message>
        <source>writing failed</source>
        <translation>書き込みに失敗しました</translation>
    </message>
    <message>
        <source>flushing to the disk failed</source>
        <translation>ディスクへの書き出しに失敗しました</translation>
    </message>
    <message>
        <source>closing failed</source>
        <translation>閉じることができませんでした</translation>
    </message>
    <message>
        <source>cannot keep the old file until the new one is in place</source>
        <translation>新しいファイルが置かれるまで古いファイルを残しておけません</translation>
    </message>
    <message>
        <source>cannot record the files of the write</source>
        <translation>書き込むファイルの記録を作れません</translation>
    </message>
    <message>
        <source>cannot put the new file in place</source>
        <translation>新しいファイルを置けません</translation>
    </message>
    <message>
        <source>cannot finish an earlier write that was cut off</source>
        <translation>途中で止まった前回の書き込みを終えられません</translation>
    </message>
</context>
</TS>
