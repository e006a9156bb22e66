<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>HTML 代码按原文保留，未执行或加载外部资源。</source>
        <translation>HTML code was kept as source text; nothing was run or loaded.</translation>
    </message>
    <message>
        <source>Markdown 图片保留说明和链接，未下载图片。</source>
        <translation>Markdown images were kept as their description and link; no image was downloaded.</translation>
    </message>
    <message>
        <source>表格过大，超出部分按原文保留。</source>
        <translation>A table was too large; the rows beyond the limit were kept as plain text.</translation>
    </message>
    <message>
        <source>嵌套层级过深，更深的引用和列表已展平。</source>
        <translation>Nesting was too deep; deeper quotes and lists were flattened.</translation>
    </message>
    <message>
        <source>图片标记过多，部分图片按原文保留。</source>
        <translation>There were too many image marks; some were kept as plain text.</translation>
    </message>
    <message>
        <source>文本超过 2 MB，请分段转换</source>
        <translation>The text is larger than 2 MB; please convert it in parts</translation>
    </message>
    <message>
        <source>[图片：%@]</source>
        <translation>[Image: %@]</translation>
    </message>
</context>
</TS>
