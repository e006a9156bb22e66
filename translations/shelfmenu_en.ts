<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>导出为 Excel 文件…</source>
        <translation>Export as Excel file…</translation>
    </message>
    <message>
        <source>导出为图片</source>
        <translation>Export as images</translation>
    </message>
    <message>
        <source>预览与导出…</source>
        <translation>Preview and export…</translation>
    </message>
    <message>
        <source>固定在晾衣架</source>
        <translation>Pin to clothesline</translation>
    </message>
    <message>
        <source>刚刚</source>
        <translation>just now</translation>
    </message>
    <message>
        <source>%@ 分钟前</source>
        <translation>%@ min ago</translation>
    </message>
    <message>
        <source>%@ 小时前</source>
        <translation>%@ h ago</translation>
    </message>
    <message>
        <source>%@ 天前</source>
        <translation>%@ d ago</translation>
    </message>
</context>
</TS>
