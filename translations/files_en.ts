<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>不是普通文件</source>
        <translation>It is not a regular file</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>The file is too large</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>There is not enough space on the disk</translation>
    </message>
    <message>
        <source>已超出磁盘配额</source>
        <translation>The disk quota is used up</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>The disk is read-only</translation>
    </message>
    <message>
        <source>没有权限访问该位置</source>
        <translation>You have no permission to access this location</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>The file or folder does not exist</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>Part of the path is not a folder</translation>
    </message>
    <message>
        <source>同名的文件夹占了文件的位置</source>
        <translation>A folder of the same name is in the file’s place</translation>
    </message>
    <message>
        <source>文件名或路径过长</source>
        <translation>The file name or path is too long</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>The file already exists</translation>
    </message>
    <message>
        <source>文件超出了文件系统允许的大小</source>
        <translation>The file is larger than the file system allows</translation>
    </message>
    <message>
        <source>磁盘读写出错</source>
        <translation>The disk could not be read or written</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>Too many files are open</translation>
    </message>
    <message>
        <source>文件正被占用</source>
        <translation>The file is in use</translation>
    </message>
    <message>
        <source>路径中的符号链接过多</source>
        <translation>The path has too many symbolic links</translation>
    </message>
    <message>
        <source>无法在不同磁盘之间移动文件</source>
        <translation>The file cannot be moved between disks</translation>
    </message>
    <message>
        <source>文件操作失败（%@）</source>
        <translation>The file operation failed (%@)</translation>
    </message>
</context>
</TS>
