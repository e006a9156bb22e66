#pragma once

#include "settings/EnumTitles.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Page header, footer and page number of an export template.
class TemplateHeaderFooter {
public:
    enum class PageNumber { none, left, center, right };

    TemplateHeaderFooter(); // no header, footer or page number; page numbers in PingFang SC 9 pt
    // Clamps pageNumberSize to 6...72.
    TemplateHeaderFooter(const QString &headerText, const QString &footerText, PageNumber pageNumber,
        const QString &pageNumberFont, qint64 pageNumberSize);

    QString headerText; // empty for none
    QString footerText; // empty for none
    PageNumber pageNumber;
    QString pageNumberFont;
    qint64 pageNumberSize;

    bool operator==(const TemplateHeaderFooter &) const = default;

    QJsonObject toJson() const;
    static std::optional<TemplateHeaderFooter> fromJson(const QJsonValue &value, QString *error = nullptr);
};

template <>
struct EnumCases<TemplateHeaderFooter::PageNumber> {
    static constexpr EnumCase<TemplateHeaderFooter::PageNumber> cases[] = {
        {TemplateHeaderFooter::PageNumber::none, "none"},
        {TemplateHeaderFooter::PageNumber::left, "left"},
        {TemplateHeaderFooter::PageNumber::center, "center"},
        {TemplateHeaderFooter::PageNumber::right, "right"},
    };
};
