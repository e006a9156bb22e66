<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>晾衣架主题</source>
        <translation>Clothesline theme</translation>
    </message>
    <message>
        <source>筛选</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>类型筛选</source>
        <translation>Filter by type</translation>
    </message>
    <message>
        <source>来源应用筛选</source>
        <translation>Filter by source app</translation>
    </message>
</context>
</TS>
