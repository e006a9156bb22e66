<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>认证失败，请检查 API Key 和访问权限（%@）。</source>
        <translation>Authentication failed. Check the API key and its access rights (%@).</translation>
    </message>
    <message>
        <source>请求过于频繁或额度不足，请稍后重试。</source>
        <translation>Too many requests, or the quota is used up. Try again later.</translation>
    </message>
    <message>
        <source>AI 请求失败（HTTP %@），请检查服务地址和模型。</source>
        <translation>The AI request failed (HTTP %@). Check the service address and the model.</translation>
    </message>
    <message>
        <source>请输入 HTTPS 服务地址；本地服务可使用 http://localhost 或 http://127.0.0.1。</source>
        <translation>Enter an HTTPS service address; a local service may use http://localhost or http://127.0.0.1.</translation>
    </message>
    <message>
        <source>请填写模型名称。</source>
        <translation>Enter a model name.</translation>
    </message>
    <message>
        <source>没有可处理的文本。</source>
        <translation>There is no text to process.</translation>
    </message>
    <message>
        <source>文本超过 128 KB，请分段处理。</source>
        <translation>The text is over 128 KB. Process it in parts.</translation>
    </message>
    <message>
        <source>服务返回格式不兼容，请确认支持 Chat Completions 接口。</source>
        <translation>The service's reply is not in a compatible format. Make sure it supports the Chat Completions API.</translation>
    </message>
    <message>
        <source>AI 未返回文本，请检查模型或重试。</source>
        <translation>The AI returned no text. Check the model or try again.</translation>
    </message>
    <message>
        <source>结果被服务截断，请缩短原文后重试。</source>
        <translation>The service cut the result short. Shorten the text and try again.</translation>
    </message>
    <message>
        <source>API Key 含有无法发送的字符（换行、控制字符或非 ASCII 字符），请重新填写。</source>
        <translation>The API key holds characters that cannot be sent (line breaks, control or non-ASCII characters). Enter it again.</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>AI 服务超过 90 秒没有回应，请稍后重试或检查服务地址。</source>
        <translation>The AI service did not answer for 90 seconds. Try again later or check the service address.</translation>
    </message>
    <message>
        <source>无法连接 AI 服务，请检查服务地址和网络连接。</source>
        <translation>Cannot connect to the AI service. Check the service address and the network connection.</translation>
    </message>
    <message>
        <source>无法与 AI 服务建立安全连接：证书无效或不受信任。</source>
        <translation>No secure connection to the AI service: its certificate is invalid or not trusted.</translation>
    </message>
    <message>
        <source>AI 请求失败（网络错误 %@），请检查网络连接后重试。</source>
        <translation>The AI request failed (network error %@). Check the network connection and try again.</translation>
    </message>
    <message>
        <source>总结</source>
        <translation>Summarize</translation>
    </message>
    <message>
        <source>翻译</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>润色</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>无法读取 AI 密钥：%@</source>
        <translation>Cannot read the AI key: %@</translation>
    </message>
    <message>
        <source>API Key 未能保存，原来的 Key 保持不变：%@</source>
        <translation>The API key was not saved; the previous key is kept. %@</translation>
    </message>
    <message>
        <source>API Key 未能删除：%@</source>
        <translation>The API key was not removed. %@</translation>
    </message>
    <message>
        <source>已删除保存的 API Key。</source>
        <translation>The saved API key was removed.</translation>
    </message>
    <message>
        <source>API Key 已保存到系统钥匙环。</source>
        <translation>The API key is saved in the system keyring.</translation>
    </message>
    <message>
        <source>AI 正在处理…</source>
        <translation>AI is working…</translation>
    </message>
    <message>
        <source>AI 结果</source>
        <translation>AI result</translation>
    </message>
    <message>
        <source>复制结果</source>
        <translation>Copy result</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存为新记录</source>
        <translation>Save as new clip</translation>
    </message>
    <message>
        <source>请先填写翻译目标语言。</source>
        <translation>Enter a target language for translation first.</translation>
    </message>
</context>
</TS>
