<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>标准模板</source>
        <translation>Standard template</translation>
    </message>
    <message>
        <source>导出模板保存失败：%@</source>
        <translation>Could not save the export template: %@</translation>
    </message>
    <message>
        <source>无法删除导出模板文件：%@</source>
        <translation>Could not delete the export template file: %@</translation>
    </message>
    <message>
        <source>模板含有无法保存的数值</source>
        <translation>The template holds a value that cannot be saved</translation>
    </message>
</context>
</TS>
