<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>本地历史未能读取，当前仅在内存中保存：%@</source>
        <translation>The local history could not be read and is kept in memory only for now: %@</translation>
    </message>
    <message>
        <source>最多固定 20 条记录</source>
        <translation>At most 20 clips can be pinned</translation>
    </message>
    <message>
        <source>固定记录总大小不能超过 30 MB</source>
        <translation>Pinned clips cannot exceed 30 MB in total</translation>
    </message>
    <message>
        <source>已移到分组「%@」</source>
        <translation>Moved to group “%@”</translation>
    </message>
    <message>
        <source>已复制为纯文本，可按 Ctrl+V 粘贴</source>
        <translation>Copied as plain text. Press Ctrl+V to paste.</translation>
    </message>
    <message>
        <source>无法写入剪贴板，请再试一次</source>
        <translation>Could not put this on the clipboard. Please try again.</translation>
    </message>
    <message>
        <source>已复制，可按 Ctrl+V 粘贴</source>
        <translation>Copied. Press Ctrl+V to paste.</translation>
    </message>
    <message>
        <source>当前内容被标记为私密，未读取或转换</source>
        <translation>The current content is marked as private; it was not read or converted.</translation>
    </message>
    <message>
        <source>请先复制 Markdown 或文本内容</source>
        <translation>Copy Markdown or text first.</translation>
    </message>
    <message>
        <source>请输入非空且不超过 2 MB 的文本</source>
        <translation>Enter text that is not empty and at most 2 MB.</translation>
    </message>
    <message>
        <source>剪贴板已更新，未覆盖你刚复制的内容；请再次转换</source>
        <translation>The clipboard has changed, so what you just copied was not overwritten. Convert again.</translation>
    </message>
    <message>
        <source>已转换，回到 Word 按 Ctrl+V 粘贴%@</source>
        <translation>Converted. Go back to Word and press Ctrl+V to paste%@</translation>
    </message>
    <message>
        <source>（图片/HTML 保留为说明或原文）</source>
        <translation> (images and HTML kept as descriptions or source text)</translation>
    </message>
    <message>
        <source>剪贴板里没有可转换的文本</source>
        <translation>There is no text on the clipboard to convert.</translation>
    </message>
    <message>
        <source>已转为无格式文本，可按 Ctrl+V 粘贴</source>
        <translation>Converted to plain text. Press Ctrl+V to paste.</translation>
    </message>
    <message>
        <source>没有识别到表格内容</source>
        <translation>No table was found.</translation>
    </message>
    <message>
        <source>表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）</source>
        <translation>Table copied. Paste it into Word or Excel (Ctrl+V).</translation>
    </message>
    <message>
        <source>已清理 URL：%@</source>
        <translation>Link cleaned: %@</translation>
    </message>
</context>
</TS>
