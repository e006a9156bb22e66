<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>跟随系统</source>
        <translation>Follow system</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>没有任何</source>
        <translation>None</translation>
    </message>
    <message>
        <source>打开预览</source>
        <translation>Open preview</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>复制 + 预览</source>
        <translation>Copy + preview</translation>
    </message>
    <message>
        <source>晾衣架</source>
        <translation>Clothesline</translation>
    </message>
    <message>
        <source>网格</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>天</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>周</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>个月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>永久</source>
        <translation>Forever</translation>
    </message>
    <message>
        <source>保留最近一天</source>
        <translation>Keep the last day</translation>
    </message>
    <message>
        <source>保留最近一周</source>
        <translation>Keep the last week</translation>
    </message>
    <message>
        <source>保留最近一个月</source>
        <translation>Keep the last month</translation>
    </message>
    <message>
        <source>保留最近一年</source>
        <translation>Keep the last year</translation>
    </message>
    <message>
        <source>永久保留历史</source>
        <translation>Keep history forever</translation>
    </message>
    <message>
        <source>提取要点</source>
        <translation>Key points</translation>
    </message>
    <message>
        <source>提取下面内容的要点，用简洁的项目符号列出，保留关键事实与结论，使用原文语言。</source>
        <translation>Extract the key points of the following content as concise bullet points, keeping the key facts and conclusions. Answer in the language of the original.</translation>
    </message>
    <message>
        <source>校对文字</source>
        <translation>Proofread</translation>
    </message>
    <message>
        <source>校对下面内容中的错别字、标点和语法问题，列出修改建议并给出修改后的版本，使用原文语言。</source>
        <translation>Proofread the following content for typos, punctuation and grammar, list the suggested corrections and give the corrected version. Answer in the language of the original.</translation>
    </message>
    <message>
        <source>提取待办</source>
        <translation>Action items</translation>
    </message>
    <message>
        <source>从下面内容中提取需要执行的行动项（待办事项），每条注明负责人和截止时间（如有），用简洁的列表输出，使用原文语言。</source>
        <translation>Extract the action items (to-dos) from the following content, noting the owner and the deadline of each where given, as a concise list. Answer in the language of the original.</translation>
    </message>
    <message>
        <source>数据要点</source>
        <translation>Key figures</translation>
    </message>
    <message>
        <source>提取下面内容中的所有数字、时间与指标，整理成要点并说明其含义，使用原文语言。</source>
        <translation>Extract every number, time and metric in the following content, arrange them as key points and explain what they mean. Answer in the language of the original.</translation>
    </message>
    <message>
        <source>改写重写</source>
        <translation>Rewrite</translation>
    </message>
    <message>
        <source>在保持原意的前提下改写下面内容，使其更通顺易读，直接给出改写后的版本，使用原文语言。</source>
        <translation>Rewrite the following content so that it reads more smoothly while keeping its meaning, and give only the rewritten version. Answer in the language of the original.</translation>
    </message>
    <message>
        <source>设置无法保存：%@</source>
        <translation>The settings cannot be saved: %@</translation>
    </message>
    <message>
        <source>设置未能保存：%@</source>
        <translation>The settings could not be saved: %@</translation>
    </message>
    <message>
        <source>设置文件已损坏，且未能另存副本。</source>
        <translation>The settings file is damaged and no copy of it could be kept.</translation>
    </message>
</context>
</TS>
