<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>AI 文本处理</source>
        <translation>AI text processing</translation>
    </message>
    <message>
        <source>启用 AI 处理</source>
        <translation>Enable AI processing</translation>
    </message>
    <message>
        <source>在剪贴板文本的右键菜单中总结、翻译或润色。仅在执行操作时，将选中的文本发送到你配置的服务。</source>
        <translation>Summarize, translate or polish from the context menu of a text clip. The selected text is sent to the service you configure only when you run an action.</translation>
    </message>
    <message>
        <source>服务地址</source>
        <translation>Service address</translation>
    </message>
    <message>
        <source>支持 OpenAI 兼容接口。填写包含版本路径的地址（如 /v1），也可填写完整 /chat/completions 地址。</source>
        <translation>Works with OpenAI-compatible services. Enter the address with its version path (such as /v1), or the full /chat/completions address.</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>填写服务提供的模型名称</source>
        <translation>The model name your service offers</translation>
    </message>
    <message>
        <source>本地无认证服务可留空</source>
        <translation>Leave empty for a local service without authentication</translation>
    </message>
    <message>
        <source>API Key</source>
        <translation>API key</translation>
    </message>
    <message>
        <source>保存密钥</source>
        <translation>Save key</translation>
    </message>
    <message>
        <source>密钥只保存在本机的系统钥匙环中，不参与同步。清空后保存可删除密钥。</source>
        <translation>The key is kept only in this computer's system keyring and is never synced. Save an empty field to delete the key.</translation>
    </message>
    <message>
        <source>翻译目标语言</source>
        <translation>Translate into</translation>
    </message>
    <message>
        <source>自动（中文译英文，其他译中文）</source>
        <translation>Automatic (Chinese to English, others to Chinese)</translation>
    </message>
    <message>
        <source>自定义…</source>
        <translation>Custom…</translation>
    </message>
    <message>
        <source>例如：简体中文、English、日本語</source>
        <translation>For example: 简体中文, English, 日本語</translation>
    </message>
    <message>
        <source>自定义目标语言</source>
        <translation>Custom target language</translation>
    </message>
    <message>
        <source>「自动」会把中文原文译成英文，其他语言译成中文；也可以指定任意目标语言。</source>
        <translation>“Automatic” translates Chinese into English and other languages into Chinese; you can also name any target language.</translation>
    </message>
    <message>
        <source>连接测试</source>
        <translation>Connection test</translation>
    </message>
    <message>
        <source>测试使用当前填写的配置发送简短请求，可能产生 API 费用；密钥需点击保存后才用于右键操作。</source>
        <translation>The test sends a short request with the settings as filled in, which may cost API credit. The context-menu actions use the key only after you save it.</translation>
    </message>
    <message>
        <source>连接成功，模型可用。</source>
        <translation>Connected. The model is available.</translation>
    </message>
    <message>
        <source>测试中…</source>
        <translation>Testing…</translation>
    </message>
    <message>
        <source>测试连接</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>启用 MCP</source>
        <translation>Enable MCP</translation>
    </message>
    <message>
        <source>复制地址</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>更改…</source>
        <translation>Change…</translation>
    </message>
    <message>
        <source>更改 MCP 端口</source>
        <translation>Change MCP port</translation>
    </message>
    <message>
        <source>已连接的 AI 工具</source>
        <translation>Connected AI tools</translation>
    </message>
    <message>
        <source>尚未连接任何工具</source>
        <translation>No tools connected yet</translation>
    </message>
    <message>
        <source>连接 AI 工具…</source>
        <translation>Connect AI tool…</translation>
    </message>
    <message>
        <source>正在运行</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>未能启动</source>
        <translation>Failed to start</translation>
    </message>
    <message>
        <source>正在启动</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>断开 %@</source>
        <translation>Disconnect %@</translation>
    </message>
    <message>
        <source>更改后，已连接的工具需要断开并重新连接。</source>
        <translation>After the change, connected tools need to be disconnected and connected again.</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>更改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>端口须为 1024 到 65535 之间的整数。</source>
        <translation>The port must be a whole number from 1024 to 65535.</translation>
    </message>
    <message>
        <source>添加提示词</source>
        <translation>Add prompt</translation>
    </message>
    <message>
        <source>编辑提示词</source>
        <translation>Edit prompt</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>例如：提取要点</source>
        <translation>For example: key points</translation>
    </message>
    <message>
        <source>提示词</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>选中的内容会附加在提示词之后一起发送给服务。</source>
        <translation>The selected content is sent to the service after the prompt.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>校对</source>
        <translation>Proofread</translation>
    </message>
    <message>
        <source>纯文本</source>
        <translation>Plain text</translation>
    </message>
    <message>
        <source>荧光笔</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>清单</source>
        <translation>Checklist</translation>
    </message>
    <message>
        <source>笑脸</source>
        <translation>Smiley</translation>
    </message>
    <message>
        <source>信封</source>
        <translation>Envelope</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>改写</source>
        <translation>Rewrite</translation>
    </message>
    <message>
        <source>分支</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>地球</source>
        <translation>Globe</translation>
    </message>
    <message>
        <source>闪光</source>
        <translation>Sparkles</translation>
    </message>
    <message>
        <source>还没有提示词，添加后即可在右键菜单中使用。</source>
        <translation>No prompts yet. Add one to use it from the context menu.</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>启用的提示词会出现在剪贴板文本的右键菜单中；提示词正文会与你选中的内容一起发送给配置的服务。</source>
        <translation>Enabled prompts appear in the context menu of text clips; a prompt's text is sent to the configured service together with the content you select.</translation>
    </message>
    <message>
        <source>恢复默认提示词？</source>
        <translation>Restore the default prompts?</translation>
    </message>
    <message>
        <source>你添加和修改过的提示词会被替换为预置列表。</source>
        <translation>The prompts you added or changed will be replaced with the built-in list.</translation>
    </message>
    <message>
        <source>已启用：出现在右键菜单中</source>
        <translation>On: shown in the context menu</translation>
    </message>
    <message>
        <source>已停用</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>%@，已启用</source>
        <translation>%@, on</translation>
    </message>
    <message>
        <source>%@，已停用</source>
        <translation>%@, off</translation>
    </message>
    <message>
        <source>其他工具（复制配置）</source>
        <translation>Other tool (copy configuration)</translation>
    </message>
    <message>
        <source>新的提示词</source>
        <translation>A new prompt</translation>
    </message>
    <message>
        <source>提示词“%@”</source>
        <translation>Prompt “%@”</translation>
    </message>
    <message>
        <source>删除提示词</source>
        <translation>Delete prompt</translation>
    </message>
    <message>
        <source>删除提示词“%@”？</source>
        <translation>Delete the prompt “%@”?</translation>
    </message>
    <message>
        <source>删除后无法恢复该提示词。</source>
        <translation>The prompt cannot be restored once deleted.</translation>
    </message>
</context>
</TS>
