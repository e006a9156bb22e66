#pragma once

#include "documents/DocumentBlock.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

struct DocumentStyle;
class MarkdownDocument;

// RTF for word processors: fixed font, colour, style and list tables, the body in the
// style's font and size, everything else fixed. The output is 7-bit ASCII.
class RTFRenderer {
public:
    static QByteArray render(const MarkdownDocument &document, const DocumentStyle &style);
};

// Escapes text for RTF, one UTF-16 unit at a time: tab and line feed become \tab and
// \line, backslash and braces are escaped, other control characters are dropped, and
// everything beyond ASCII becomes \uN? (N a signed 16-bit number).
QString rtfEscape(QStringView text);
void appendRtfEscaped(QByteArray &out, QStringView text);
