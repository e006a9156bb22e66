<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>Word 文档缺少可读取的 </source>
        <translation>The Word document has no readable </translation>
    </message>
    <message>
        <source>Word 文档中的 %@ 过大，无法读取</source>
        <translation>%@ in the Word document is too large to read</translation>
    </message>
    <message>
        <source>Word 文档中的 %@ 无法解析：%@</source>
        <translation>%@ in the Word document could not be parsed: %@</translation>
    </message>
    <message>
        <source>表格%@</source>
        <translation>Table %@</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
</context>
</TS>
