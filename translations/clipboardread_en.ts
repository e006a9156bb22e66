<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>剪贴板内容无法读取，请重新复制</source>
        <translation>The clipboard content could not be read. Please copy it again.</translation>
    </message>
</context>
</TS>
