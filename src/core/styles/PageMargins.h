#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Page margins in centimetres. They have no range; writers decide what they accept.
class PageMargins {
public:
    PageMargins(); // the standard margins: 2.54 top and bottom, 3.18 left and right
    PageMargins(double top, double bottom, double left, double right);

    double top;
    double bottom;
    double left;
    double right;

    bool operator==(const PageMargins &) const = default;

    // Absent when a margin is not finite (JSON has no form for it).
    std::optional<QJsonObject> toJson() const;
    static std::optional<PageMargins> fromJson(const QJsonValue &value, QString *error = nullptr);
};
