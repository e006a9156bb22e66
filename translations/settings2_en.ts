<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>捕获类型</source>
        <translation>Capture types</translation>
    </message>
    <message>
        <source>选择自动记录到晾衣架的内容类型。</source>
        <translation>Choose which kinds of content are recorded on the clothesline automatically.</translation>
    </message>
    <message>
        <source>捕获%@</source>
        <translation>Capture %@</translation>
    </message>
    <message>
        <source>Markdown 计入文本；媒体和文件保存原文件位置。
关闭类型不影响已有记录与手动转换、导出。</source>
        <translation>Markdown counts as text; media and files keep the location of the original file.
Turning a type off does not affect existing clips, manual conversion or export.</translation>
    </message>
    <message>
        <source>转换为 Word</source>
        <translation>Convert to Word</translation>
    </message>
    <message>
        <source>转换为 Excel</source>
        <translation>Convert to Excel</translation>
    </message>
    <message>
        <source>当前图片</source>
        <translation>Current image</translation>
    </message>
    <message>
        <source>在 AI 中复制 Markdown → 按此快捷键 → 在 Word 中按 Ctrl+V。</source>
        <translation>Copy Markdown from the AI tool → press this shortcut → press Ctrl+V in Word.</translation>
    </message>
    <message>
        <source>复制表格图片，或在Vastel历史选中图片后按此快捷键，识别并导出为 Excel。</source>
        <translation>Copy a picture of a table, or select a picture in the Vastel history, then press this shortcut to recognize it and export it to Excel.</translation>
    </message>
    <message>
        <source>复制文本后按此快捷键，剪贴板只保留纯文本，之后直接 Ctrl+V 即为无格式粘贴。</source>
        <translation>Press this shortcut after copying text to keep only plain text on the clipboard; Ctrl+V then pastes without formatting.</translation>
    </message>
    <message>
        <source>复制文本后按此快捷键，AI 总结剪贴板内容并在结果窗口展示。</source>
        <translation>Press this shortcut after copying text; the AI summarizes the clipboard and shows the result in a window.</translation>
    </message>
    <message>
        <source>复制文本后按此快捷键，按 AI 设置中的目标语言翻译剪贴板内容。</source>
        <translation>Press this shortcut after copying text to translate the clipboard into the target language of the AI settings.</translation>
    </message>
    <message>
        <source>复制文本后按此快捷键，AI 润色剪贴板内容。</source>
        <translation>Press this shortcut after copying text to have the AI polish the clipboard.</translation>
    </message>
    <message>
        <source>复制文本后按此快捷键，对剪贴板内容运行该提示词。</source>
        <translation>Press this shortcut after copying text to run this prompt on the clipboard.</translation>
    </message>
    <message>
        <source>显示 / 收起</source>
        <translation>Show / hide</translation>
    </message>
    <message>
        <source>拖拽卡片时按住</source>
        <translation>Hold while dragging a card</translation>
    </message>
    <message>
        <source>不启用</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>本地存储</source>
        <translation>Local storage</translation>
    </message>
    <message>
        <source>历史记录以 JSON 文件保存在这台电脑上（%@），只有当前用户可以读写，但没有加密。</source>
        <translation>The history is kept in a JSON file on this computer (%@) that only your user account can read and write; it is not encrypted.</translation>
    </message>
    <message>
        <source>同步关闭时，历史只保存在这台电脑上。</source>
        <translation>With sync off, the history stays on this computer only.</translation>
    </message>
    <message>
        <source>同步已开启，但还没有选择同步文件夹。</source>
        <translation>Sync is on, but no sync folder has been chosen yet.</translation>
    </message>
    <message>
        <source>同步已开启：同一份历史也保存在同步文件夹 %@ 里的 Vastel/history.json，并由同步工具传到你的其他电脑。</source>
        <translation>Sync is on: the same history is also kept in Vastel/history.json in the sync folder %@, which your sync tool carries to your other computers.</translation>
    </message>
    <message>
        <source>系统钥匙环里只存放你填写的 API 密钥，应用不读取其中的其他内容。被标记为私密的剪贴板内容（例如密码管理器复制的密码）不会被读取或转换。</source>
        <translation>The system keyring holds only the API keys you enter; Vastel reads nothing else there. Clipboard content marked as private (such as a password copied from a password manager) is never read or converted.</translation>
    </message>
    <message>
        <source>忽略应用</source>
        <translation>Ignored apps</translation>
    </message>
    <message>
        <source>添加要忽略的应用</source>
        <translation>Add an app to ignore</translation>
    </message>
    <message>
        <source>添加忽略应用</source>
        <translation>Add ignored app</translation>
    </message>
    <message>
        <source>移除选中的应用</source>
        <translation>Remove the selected app</translation>
    </message>
    <message>
        <source>移除选中的忽略应用</source>
        <translation>Remove the selected ignored app</translation>
    </message>
    <message>
        <source>添加后，该应用在前台时不会读取或保存剪贴板内容。</source>
        <translation>While an added app is in front, the clipboard is neither read nor saved.</translation>
    </message>
    <message>
        <source>无法读取此应用的标识符。</source>
        <translation>The identifier of this app cannot be read.</translation>
    </message>
    <message>
        <source>选择要忽略的应用</source>
        <translation>Choose an app to ignore</translation>
    </message>
    <message>
        <source>搜索应用</source>
        <translation>Search apps</translation>
    </message>
    <message>
        <source>已安装的应用</source>
        <translation>Installed apps</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>已忽略</source>
        <translation>Ignored</translation>
    </message>
    <message>
        <source>正在读取已安装的应用…</source>
        <translation>Reading the installed apps…</translation>
    </message>
    <message>
        <source>没有找到应用。</source>
        <translation>No apps found.</translation>
    </message>
    <message>
        <source>历史同步</source>
        <translation>History sync</translation>
    </message>
    <message>
        <source>在我的电脑之间同步剪贴板历史</source>
        <translation>Sync the clipboard history between my computers</translation>
    </message>
    <message>
        <source>开启后，历史会通过同步文件夹里的「Vastel」文件夹，在你的各台电脑之间自动合并；这个文件夹由同步工具（如 Nextcloud、Syncthing）在电脑之间传送。</source>
        <translation>When on, the history is merged automatically between your computers through the “Vastel” folder in the sync folder; a sync tool (such as Nextcloud or Syncthing) carries that folder between the computers.</translation>
    </message>
    <message>
        <source>同步文件夹</source>
        <translation>Sync folder</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>选择同步文件夹</source>
        <translation>Choose the sync folder</translation>
    </message>
    <message>
        <source>Vastel 会在这个文件夹里建立「Vastel」文件夹，存放各台电脑共享的历史。</source>
        <translation>Vastel creates a “Vastel” folder in this folder to hold the history your computers share.</translation>
    </message>
    <message>
        <source>找不到这个文件夹。请确认它存在（网络共享已挂载），或另选一个文件夹。</source>
        <translation>This folder cannot be found. Make sure it exists (and a network share is mounted), or choose another folder.</translation>
    </message>
    <message>
        <source>共享的历史保存为其中的 Vastel/history.json：只有当前用户可以读写，但没有加密；同步工具会把它传到你的其他电脑，以及它所用的服务器。</source>
        <translation>The shared history is kept there as Vastel/history.json: only your user account can read and write it, but it is not encrypted; your sync tool carries it to your other computers and to any server it uses.</translation>
    </message>
    <message>
        <source>手动同步</source>
        <translation>Manual sync</translation>
    </message>
    <message>
        <source>同步中…</source>
        <translation>Syncing…</translation>
    </message>
    <message>
        <source>立刻同步</source>
        <translation>Sync now</translation>
    </message>
    <message>
        <source>上次同步：%@</source>
        <translation>Last sync: %@</translation>
    </message>
    <message>
        <source>开启同步后，历史会自动同步；也可以在这里手动触发。</source>
        <translation>Once sync is on, the history syncs by itself; you can also start a sync here.</translation>
    </message>
    <message numerus="yes">
        <source>上次同步新收到 %d 条记录。</source>
        <translation>
            <numerusform>The last sync brought %d new clip.</numerusform>
            <numerusform>The last sync brought %d new clips.</numerusform>
        </translation>
    </message>
    <message>
        <source>等待首次同步…</source>
        <translation>Waiting for the first sync…</translation>
    </message>
    <message>
        <source>历史已与同步文件夹保持一致。</source>
        <translation>The history is in step with the sync folder.</translation>
    </message>
</context>
</TS>
