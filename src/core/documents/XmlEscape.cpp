#include "documents/XmlEscape.h"

QString xmlEscape(QStringView text)
{
    QString out;
    appendXmlEscaped(out, text);
    return out;
}

void appendXmlEscaped(QString &out, QStringView text)
{
    out.reserve(out.size() + text.size() + text.size() / 8);
    const QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype plainFrom = 0; // start of the pending stretch that needs no change
    auto flush = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(data + plainFrom, upTo - plainFrom);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c < 0xD800 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'')
            continue;
        const char *entity = nullptr;
        bool drop = false;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        case '\t': case '\n': case '\r': continue;
        default:
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
                drop = true;
            } else if (QChar::isHighSurrogate(c)) {
                if (i + 1 < n && QChar::isLowSurrogate(data[i + 1].unicode())) {
                    ++i; // a valid pair stays as it is
                    continue;
                }
                drop = true;
            } else if (QChar::isLowSurrogate(c)) {
                drop = true; // a low surrogate without its high half
            } else {
                continue;
            }
        }
        flush(i);
        if (!drop)
            out.append(QLatin1String(entity));
        plainFrom = i + 1;
    }
    flush(n);
}
