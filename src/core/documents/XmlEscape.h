#pragma once

#include <QString>
#include <QStringView>

// The escaper for XML and HTML text and attribute values: drops what XML 1.0 cannot
// carry (control characters other than tab, line feed and carriage return, U+FFFE,
// U+FFFF and unpaired surrogates) and escapes the five XML specials.
QString xmlEscape(QStringView text);

// Appends the escaped form of `text` to `out` (the renderers build large pages). A
// `lineBreak` given is written for each line feed (HTML's "<br>").
void appendXmlEscaped(QString &out, QStringView text, QLatin1String lineBreak = {});
