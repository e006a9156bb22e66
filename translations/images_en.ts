<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>图片过大，无法显示</source>
        <translation>The picture is too large to show</translation>
    </message>
    <message>
        <source>图片已损坏或格式无法识别，无法显示</source>
        <translation>The picture is damaged or in an unknown format and cannot be shown</translation>
    </message>
    <message>
        <source>象牙</source>
        <translation>Ivory</translation>
    </message>
    <message>
        <source>纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>午夜</source>
        <translation>Midnight</translation>
    </message>
    <message>
        <source>复古</source>
        <translation>Vintage</translation>
    </message>
    <message>
        <source>粉色</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>薄荷</source>
        <translation>Mint</translation>
    </message>
    <message>
        <source>海洋</source>
        <translation>Ocean</translation>
    </message>
    <message>
        <source>薰衣草</source>
        <translation>Lavender</translation>
    </message>
    <message>
        <source>图片样式保存失败：%@</source>
        <translation>The image style could not be saved: %@</translation>
    </message>
    <message>
        <source>无法删除图片样式文件：%@</source>
        <translation>The image style file could not be deleted: %@</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export images</translation>
    </message>
    <message>
        <source>导出格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>导出倍率</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Vastel图片</source>
        <translation>Vastel images</translation>
    </message>
    <message>
        <source>无法编码图片数据</source>
        <translation>The image data could not be encoded</translation>
    </message>
    <message>
        <source>导出失败：无法生成图片</source>
        <translation>Export failed: no image could be made</translation>
    </message>
    <message>
        <source>导出失败：内存不足，无法生成第 %@ 页图片</source>
        <translation>Export failed: not enough memory to make page %@</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %d 张图片到 %@</source>
        <translation>
            <numerusform>Exported %d image to %@</numerusform>
            <numerusform>Exported %d images to %@</numerusform>
        </translation>
    </message>
    <message>
        <source>超过 %@ 页的内容没有导出</source>
        <translation>content past page %@ was left out</translation>
    </message>
    <message numerus="yes">
        <source>%@ 处高过一页的内容在页尾被截断</source>
        <translation>
            <numerusform>%@ row taller than a page was cut at the page’s end</numerusform>
            <numerusform>%@ rows taller than a page were cut at the page’s end</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@ 个表格列数太多，部分数字或词语被折行</source>
        <translation>
            <numerusform>%@ table has too many columns, so some numbers or words wrap</numerusform>
            <numerusform>%@ tables have too many columns, so some numbers or words wrap</numerusform>
        </translation>
    </message>
    <message>
        <source>页面太大，按 %@ 倍导出</source>
        <translation>the pages are large, so they were exported at %@x</translation>
    </message>
    <message>
        <source>%@（%@）</source>
        <translation>%@ (%@)</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>“%@”已经存在。要替换它吗？</source>
        <translation>“%@” already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>“%@”等 %@ 个文件已经存在。要替换它们吗？</source>
        <translation>“%@” and other files, %@ in all, already exist. Do you want to replace them?</translation>
    </message>
    <message>
        <source>导出的图片会写在同一个文件夹里，同名的文件会被替换。</source>
        <translation>The images are saved in the same folder; files with the same names are replaced.</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>图片导出仍在进行，请等它完成或先取消</source>
        <translation>An image export is still running; wait for it to finish or cancel it first</translation>
    </message>
</context>
</TS>
