<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>默认 · 简约</source>
        <translation>Default · Minimal</translation>
    </message>
    <message>
        <source>圣诞风格</source>
        <translation>Christmas</translation>
    </message>
    <message>
        <source>春节风格</source>
        <translation>Spring Festival</translation>
    </message>
    <message>
        <source>星星灯串</source>
        <translation>String of stars</translation>
    </message>
    <message>
        <source>多彩霓虹</source>
        <translation>Colorful neon</translation>
    </message>
    <message>
        <source>花叶藤蔓</source>
        <translation>Leaves and vines</translation>
    </message>
    <message>
        <source>晴空晾晒</source>
        <translation>Sunny sky</translation>
    </message>
    <message>
        <source>清晨花园</source>
        <translation>Morning garden</translation>
    </message>
    <message>
        <source>%@模式</source>
        <translation>%@ mode</translation>
    </message>
    <message>
        <source>使用%@模式显示Vastel</source>
        <translation>Show Vastel in %@ mode</translation>
    </message>
    <message>
        <source>空格 预览全文
Ctrl+P 钉为便签
Ctrl+D 收藏
Delete 删除</source>
        <translation>Space  Preview full text
Ctrl+P  Pin as sticky note
Ctrl+D  Favorite
Delete  Delete</translation>
    </message>
    <message>
        <source>按 Ctrl+%@ 复制，再按 Ctrl+V 粘贴</source>
        <translation>Press Ctrl+%@ to copy, then Ctrl+V to paste</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>按 Tab 切换分组</source>
        <translation>Press Tab to switch groups</translation>
    </message>
    <message>
        <source>搜索剪贴板内容</source>
        <translation>Search clipboard</translation>
    </message>
    <message>
        <source>结束搜索</source>
        <translation>End search</translation>
    </message>
    <message>
        <source>打开主窗口</source>
        <translation>Open main window</translation>
    </message>
    <message>
        <source>收起晾衣架</source>
        <translation>Put away the clothesline</translation>
    </message>
    <message>
        <source>取消钉住晾衣架</source>
        <translation>Unpin the clothesline</translation>
    </message>
    <message>
        <source>钉住晾衣架，保持显示</source>
        <translation>Pin the clothesline to keep it open</translation>
    </message>
    <message>
        <source>钉住晾衣架</source>
        <translation>Pin the clothesline</translation>
    </message>
    <message>
        <source>已钉住</source>
        <translation>Pinned</translation>
    </message>
    <message>
        <source>未钉住</source>
        <translation>Not pinned</translation>
    </message>
    <message>
        <source>先复制，让内容挂起来</source>
        <translation>Copy something to hang it up</translation>
    </message>
    <message>
        <source>复制 Markdown → %@ → 在 Word 中 Ctrl+V</source>
        <translation>Copy Markdown → %@ → Ctrl+V in Word</translation>
    </message>
    <message>
        <source>没有符合筛选的内容</source>
        <translation>Nothing matches the filters</translation>
    </message>
    <message>
        <source>清除筛选</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>全文预览 · %@</source>
        <translation>Full text · %@</translation>
    </message>
    <message>
        <source>空格或 Esc 关闭预览</source>
        <translation>Space or Esc closes the preview</translation>
    </message>
</context>
</TS>
