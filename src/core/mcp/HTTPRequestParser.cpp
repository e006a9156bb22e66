/*
 * Splits a growing byte buffer into the head and body of one HTTP request. append() looks for the
 * empty line that ends the head, has parseHead() fill in the method, path, headers and
 * m_contentLength, then sets m_bodyStart and waits until that many body bytes follow. A negative
 * m_bodyStart therefore means the head is still open, and the size limit is checked both before
 * and after that point.
 */
#include "mcp/HTTPRequestParser.h"

#include <QStringDecoder>
#include <QStringList>

#include <limits>

namespace {
const QByteArray headTerminator = QByteArrayLiteral("\r\n\r\n");

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from).toString();
}

enum class LengthReading { number, notANumber, negative, tooLarge };

// Content-Length as a decimal integer with an optional sign. Text that is not a number
// counts as no length at all; a number too large for 64 bits can never be received.
LengthReading readContentLength(const QString &text, qint64 *length)
{
    *length = 0;
    if (text.isEmpty())
        return LengthReading::notANumber;
    qsizetype at = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        at = 1;
    }
    if (at == text.size())
        return LengthReading::notANumber;
    qint64 value = 0;
    bool overflow = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < u'0' || c > u'9')
            return LengthReading::notANumber;
        // Tested before multiplying: at the bound, 922337203685477579, the digit 9 gives
        // 9223372036854775799, which still fits. The loop runs on after an overflow so that a
        // later letter still makes the text notANumber.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            overflow = true;
        else
            value = value * 10 + (c.unicode() - u'0');
    }
    // "-0" passes as 0, while "-5" is refused.
    if (negative && (value != 0 || overflow))
        return LengthReading::negative;
    if (overflow)
        return LengthReading::tooLarge;
    *length = value;
    return LengthReading::number;
}
} // namespace

HTTPRequestParser::State HTTPRequestParser::append(QByteArrayView bytes)
{
    if (m_state != State::incomplete)
        return m_state;
    m_buffer.append(bytes);

    if (m_bodyStart < 0) {
        // The terminator may straddle the previous read, so step back three bytes.
        const qsizetype found = m_buffer.indexOf(headTerminator, m_scanFrom);
        if (found < 0) {
            m_scanFrom = qMax<qsizetype>(0, m_buffer.size() - (headTerminator.size() - 1));
            if (m_buffer.size() > maximumRequestBytes)
                m_state = State::headTooLarge;
            return m_state;
        }
        // A large read can bring the head and its terminator together, which the check above never
        // sees.
        if (found + headTerminator.size() > maximumRequestBytes)
            return m_state = State::headTooLarge;
        if (!parseHead(found))
            return m_state = State::malformed;
        m_bodyStart = found + headTerminator.size();
        // Subtracting keeps this from overflowing when m_contentLength is the 64-bit maximum;
        // after a 200-byte head, 3999800 bytes remain for the body.
        if (m_contentLength > maximumRequestBytes - m_bodyStart)
            return m_state = State::tooLarge;
    }

    if (m_buffer.size() - m_bodyStart < m_contentLength)
        return m_state;
    // Bytes beyond the declared length are left out and go with the buffer.
    m_request.body = m_buffer.mid(m_bodyStart, m_contentLength);
    m_buffer.clear();
    m_buffer.squeeze();
    return m_state = State::complete;
}

bool HTTPRequestParser::parseHead(qsizetype headLength)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString is what runs the decoder, so hasError() means something only
    // afterwards.
    const QString head = decoder.decode(QByteArrayView(m_buffer).first(headLength));
    if (decoder.hasError())
        return false;

    const QStringList lines = head.split(QStringLiteral("\r\n"));
    const QStringList requestLine = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (requestLine.size() < 2)
        return false;
    m_request.method = requestLine[0];
    m_request.path = requestLine[1];

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        // Names are stored in lower case because the lookup below asks for "content-length".
        m_request.headers.insert(line.first(colon).toLower(), trimSpacesAndTabs(QStringView(line).mid(colon + 1)));
    }

    switch (readContentLength(m_request.header(QStringLiteral("content-length")), &m_contentLength)) {
    case LengthReading::number:
    case LengthReading::notANumber:
        return true;
    case LengthReading::negative:
        return false;
    case LengthReading::tooLarge:
        // Larger than the limit can ever allow, so append() reports tooLarge and not malformed.
        m_contentLength = std::numeric_limits<qint64>::max();
        return true;
    }
    return true;
}
