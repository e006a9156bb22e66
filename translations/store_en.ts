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
</context>
</TS>
