/*
 * Turns an AIClientError into one sentence for the user. The kind picks the sentence; `code` is
 * shown only for network failures and for HTTP refusals other than 429. The Chinese literals are
 * also the keys that Localization gets, so rewording one changes its key as well.
 */
#include "ai/AIErrorMessage.h"

#include "settings/Localization.h"

QString aiErrorMessage(const AIClientError &error)
{
    using Kind = AIClientError::Kind;
    switch (error.kind) {
    case Kind::http:
        // 401 and 403 point the user to the key and its permissions. Other statuses, such as 404
        // or an unfollowed 302, drop to the general sentence about address and model.
        if (error.code == 401 || error.code == 403)
            return Localization::format(QT_TRANSLATE_NOOP("Vastel", "认证失败，请检查 API Key 和访问权限（%@）。"),
                                        qint64(error.code));
        if (error.code == 429)
            return Localization::text(QT_TRANSLATE_NOOP("Vastel", "请求过于频繁或额度不足，请稍后重试。"));
        return Localization::format(QT_TRANSLATE_NOOP("Vastel", "AI 请求失败（HTTP %@），请检查服务地址和模型。"),
                                    qint64(error.code));
    case Kind::invalidURL:
        return Localization::text(
            QT_TRANSLATE_NOOP("Vastel", "请输入 HTTPS 服务地址；本地服务可使用 http://localhost 或 http://127.0.0.1。"));
    case Kind::missingModel:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "请填写模型名称。"));
    case Kind::emptyInput:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "没有可处理的文本。"));
    case Kind::inputTooLong:
        // The 128 KB is AIClient::maximumInputBytes written out (131,072 / 1024); the two must
        // change together.
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "文本超过 128 KB，请分段处理。"));
    case Kind::invalidResponse:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "服务返回格式不兼容，请确认支持 Chat Completions 接口。"));
    case Kind::emptyResponse:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "AI 未返回文本，请检查模型或重试。"));
    case Kind::truncatedResponse:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "结果被服务截断，请缩短原文后重试。"));
    case Kind::invalidKey:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "API Key 含有无法发送的字符（换行、控制字符或非 ASCII 字符），请重新填写。"));
    case Kind::cancelled:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "已取消"));
    case Kind::timedOut:
        // The 90 seconds are the default AIClient::timeoutMilliseconds (90,000 / 1000), written
        // into the text and not taken from the error.
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "AI 服务超过 90 秒没有回应，请稍后重试或检查服务地址。"));
    case Kind::unreachable:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "无法连接 AI 服务，请检查服务地址和网络连接。"));
    case Kind::insecureConnection:
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "无法与 AI 服务建立安全连接：证书无效或不受信任。"));
    case Kind::network:
        break;
    }
    // Outside the switch, so that the function returns a text for any value of kind while the
    // switch needs no default label.
    return Localization::format(QT_TRANSLATE_NOOP("Vastel", "AI 请求失败（网络错误 %@），请检查网络连接后重试。"),
                                qint64(error.code));
}
