<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>Vastel · 剪贴板</source>
        <translation>Vastel · Clipboard</translation>
    </message>
    <message>
        <source>转换为 Word   %@</source>
        <translation>Convert to Word   %@</translation>
    </message>
    <message>
        <source>转为无格式文本   %@</source>
        <translation>Convert to plain text   %@</translation>
    </message>
    <message>
        <source>清理剪贴板中的 URL</source>
        <translation>Clean links on the clipboard</translation>
    </message>
    <message>
        <source>分词（大爆炸）…</source>
        <translation>Open in the word splitter…</translation>
    </message>
    <message>
        <source>AI 总结   %@</source>
        <translation>Summarize with AI   %@</translation>
    </message>
    <message>
        <source>AI 翻译   %@</source>
        <translation>AI translate   %@</translation>
    </message>
    <message>
        <source>AI 润色   %@</source>
        <translation>AI polish   %@</translation>
    </message>
    <message>
        <source>自定义提示词</source>
        <translation>Custom prompts</translation>
    </message>
    <message>
        <source>导出当前内容为 Word…</source>
        <translation>Export current content as Word…</translation>
    </message>
    <message>
        <source>导出当前内容为 PDF…</source>
        <translation>Export current content as PDF…</translation>
    </message>
    <message>
        <source>导出当前内容为 Excel…</source>
        <translation>Export current content as Excel…</translation>
    </message>
    <message>
        <source>图片表格转 Excel   %@</source>
        <translation>Image table to Excel   %@</translation>
    </message>
    <message>
        <source>导出当前内容为 HTML…</source>
        <translation>Export current content as HTML…</translation>
    </message>
    <message>
        <source>导出当前内容为 SVG…</source>
        <translation>Export current content as SVG…</translation>
    </message>
    <message>
        <source>导出当前内容为 XMind…</source>
        <translation>Export current content as XMind…</translation>
    </message>
    <message>
        <source>导出当前内容为图片…</source>
        <translation>Export current content as images…</translation>
    </message>
    <message>
        <source>钉为便签</source>
        <translation>Pin as sticky note</translation>
    </message>
    <message>
        <source>保存到 Obsidian</source>
        <translation>Save to Obsidian</translation>
    </message>
    <message>
        <source>预览当前内容为 HTML</source>
        <translation>Preview current content as HTML</translation>
    </message>
    <message>
        <source>预览当前内容为 SVG</source>
        <translation>Preview current content as SVG</translation>
    </message>
    <message>
        <source>显示晾衣架   %@</source>
        <translation>Show clothesline   %@</translation>
    </message>
    <message>
        <source>历史记录与导出…</source>
        <translation>History and export…</translation>
    </message>
    <message>
        <source>最近记录</source>
        <translation>Recent clips</translation>
    </message>
    <message>
        <source>停止剪贴板监控</source>
        <translation>Stop clipboard monitoring</translation>
    </message>
    <message>
        <source>启动剪贴板监控</source>
        <translation>Start clipboard monitoring</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>退出Vastel</source>
        <translation>Quit Vastel</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Vastel菜单</source>
        <translation>Vastel menu</translation>
    </message>
    <message>
        <source>Vastel · 转换为 Word、晾衣架与剪贴板历史</source>
        <translation>Vastel · Convert to Word, clothesline and clipboard history</translation>
    </message>
    <message>
        <source>剪贴板里没有找到链接</source>
        <translation>No link found on the clipboard</translation>
    </message>
    <message>
        <source>请先复制要处理的文本内容</source>
        <translation>Copy the text to process first</translation>
    </message>
    <message>
        <source>请先在设置的 AI 页面启用并配置 AI。</source>
        <translation>Turn on and set up AI on the AI page of the settings first.</translation>
    </message>
    <message>
        <source>请先复制要导出的 Markdown 或文字。</source>
        <translation>Copy the Markdown or text to export first.</translation>
    </message>
    <message>
        <source>请先复制要预览的 Markdown 或文字。</source>
        <translation>Copy the Markdown or text to preview first.</translation>
    </message>
    <message>
        <source>请先复制图片，或在Vastel历史中选中一张图片。</source>
        <translation>Copy an image first, or select an image in the Vastel history.</translation>
    </message>
</context>
</TS>
