#pragma once

#include <QString>

#include <ostream>

// Readable failure messages: GoogleTest would otherwise print a QString as its raw bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
