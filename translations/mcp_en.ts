<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>端口无效</source>
        <translation>Invalid port</translation>
    </message>
    <message>
        <source>无法监听端口 %@：%@</source>
        <translation>Cannot listen on port %@: %@</translation>
    </message>
    <message>
        <source>这个端口已被其他程序占用</source>
        <translation>another program is using this port</translation>
    </message>
    <message>
        <source>没有使用这个端口的权限</source>
        <translation>no permission to use this port</translation>
    </message>
    <message>
        <source>端口未更改，仍为 %@。</source>
        <translation>The port is unchanged: still %@.</translation>
    </message>
    <message>
        <source>已添加到 Claude Code，新开的会话即可使用。</source>
        <translation>Added to Claude Code; new sessions can use it.</translation>
    </message>
    <message>
        <source>已写入 Claude Desktop 配置，请重启 Claude Desktop（需要已安装 Node.js）。</source>
        <translation>Written to the Claude Desktop configuration. Please restart Claude Desktop (Node.js must be installed).</translation>
    </message>
    <message>
        <source>已写入 Codex 配置，重启 Codex 后生效。</source>
        <translation>Written to the Codex configuration; takes effect after restarting Codex.</translation>
    </message>
    <message>
        <source>已写入 Cursor 配置，重启 Cursor 后生效。</source>
        <translation>Written to the Cursor configuration; takes effect after restarting Cursor.</translation>
    </message>
    <message>
        <source>已写入 WorkBuddy 配置，重启 WorkBuddy 后生效。</source>
        <translation>Written to the WorkBuddy configuration; takes effect after restarting WorkBuddy.</translation>
    </message>
    <message>
        <source>连接配置已复制，请粘贴到该工具的 MCP 设置中。</source>
        <translation>Connection settings copied. Paste them into the tool's MCP settings.</translation>
    </message>
    <message>
        <source>未找到命令行工具，请先安装</source>
        <translation>Command-line tool not found. Please install it first</translation>
    </message>
    <message>
        <source>连接失败：%@</source>
        <translation>Connection failed: %@</translation>
    </message>
    <message>
        <source>%@ 不是有效的 JSON，未做修改</source>
        <translation>%@ is not valid JSON; nothing was changed</translation>
    </message>
    <message>
        <source>%@ 不是有效的 TOML，未做修改</source>
        <translation>%@ is not valid TOML; nothing was changed</translation>
    </message>
    <message>
        <source>无法读取 %@，未做修改</source>
        <translation>Cannot read %@; nothing was changed</translation>
    </message>
    <message>
        <source>无法在 %@ 中添加 vastel 条目，未做修改</source>
        <translation>Cannot add the vastel entry to %@; nothing was changed</translation>
    </message>
    <message>
        <source>无法创建文件夹 %@</source>
        <translation>Cannot create the folder %@</translation>
    </message>
    <message>
        <source>无法写入 %@：%@</source>
        <translation>Cannot write %@: %@</translation>
    </message>
    <message>
        <source>无法访问剪贴板</source>
        <translation>Cannot access the clipboard</translation>
    </message>
    <message>
        <source>无法生成安全令牌</source>
        <translation>Cannot create a secure token</translation>
    </message>
</context>
</TS>
