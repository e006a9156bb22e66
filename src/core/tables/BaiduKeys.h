#pragma once

#include <QString>

#include <optional>

// The two keys of the user's account at the cloud table-recognition service, kept
// together as one secret: the JSON object {"apiKey": ..., "secretKey": ...}.
struct BaiduKeys {
    QString apiKey;
    QString secretKey;

    // Where the pair lives in the desktop's secret store.
    static inline const QString secretService = QStringLiteral("app.vastel.clipboard.table-ocr");
    static inline const QString secretAccount = QStringLiteral("baidu-credentials");

    bool operator==(const BaiduKeys &) const = default;

    // Compact JSON of both keys, as stored.
    QString json() const;
    // Both keys must be there as texts; anything else gives none (an empty text too).
    static std::optional<BaiduKeys> fromJson(const QString &text);
};
