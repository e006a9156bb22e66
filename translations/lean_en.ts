<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>无法加载预览组件</source>
        <translation>The preview component could not be loaded</translation>
    </message>
    <message>
        <source>预览组件接连意外退出，已停止重试。
内容改变或重新打开预览时会再试一次。</source>
        <translation>The preview component quit unexpectedly several times in a row, so Vastel stopped trying.
It tries again when the content changes or the preview is opened again.</translation>
    </message>
    <message numerus="yes">
        <source>历史文件已损坏，已读出损坏处之前的 %@ 条记录，原文件已另存为 %@。</source>
        <translation>
            <numerusform>The history file is damaged; the %@ entry before the damage was read, and the original was kept as %@.</numerusform>
            <numerusform>The history file is damaged; the %@ entries before the damage were read, and the original was kept as %@.</numerusform>
        </translation>
    </message>
    <message>
        <source>历史文件中有无效字符，已替换为 U+FFFD，原文件已另存为 %@。</source>
        <translation>The history file holds invalid characters, which were replaced with U+FFFD; the original was kept as %@.</translation>
    </message>
</context>
</TS>
