<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>复制的图片</source>
        <translation>Copied image</translation>
    </message>
    <message numerus="yes">
        <source>%@ 个文件</source>
        <translation>
            <numerusform>%@ file</numerusform>
            <numerusform>%@ files</numerusform>
        </translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>链接</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>音频</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>历史文件超出读取大小限制。</source>
        <translation>The history file exceeds the size limit for reading.</translation>
    </message>
    <message>
        <source>历史记录未能保存：%@</source>
        <translation>The history could not be saved: %@</translation>
    </message>
    <message>
        <source>历史文件已损坏，且未能另存副本。</source>
        <translation>The history file is damaged, and a copy of it could not be kept.</translation>
    </message>
    <message>
        <source>历史文件已损坏，原文件已另存为 %@。</source>
        <translation>The history file is damaged; the original was kept as %@.</translation>
    </message>
    <message numerus="yes">
        <source>历史文件中有 %@ 条记录的部分字段无法读取，已按默认值保留这些记录，原文件已另存为 %@。</source>
        <translation>
            <numerusform>%@ entry of the history file had fields that could not be read; it was kept with their defaults, and the original was kept as %@.</numerusform>
            <numerusform>%@ entries of the history file had fields that could not be read; they were kept with their defaults, and the original was kept as %@.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>历史文件中有 %@ 条记录无法读取，原文件已另存为 %@。</source>
        <translation>
            <numerusform>%@ entry of the history file could not be read; the original was kept as %@.</numerusform>
            <numerusform>%@ entries of the history file could not be read; the original was kept as %@.</numerusform>
        </translation>
    </message>
    <message>
        <source>本地历史只能读取，无法保存：%@</source>
        <translation>The local history can be read but not saved: %@</translation>
    </message>
</context>
</TS>
