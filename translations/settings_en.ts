<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message numerus="yes">
        <source>%@ 字节</source>
        <translation>
            <numerusform>%@ byte</numerusform>
            <numerusform>%@ bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%@ 新的语言将在下次启动时使用。</source>
        <translation>%@ The new language will be used at the next start.</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>保存到子文件夹</source>
        <translation>Save to subfolder</translation>
    </message>
    <message>
        <source>保持托盘图标可用。关闭后，Vastel 的窗口会显示在任务栏中；设置可从晾衣架上的设置按钮或历史窗口的菜单重新打开。</source>
        <translation>Keeps the tray icon available. When it is off, Vastel's windows show in the taskbar; the settings open again from the shelf's settings button or the history window's menu.</translation>
    </message>
    <message>
        <source>保留历史</source>
        <translation>Keep history</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭后停止检查新复制内容；已有记录和快捷键转换不受影响。</source>
        <translation>When off, new copies are no longer checked; existing clips and shortcut conversions are not affected.</translation>
    </message>
    <message>
        <source>内容分布</source>
        <translation>Content by type</translation>
    </message>
    <message>
        <source>删除历史</source>
        <translation>Delete history</translation>
    </message>
    <message>
        <source>删除历史…</source>
        <translation>Delete history…</translation>
    </message>
    <message>
        <source>删除所有剪贴板历史？</source>
        <translation>Delete all clipboard history?</translation>
    </message>
    <message>
        <source>到期后自动移除未固定的记录；固定内容保留。</source>
        <translation>Unpinned clips are removed once they expire; pinned clips are kept.</translation>
    </message>
    <message>
        <source>剪贴板文本会以「日期 + 首行标题」为文件名保存为 Markdown，Obsidian 会自动收录。</source>
        <translation>Clipboard text is saved as Markdown named "date + first-line title"; Obsidian picks it up automatically.</translation>
    </message>
    <message>
        <source>单击操作</source>
        <translation>Click action</translation>
    </message>
    <message>
        <source>历史保留期限</source>
        <translation>History retention period</translation>
    </message>
    <message>
        <source>历史数量</source>
        <translation>History size</translation>
    </message>
    <message>
        <source>同步</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>同步已开启：历史也以同样的文件（未加密，仅本人可读）保存在同步文件夹 %@ 中。</source>
        <translation>Sync is on: the history is also kept as the same kind of file (not encrypted, readable only by you) in the sync folder %@.</translation>
    </message>
    <message>
        <source>同步项目</source>
        <translation>Synced</translation>
    </message>
    <message>
        <source>固定的内容保留，普通记录达到上限后会移除最早的内容。</source>
        <translation>Pinned clips are kept; once ordinary clips reach the limit, the oldest are removed.</translation>
    </message>
    <message>
        <source>固定的记录也会删除。此操作无法撤销。</source>
        <translation>Pinned clips are deleted too. This cannot be undone.</translation>
    </message>
    <message>
        <source>固定的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。</source>
        <translation>Pinned clips are deleted too. Sync is on, so these clips are deleted on your other computers as well. This cannot be undone.</translation>
    </message>
    <message>
        <source>固定、收藏和分组中的记录也会删除。此操作无法撤销。</source>
        <translation>Pinned, favorite and grouped clips are deleted too. This cannot be undone.</translation>
    </message>
    <message>
        <source>固定、收藏和分组中的记录也会删除。同步已开启，其他电脑上的这些记录也会一并删除。此操作无法撤销。</source>
        <translation>Pinned, favorite and grouped clips are deleted too. Sync is on, so these clips are deleted on your other computers as well. This cannot be undone.</translation>
    </message>
    <message>
        <source>固定记录</source>
        <translation>Pinned</translation>
    </message>
    <message>
        <source>在系统托盘显示晾衣架</source>
        <translation>Show an icon in the system tray</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>存储占用</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>存储占用为本机已保存的历史文件 history.json 的大小（未加密，仅本人可读），保存完成后更新。文件类记录只保存位置，不包含原文件大小。Markdown 计入文本；混合类型的文件记录计入文件。</source>
        <translation>Storage is the size of the history file history.json saved on this computer (not encrypted, readable only by you), updated after each save. File clips keep only their locations, not the files' sizes. Markdown counts as text; file clips of mixed types count as files.</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>已启用 %@ / %@ 种类型</source>
        <translation>Types enabled: %@ of %@</translation>
    </message>
    <message>
        <source>应用程序</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>当前记录按类型统计，包含固定内容。</source>
        <translation>The current clips counted by type, pinned clips included.</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>找不到程序 %@。</source>
        <translation>The program %@ was not found.</translation>
    </message>
    <message>
        <source>把剪贴板文本直接保存为 Vault 里的 Markdown 笔记，Obsidian 会自动收录。</source>
        <translation>Save clipboard text straight into your vault as Markdown notes; Obsidian picks them up automatically.</translation>
    </message>
    <message>
        <source>收藏记录</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>无法写入自启动项：%@</source>
        <translation>Could not write the autostart entry: %@</translation>
    </message>
    <message>
        <source>无法删除自启动项：%@</source>
        <translation>Could not remove the autostart entry: %@</translation>
    </message>
    <message>
        <source>无法重新启动Vastel</source>
        <translation>Could not restart Vastel</translation>
    </message>
    <message>
        <source>显示模式</source>
        <translation>Display mode</translation>
    </message>
    <message>
        <source>普通历史</source>
        <translation>Ordinary</translation>
    </message>
    <message>
        <source>智能</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>晾衣架是默认模式；网格和列表会展示更多内容。切换后，下次呼出Vastel即按此模式显示。</source>
        <translation>The clothesline is the default; the grid and list show more at once. The next time you open Vastel it uses the chosen mode.</translation>
    </message>
    <message>
        <source>暂不可用</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>未固定记录上限</source>
        <translation>Limit of unpinned clips</translation>
    </message>
    <message>
        <source>概览</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>登录时启动Vastel</source>
        <translation>Start Vastel at login</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>程序 %@ 无法执行。</source>
        <translation>The program %@ cannot be run.</translation>
    </message>
    <message>
        <source>程序所在的路径无法写入自启动项：%@</source>
        <translation>The program's path cannot be written into an autostart entry: %@</translation>
    </message>
    <message>
        <source>稍后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>立即重启</source>
        <translation>Restart now</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Types</translation>
    </message>
    <message>
        <source>系统托盘</source>
        <translation>System tray</translation>
    </message>
    <message>
        <source>记录总数</source>
        <translation>All clips</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>选择 Vault…</source>
        <translation>Choose vault…</translation>
    </message>
    <message>
        <source>选择主题后立即生效，并自动保存。</source>
        <translation>A chosen theme applies at once and is saved automatically.</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>重新启动以切换语言？</source>
        <translation>Restart to switch the language?</translation>
    </message>
    <message>
        <source>重新启动后，界面将使用新选择的语言。</source>
        <translation>After the restart, the interface uses the newly chosen language.</translation>
    </message>
    <message>
        <source>隐私</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>把历史数量降到 %@ 条？</source>
        <translation>Lower the history size to %@?</translation>
    </message>
    <message>
        <source>将删除最早的 %@ 条普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。</source>
        <translation>Ordinary clips to delete, oldest first: %@. Pinned, favorite and grouped clips stay. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除并降低上限</source>
        <translation>Delete and lower</translation>
    </message>
    <message>
        <source>改为%@？</source>
        <translation>%@ from now on?</translation>
    </message>
    <message>
        <source>将删除 %@ 条超出期限的普通记录；固定、收藏和分组中的记录保留。此操作无法撤销。</source>
        <translation>Ordinary clips older than that to delete: %@. Pinned, favorite and grouped clips stay. This cannot be undone.</translation>
    </message>
    <message>
        <source>删除并缩短期限</source>
        <translation>Delete and shorten</translation>
    </message>
</context>
</TS>
