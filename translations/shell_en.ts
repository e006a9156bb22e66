<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>Word 转换</source>
        <translation>Word conversion</translation>
    </message>
    <message>
        <source>无格式文本</source>
        <translation>Plain text</translation>
    </message>
    <message>
        <source>Excel 转换</source>
        <translation>Excel conversion</translation>
    </message>
    <message>
        <source>AI 总结</source>
        <translation>Summarize with AI</translation>
    </message>
    <message>
        <source>AI 翻译</source>
        <translation>AI translate</translation>
    </message>
    <message>
        <source>AI 润色</source>
        <translation>AI polish</translation>
    </message>
    <message>
        <source>图片表格转 Excel</source>
        <translation>Image table to Excel</translation>
    </message>
    <message>
        <source>两个快捷键不能相同。</source>
        <translation>Two shortcuts cannot be the same.</translation>
    </message>
    <message>
        <source>%@快捷键已被占用，请在设置中更改。</source>
        <translation>The %@ shortcut is already in use. Please change it in the settings.</translation>
    </message>
    <message>
        <source>这个快捷键已被其他应用占用，请换一个组合。</source>
        <translation>This shortcut is already used by another app. Please choose a different combination.</translation>
    </message>
    <message>
        <source>无法注册全局快捷键（%@）。请重新启动应用。</source>
        <translation>Could not register global shortcuts (%@). Please restart the app.</translation>
    </message>
    <message>
        <source>按下新的组合键…</source>
        <translation>Press a new key combination…</translation>
    </message>
    <message>
        <source>点击后按新的组合键；Esc 取消</source>
        <translation>Click, then press a new key combination; Esc cancels</translation>
    </message>
    <message>
        <source>点击后按新的组合键；Esc 取消，Delete 清除</source>
        <translation>Click, then press a new key combination; Esc cancels, Delete clears</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>开源许可</source>
        <translation>Open source licenses</translation>
    </message>
    <message>
        <source>开源许可…</source>
        <translation>Open source licenses…</translation>
    </message>
    <message>
        <source>关于Vastel</source>
        <translation>About Vastel</translation>
    </message>
    <message>
        <source>版本 %@ (%@)</source>
        <translation>Version %@ (%@)</translation>
    </message>
    <message>
        <source>© Vastel 开发者，保留所有权利。</source>
        <translation>© The Vastel developers. All rights reserved.</translation>
    </message>
    <message>
        <source>Vastel</source>
        <translation>Vastel</translation>
    </message>
    <message>
        <source>已选择</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>未选择</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>使用%@外观</source>
        <translation>Use the %@ appearance</translation>
    </message>
    <message>
        <source>退出前保存所做的更改？</source>
        <translation>Save your changes before quitting?</translation>
    </message>
    <message>
        <source>这些更改还没有保存：</source>
        <translation>These changes are not saved:</translation>
    </message>
    <message>
        <source>不保存就退出，所做的更改将会丢失。</source>
        <translation>If you quit without saving, your changes will be lost.</translation>
    </message>
    <message numerus="yes">
        <source>文字过长：这里最多可输入 %@ 个字符，超出的部分未能输入。</source>
        <translation>
            <numerusform>Text too long: this field takes at most %@ character; the rest was not entered.</numerusform>
            <numerusform>Text too long: this field takes at most %@ characters; the rest was not entered.</numerusform>
        </translation>
    </message>
</context>
</TS>
