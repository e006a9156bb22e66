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
        <translation>Remove from favorites</translation>
    </message>
    <message>
        <source>收藏%@</source>
        <translation>Favorite %@</translation>
    </message>
    <message>
        <source>取消收藏%@</source>
        <translation>Remove %@ from favorites</translation>
    </message>
    <message>
        <source>新建分组</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>编辑分组</source>
        <translation>Edit group</translation>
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
        <translation>Delete group</translation>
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
        <translation>Move to group</translation>
    </message>
    <message>
        <source>还没有分组，请在筛选面板中新建</source>
        <translation>No groups yet. Create one in the filter panel.</translation>
    </message>
    <message>
        <source>移出分组</source>
        <translation>Remove from group</translation>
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
    <message numerus="yes">
        <source>%@ 条</source>
        <translation>
            <numerusform>%@ clip</numerusform>
            <numerusform>%@ clips</numerusform>
        </translation>
    </message>
    <message>
        <source>%@，%@ 条</source>
        <translation>%@ (%@)</translation>
    </message>
    <message>
        <source>收藏夹</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>最近的</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>编辑…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>搜索内容或来源</source>
        <translation>Search content or source</translation>
    </message>
    <message>
        <source>停止监控</source>
        <translation>Stop monitoring</translation>
    </message>
    <message>
        <source>启动监控</source>
        <translation>Start monitoring</translation>
    </message>
    <message>
        <source>剪贴板监控中</source>
        <translation>Monitoring the clipboard</translation>
    </message>
    <message>
        <source>剪贴板监控已停止</source>
        <translation>Clipboard monitoring stopped</translation>
    </message>
    <message>
        <source>删除记录</source>
        <translation>Delete clip</translation>
    </message>
    <message>
        <source>固定内容</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>取消固定</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>识别并导出 Excel</source>
        <translation>Recognize and export to Excel</translation>
    </message>
    <message>
        <source>取消表格识别</source>
        <translation>Cancel table recognition</translation>
    </message>
    <message>
        <source>复制为 Word 格式</source>
        <translation>Copy as Word</translation>
    </message>
    <message>
        <source>转换中…</source>
        <translation>Converting…</translation>
    </message>
    <message>
        <source>复制为纯文本</source>
        <translation>Copy as plain text</translation>
    </message>
    <message>
        <source>复制为表格</source>
        <translation>Copy as table</translation>
    </message>
    <message>
        <source>导出 .docx</source>
        <translation>Export .docx</translation>
    </message>
    <message>
        <source>更多导出</source>
        <translation>More exports</translation>
    </message>
    <message>
        <source>预览 HTML</source>
        <translation>Preview HTML</translation>
    </message>
    <message>
        <source>预览 SVG</source>
        <translation>Preview SVG</translation>
    </message>
    <message>
        <source>导出 XMind 思维导图…</source>
        <translation>Export XMind mind map…</translation>
    </message>
    <message>
        <source>导出图片：%@</source>
        <translation>Export image: %@</translation>
    </message>
    <message>
        <source>复制内容</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>排版预览</source>
        <translation>Formatted</translation>
    </message>
    <message>
        <source>Markdown 原文</source>
        <translation>Markdown source</translation>
    </message>
    <message>
        <source>另存为新条目</source>
        <translation>Save as new clip</translation>
    </message>
    <message>
        <source>Vastel编辑</source>
        <translation>Vastel Edit</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>复制以后，好好排版</source>
        <translation>Copy Markdown, paste formatted text</translation>
    </message>
    <message>
        <source>AI 写好的 Markdown，一次快捷键就能粘进 Word。</source>
        <translation>Markdown written by AI goes into Word with one shortcut.</translation>
    </message>
    <message>
        <source>在 AI 中复制</source>
        <translation>Copy from the AI tool</translation>
    </message>
    <message>
        <source>转换排版</source>
        <translation>Convert the layout</translation>
    </message>
    <message>
        <source>粘贴到 Word</source>
        <translation>Paste into Word</translation>
    </message>
    <message>
        <source>复制的内容会挂在晾衣架上：按 %@，或点击托盘图标并选择“显示晾衣架”即可查看。
在这里预览内容、固定常用条目，或导出为 Word 文档。</source>
        <translation>What you copy hangs on the clothesline: press %@, or click the tray icon and choose “Show clothesline”, to see it.
Preview clips here, pin the ones you use often, or export them as Word documents.</translation>
    </message>
    <message>
        <source>复制的内容会挂在晾衣架上：按 %@ 即可查看。
在这里预览内容、固定常用条目，或导出为 Word 文档。</source>
        <translation>What you copy hangs on the clothesline: press %@ to see it.
Preview clips here, pin the ones you use often, or export them as Word documents.</translation>
    </message>
    <message>
        <source>完全本地 · 仅本人可读 · 无账号</source>
        <translation>Fully local · Readable only by you · No account</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>星星</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>爱心</source>
        <translation>Heart</translation>
    </message>
    <message>
        <source>书签</source>
        <translation>Bookmark</translation>
    </message>
    <message>
        <source>标签</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>旗帜</source>
        <translation>Flag</translation>
    </message>
    <message>
        <source>公文包</source>
        <translation>Briefcase</translation>
    </message>
    <message>
        <source>文档</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>购物车</source>
        <translation>Shopping cart</translation>
    </message>
    <message>
        <source>房子</source>
        <translation>House</translation>
    </message>
    <message>
        <source>学士帽</source>
        <translation>Graduation cap</translation>
    </message>
    <message>
        <source>灯泡</source>
        <translation>Light bulb</translation>
    </message>
    <message>
        <source>锤子</source>
        <translation>Hammer</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>Paintbrush</translation>
    </message>
    <message>
        <source>音符</source>
        <translation>Music note</translation>
    </message>
    <message>
        <source>电影</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>游戏手柄</source>
        <translation>Game controller</translation>
    </message>
    <message>
        <source>飞机</source>
        <translation>Airplane</translation>
    </message>
    <message>
        <source>树叶</source>
        <translation>Leaf</translation>
    </message>
    <message>
        <source>火焰</source>
        <translation>Flame</translation>
    </message>
    <message>
        <source>闪电</source>
        <translation>Lightning bolt</translation>
    </message>
    <message>
        <source>礼物</source>
        <translation>Gift</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>新分组</source>
        <translation>A new group</translation>
    </message>
    <message>
        <source>分组“%@”</source>
        <translation>Group “%@”</translation>
    </message>
    <message>
        <source>记录“%@”</source>
        <translation>Clip “%@”</translation>
    </message>
    <message numerus="yes">
        <source>找到 %@ 条</source>
        <translation>
            <numerusform>%@ match</numerusform>
            <numerusform>%@ matches</numerusform>
        </translation>
    </message>
    <message>
        <source>没有找到“%@”</source>
        <translation>Nothing found for “%@”</translation>
    </message>
    <message>
        <source>删除分组“%@”？</source>
        <translation>Delete the group “%@”?</translation>
    </message>
    <message>
        <source>分组里的记录会保留，只是不再属于这个分组。此操作无法撤销。</source>
        <translation>The clips in it stay, out of any group. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除超出历史数量上限的记录？</source>
        <translation>Delete the clips over the history limit?</translation>
    </message>
    <message>
        <source>历史数量上限为 %@ 条，比现有的普通记录少（设置文件可能被修改或恢复过）。将删除最早的 %@ 条普通记录；固定、收藏和分组中的记录保留。选“取消”则保留全部记录，并把上限提高到 %@ 条。此操作无法撤销。</source>
        <translation>The history size is set to %@, fewer than the ordinary clips kept (the settings file may have been edited or restored). Ordinary clips to delete, oldest first: %@. Pinned, favorite and grouped clips stay. Cancel keeps every clip and raises the history size to %@. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除并保持上限</source>
        <translation>Delete and keep the size</translation>
    </message>
</context>
</TS>
