<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message numerus="yes">
        <source>%@ 个表格太宽，已将列分段排出</source>
        <translation>
            <numerusform>%@ table is too wide for the page, so its columns are set out in parts</numerusform>
            <numerusform>%@ tables are too wide for the page, so their columns are set out in parts</numerusform>
        </translation>
    </message>
    <message>
        <source>导出 Word 文档</source>
        <translation>Export Word document</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>导出 Excel</source>
        <translation>Export Excel</translation>
    </message>
    <message>
        <source>导出 Markdown</source>
        <translation>Export Markdown</translation>
    </message>
    <message>
        <source>导出 HTML</source>
        <translation>Export HTML</translation>
    </message>
    <message>
        <source>导出 SVG</source>
        <translation>Export SVG</translation>
    </message>
    <message>
        <source>导出 XMind 思维导图</source>
        <translation>Export XMind mind map</translation>
    </message>
    <message>
        <source>Vastel文档</source>
        <translation>Vastel document</translation>
    </message>
    <message>
        <source>已导出：%@</source>
        <translation>Exported: %@</translation>
    </message>
    <message>
        <source>导出失败：%@</source>
        <translation>Export failed: %@</translation>
    </message>
    <message>
        <source>导出失败：无法生成 PDF</source>
        <translation>Export failed: the PDF could not be created</translation>
    </message>
    <message>
        <source>预览 %@</source>
        <translation>Preview %@</translation>
    </message>
    <message>
        <source>文件预览</source>
        <translation>File preview</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>正在导出</source>
        <translation>Exporting</translation>
    </message>
    <message>
        <source>正在导出“%@”…</source>
        <translation>Exporting “%@”…</translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>Working…</translation>
    </message>
    <message>
        <source>第 %@ / %@ 页</source>
        <translation>Page %@ of %@</translation>
    </message>
    <message>
        <source>已取消导出：%@</source>
        <translation>Export canceled: %@</translation>
    </message>
    <message>
        <source>%@ 导出仍在进行，请等它完成或先取消</source>
        <translation>A %@ export is still running; wait for it to finish or cancel it first</translation>
    </message>
    <message>
        <source>只有文本内容才能保存到 Obsidian</source>
        <translation>Only text can be saved to Obsidian</translation>
    </message>
    <message>
        <source>保存到 Obsidian 失败：%@</source>
        <translation>Saving to Obsidian failed: %@</translation>
    </message>
    <message>
        <source>已保存到 Obsidian：%@</source>
        <translation>Saved to Obsidian: %@</translation>
    </message>
    <message>
        <source>选择 Obsidian Vault</source>
        <translation>Choose Obsidian vault</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>选择 Obsidian 的 Vault 文件夹，之后剪贴板内容会保存为其中的 Markdown 笔记。</source>
        <translation>Choose your Obsidian vault folder. Clipboard content will be saved in it as Markdown notes.</translation>
    </message>
    <message>
        <source>Obsidian 文件夹设置不能包含“..”</source>
        <translation>The Obsidian folder setting must not contain “..”</translation>
    </message>
</context>
</TS>
