<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>便签只支持文本内容</source>
        <translation>Sticky notes only support text</translation>
    </message>
    <message>
        <source>便签</source>
        <translation>Sticky note</translation>
    </message>
    <message>
        <source>关闭便签</source>
        <translation>Close note</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>粉红色</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>灰色</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>删除线</source>
        <translation>Strikethrough</translation>
    </message>
    <message>
        <source>调大</source>
        <translation>Bigger</translation>
    </message>
    <message>
        <source>调小</source>
        <translation>Smaller</translation>
    </message>
    <message>
        <source>浮动在最前面</source>
        <translation>Float on top</translation>
    </message>
    <message>
        <source>半透明</source>
        <translation>Translucent</translation>
    </message>
    <message>
        <source>大爆炸分词</source>
        <translation>Word splitter</translation>
    </message>
    <message>
        <source>粒度</source>
        <translation>Granularity</translation>
    </message>
    <message>
        <source>按词</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>按字</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>按句</source>
        <translation>Sentences</translation>
    </message>
    <message>
        <source>保留标点</source>
        <translation>Keep punctuation</translation>
    </message>
    <message numerus="yes">
        <source>共 %@ 块</source>
        <translation>
            <numerusform>%@ piece</numerusform>
            <numerusform>%@ pieces</numerusform>
        </translation>
    </message>
    <message>
        <source>点一下词块即复制；Ctrl 点一下可多选，在下面拼好再复制。</source>
        <translation>Click a piece to copy it; Ctrl-click to pick several, combine them below, then copy.</translation>
    </message>
    <message>
        <source>拼接结果，可直接修改</source>
        <translation>Combined text, editable</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>复制原文</source>
        <translation>Copy original</translation>
    </message>
    <message>
        <source>已选 %@ 块</source>
        <translation>%@ selected</translation>
    </message>
    <message>
        <source>已复制「%@」</source>
        <translation>Copied “%@”</translation>
    </message>
    <message>
        <source>复制「%@」</source>
        <translation>Copy “%@”</translation>
    </message>
    <message>
        <source>加入拼接</source>
        <translation>Add to combination</translation>
    </message>
    <message>
        <source>从拼接中移除</source>
        <translation>Remove from combination</translation>
    </message>
    <message>
        <source>点击复制「%@」；Ctrl 点击加入拼接</source>
        <translation>Click to copy “%@”; Ctrl-click to add it to the combination</translation>
    </message>
    <message>
        <source>剪贴板里没有可分的文字</source>
        <translation>There is no text on the clipboard to split</translation>
    </message>
    <message>
        <source>分词只支持文本内容</source>
        <translation>Word splitting only supports text</translation>
    </message>
    <message>
        <source>这段内容里没有可分的文字</source>
        <translation>This content has no text to split</translation>
    </message>
    <message>
        <source>当前剪贴板</source>
        <translation>Current clipboard</translation>
    </message>
    <message>
        <source>剪贴板</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>文字太长，无法钉为便签</source>
        <translation>The text is too long to pin as a sticky note</translation>
    </message>
    <message>
        <source>粘贴的文字太长，便签放不下</source>
        <translation>The pasted text is too long for your sticky notes</translation>
    </message>
    <message>
        <source>便签未能保存：%@</source>
        <translation>This note could not be saved: %@</translation>
    </message>
    <message>
        <source>便签里的文字还没有保存</source>
        <translation>The text in your sticky notes is not saved</translation>
    </message>
    <message>
        <source>便签未能保存：%@。现在退出，便签里新写的文字就会丢失；可以先把它们另存为文本文件。</source>
        <translation>The sticky notes could not be saved: %@. If you quit now, what you wrote in them is lost; you can first save their text as a text file.</translation>
    </message>
    <message>
        <source>另存为文本…</source>
        <translation>Save as text…</translation>
    </message>
    <message>
        <source>仍然退出</source>
        <translation>Quit anyway</translation>
    </message>
    <message>
        <source>另存便签文字</source>
        <translation>Save the sticky notes' text</translation>
    </message>
    <message>
        <source>便签文字未能另存：%@</source>
        <translation>The sticky notes' text could not be saved: %@</translation>
    </message>
    <message>
        <source>删除这张便签？</source>
        <translation>Delete this sticky note?</translation>
    </message>
    <message>
        <source>关闭便签会将它连同里面的文字一起删除。此操作无法撤销。</source>
        <translation>Closing a sticky note deletes it with its text. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除便签</source>
        <translation>Delete note</translation>
    </message>
</context>
</TS>
