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
        <source>Word 文档中的 %@ 不是有效的 XML（第 %@ 行），无法读取。</source>
        <translation>%@ in the Word document is not valid XML (line %@) and could not be read.</translation>
    </message>
    <message>
        <source>Word 文档中的 %@ 含有文档类型或实体声明，为安全起见没有读取。</source>
        <translation>%@ in the Word document declares a document type or entities; it was not read, for safety.</translation>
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
