<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>收藏</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>取消收藏</source>
        <translation>Remove from Favorites</translation>
    </message>
    <message>
        <source>收藏%@</source>
        <translation>Favorite %@</translation>
    </message>
    <message>
        <source>取消收藏%@</source>
        <translation>Remove %@ from Favorites</translation>
    </message>
    <message>
        <source>新建分组</source>
        <translation>New Group</translation>
    </message>
    <message>
        <source>编辑分组</source>
        <translation>Edit Group</translation>
    </message>
    <message>
        <source>分组名称</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>图标</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>删除分组</source>
        <translation>Delete Group</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>移到分组</source>
        <translation>Move to Group</translation>
    </message>
    <message>
        <source>还没有分组，请在筛选面板中新建</source>
        <translation>No groups yet. Create one in the filter panel.</translation>
    </message>
    <message>
        <source>移出分组</source>
        <translation>Remove from Group</translation>
    </message>
    <message>
        <source>清理 URL</source>
        <translation>Clean URL</translation>
    </message>
    <message>
        <source>清理后：%@</source>
        <translation>Cleaned: %@</translation>
    </message>
    <message>
        <source>清理 URL 并复制</source>
        <translation>Clean URL and copy</translation>
    </message>
    <message>
        <source>这段内容里没有找到链接</source>
        <translation>No link was found in this content</translation>
    </message>
</context>
</TS>
