#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// A UUID in any stored JSON document is its canonical 36-character upper-case text.
class UuidText {
public:
    static QString toString(const QUuid &id);
    // Accepts the 36-character form in either letter case; nothing else.
    static std::optional<QUuid> parse(const QString &text);
};
