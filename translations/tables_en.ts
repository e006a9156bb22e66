<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>已导出：%@。</source>
        <translation>Exported: %@.</translation>
    </message>
    <message numerus="yes">
        <source>有 %@ 格未能识别，已用批注标出，请对照原图填写。</source>
        <translation>
            <numerusform>%@ cell could not be read; it is marked with a comment, please fill it in from the picture.</numerusform>
            <numerusform>%@ cells could not be read; they are marked with comments, please fill them in from the picture.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %@ 格的识别结果可能有误，已用批注标出，请核对。</source>
        <translation>
            <numerusform>%@ cell was read but may be wrong; it is marked with a comment, please check it against the picture.</numerusform>
            <numerusform>%@ cells were read but may be wrong; they are marked with comments, please check them against the picture.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>图片中有 %@ 处文字未能放入表格，请对照原图补全。</source>
        <translation>
            <numerusform>%@ line of text in the picture is in no cell of the table; please add it from the picture.</numerusform>
            <numerusform>%@ lines of text in the picture are in no cell of the table; please add them from the picture.</numerusform>
        </translation>
    </message>
    <message>
        <source>此格有文字但未能识别，请对照原图填写。</source>
        <translation>This cell holds text that could not be read. Please fill it in from the picture.</translation>
    </message>
    <message>
        <source>此格已识别，但结果可能有误，请核对：对照原图检查这一格。</source>
        <translation>This cell was read, but the reading may be wrong. Please check it against the picture.</translation>
    </message>
    <message>
        <source>OCR 密钥已保存到系统钥匙环。</source>
        <translation>The OCR keys are saved in the system keyring.</translation>
    </message>
    <message>
        <source>百度 OCR 密钥</source>
        <translation>Baidu OCR keys</translation>
    </message>
    <message>
        <source>保存 OCR 密钥</source>
        <translation>Save OCR keys</translation>
    </message>
    <message>
        <source>图片会发送到百度表格识别 V2，可能产生 API 费用。</source>
        <translation>Pictures are sent to Baidu Table Recognition V2, which may incur API charges.</translation>
    </message>
    <message>
        <source>图片过大，无法在本机识别，请裁剪表格后重试。</source>
        <translation>The picture is too large to recognize on this computer. Crop it to the table and try again.</translation>
    </message>
    <message>
        <source>在本机识别图片，不会上传。</source>
        <translation>Pictures are recognized on this computer and never uploaded.</translation>
    </message>
    <message>
        <source>在本机识别图片，不会上传。本机现在无法识别：%@。</source>
        <translation>Pictures are recognized on this computer and never uploaded. This computer cannot recognize tables now: %@.</translation>
    </message>
    <message>
        <source>已保存的 OCR 密钥无法识别，请重新填写两项后保存。</source>
        <translation>The saved OCR keys cannot be read. Enter both keys again and save them.</translation>
    </message>
    <message>
        <source>已取消表格识别</source>
        <translation>Table recognition canceled</translation>
    </message>
    <message>
        <source>无法加载本地识别组件</source>
        <translation>the recognition component could not be loaded</translation>
    </message>
    <message>
        <source>无法读取百度 OCR 密钥：%@</source>
        <translation>Cannot read the Baidu OCR keys: %@</translation>
    </message>
    <message>
        <source>无法读取这张图片，请重新复制图片后再试。</source>
        <translation>This picture cannot be read. Copy the picture again and try once more.</translation>
    </message>
    <message>
        <source>本地表格识别不可用：%@。可在设置的 OCR 页面改用百度云端识别。</source>
        <translation>On-device table recognition is unavailable: %@. You can switch to Baidu cloud recognition on the OCR page of the settings.</translation>
    </message>
    <message>
        <source>本地识别（不可用）</source>
        <translation>On this computer (unavailable)</translation>
    </message>
    <message>
        <source>本地识别（本机）</source>
        <translation>On this computer</translation>
    </message>
    <message>
        <source>正在识别图片中的表格…</source>
        <translation>Recognizing the table in the picture…</translation>
    </message>
    <message>
        <source>正在识别表格</source>
        <translation>Recognizing a table</translation>
    </message>
    <message>
        <source>没有识别到表格，请复制清晰、完整的表格图片。</source>
        <translation>No table was found. Copy a clear picture of the whole table.</translation>
    </message>
    <message>
        <source>百度 OCR 图片需为 15～8192 像素，编码后不超过 8 MB，请裁剪表格后重试。</source>
        <translation>Pictures for Baidu OCR must be 15–8192 pixels on each side and at most 8 MB encoded. Crop it to the table and try again.</translation>
    </message>
    <message>
        <source>百度 OCR 开通与文档</source>
        <translation>Baidu OCR sign-up and documentation</translation>
    </message>
    <message>
        <source>百度 OCR 返回错误（%@），请检查密钥、表格识别 V2 权限及账户额度。</source>
        <translation>Baidu OCR returned an error (%@). Check the keys, the Table Recognition V2 permission and the account quota.</translation>
    </message>
    <message>
        <source>百度云端识别</source>
        <translation>Baidu cloud recognition</translation>
    </message>
    <message>
        <source>第 %@ / %@ 格</source>
        <translation>Cell %@ of %@</translation>
    </message>
    <message>
        <source>缺少文字识别语言包（%@）</source>
        <translation>text recognition language data is missing (%@)</translation>
    </message>
    <message>
        <source>表格识别失败，请重试或使用另一种识别方式。</source>
        <translation>Table recognition failed. Try again or use the other recognition method.</translation>
    </message>
    <message>
        <source>识别服务请求失败（HTTP %@）。</source>
        <translation>The recognition service request failed (HTTP %@).</translation>
    </message>
    <message>
        <source>识别服务连接失败，请检查网络后重试。</source>
        <translation>Cannot reach the recognition service. Check the network and try again.</translation>
    </message>
    <message>
        <source>识别的表格</source>
        <translation>Recognized table</translation>
    </message>
    <message>
        <source>识别结果不完整，请换一张更清晰的图片或使用另一种识别方式。</source>
        <translation>The recognition result is incomplete. Try a clearer picture or the other recognition method.</translation>
    </message>
    <message>
        <source>请使用开通了“表格文字识别 V2”的百度应用密钥；密钥不参与同步，同时清空后保存可删除。</source>
        <translation>Use the keys of a Baidu application with “Table Text Recognition V2” enabled. The keys are not synced; clear both and save to delete them.</translation>
    </message>
    <message>
        <source>请同时填写 API Key 和 Secret Key，或同时清空以删除。</source>
        <translation>Fill in both the API key and the secret key, or clear both to delete them.</translation>
    </message>
    <message>
        <source>请在设置的 OCR 页面保存有效的百度 OCR API Key 和 Secret Key。</source>
        <translation>Save a valid Baidu OCR API key and secret key on the OCR page of the settings.</translation>
    </message>
    <message>
        <source>重新读取密钥</source>
        <translation>Read keys again</translation>
    </message>
    <message>
        <source>默认识别方式</source>
        <translation>Default recognition</translation>
    </message>
</context>
</TS>
