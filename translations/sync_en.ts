<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>无法读取同步文件 %@（%@），未做任何改动。</source>
        <translation>Could not read the sync file %@ (%@); nothing was changed.</translation>
    </message>
    <message>
        <source>同步文件 %@ 已损坏，未做任何改动。删除它后，各台电脑会在下次同步时重新写入自己的历史。</source>
        <translation>The sync file %@ is damaged; nothing was changed. Delete it and each computer writes its own history again at its next sync.</translation>
    </message>
    <message>
        <source>同步文件 %@ 由更新版本的 Vastel 写入，未做任何改动。请先更新本机的 Vastel。</source>
        <translation>The sync file %@ was written by a newer version of Vastel; nothing was changed. Please update Vastel on this computer first.</translation>
    </message>
    <message>
        <source>同步文件 %@ 超过 100 MB，未做任何改动。请在各台电脑的设置中减少历史数量或缩短保留时间，或删除较大的图片记录；下次同步时同步文件只保留仍有电脑保留的记录。</source>
        <translation>The sync file %@ is over 100 MB; nothing was changed. Lower the history limit or the retention in the settings of each computer, or delete large pictures; at the next sync the file keeps only what some computer still keeps.</translation>
    </message>
    <message>
        <source>合并后的历史超过 100 MB，没有写入同步文件。请在各台电脑的设置中减少历史数量或缩短保留时间，或删除较大的图片记录。</source>
        <translation>The merged history is over 100 MB and was not written to the sync file. Lower the history limit or the retention in the settings of each computer, or delete large pictures.</translation>
    </message>
    <message>
        <source>无法写入同步文件 %@（%@）。</source>
        <translation>Could not write the sync file %@ (%@).</translation>
    </message>
    <message>
        <source>同步文件 %@ 一再被其他程序改动，这次没有写入，稍后会再试。</source>
        <translation>The sync file %@ kept being changed by another program, so it was not written this time; Vastel will try again later.</translation>
    </message>
    <message>
        <source>是一个符号链接</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>文件正被其他程序改写</source>
        <translation>another program is rewriting the file</translation>
    </message>
    <message>
        <source>尚未选择同步文件夹。请选择一个由同步工具（如 Nextcloud、Syncthing）在各台电脑间同步的文件夹。</source>
        <translation>No sync folder has been chosen. Choose a folder that a sync tool (such as Nextcloud or Syncthing) keeps in step between your computers.</translation>
    </message>
    <message>
        <source>找不到同步文件夹 %@。请确认它存在（网络共享已挂载），或另选一个文件夹。</source>
        <translation>The sync folder %@ was not found. Make sure it exists (and that a network share is mounted), or choose another folder.</translation>
    </message>
    <message>
        <source>同步失败：%@</source>
        <translation>Sync failed: %@</translation>
    </message>
    <message>
        <source>「Vastel」文件夹是一个符号链接</source>
        <translation>the “Vastel” folder is a symbolic link</translation>
    </message>
    <message>
        <source>找不到 %@，未做任何改动。如果同步文件夹在网络共享或外接磁盘上，请先挂载它；要在这个文件夹里重新开始同步，请在设置中重新选择它。</source>
        <translation>%@ was not found; nothing was changed. If the sync folder is on a network share or an external disk, mount it first; to start syncing anew in this folder, choose it again in the settings.</translation>
    </message>
</context>
</TS>
