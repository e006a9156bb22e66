#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Writes TOML text pieces with the format's own escaping, so that no value can end a
// string early or start a new key or table.
class TOMLWriter {
public:
    // A basic string in double quotes: quote, backslash and control characters escaped.
    static QString string(const QString &value);
    // A bare key when it consists of A-Z, a-z, 0-9, "_" and "-" only, else a quoted key.
    static QString key(const QString &name);
    // "[a.b]" from the key path.
    static QString tableHeader(const QStringList &path);
    // "key = value" with the value written as a string.
    static QString stringEntry(const QString &name, const QString &value);
    // "{ a = "x", b = "y" }" with string values, in the given order.
    static QString inlineTable(const QList<QPair<QString, QString>> &entries);
};
