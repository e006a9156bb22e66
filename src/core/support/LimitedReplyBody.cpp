#include "support/LimitedReplyBody.h"

#include <QNetworkReply>

LimitedReplyBody::LimitedReplyBody(QNetworkReply *reply, qint64 limit)
    : QObject(reply)
    , m_reply(reply)
    , m_limit(limit)
{
    // Qt stops reading off the connection while this much waits to be taken, so the
    // peer is held back by the connection itself instead of filling our memory. Qt's
    // network thread hears of the limit only once its side of the request exists, which
    // for a request with a body (a POST) is after this: it is said again as the request
    // goes out, before any of the reply can arrive.
    reply->setReadBufferSize(readAhead);
    const auto limitReading = [reply] { reply->setReadBufferSize(readAhead); };
    connect(reply, &QNetworkReply::socketStartedConnecting, this, limitReading);
    connect(reply, &QNetworkReply::requestSent, this, limitReading);
    connect(reply, &QNetworkReply::metaDataChanged, this, &LimitedReplyBody::headersArrived);
    connect(reply, &QNetworkReply::readyRead, this, &LimitedReplyBody::readAvailable);
}

void LimitedReplyBody::discard()
{
    m_keeping = false;
    m_body = QByteArray();
}

void LimitedReplyBody::headersArrived()
{
    if (m_passed || !m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limit)
        pass();
}

bool LimitedReplyBody::readAvailable()
{
    if (m_passed || !m_reply)
        return !m_passed;
    while (m_reply && m_reply->bytesAvailable() > 0) {
        // Never more than one byte past the limit in memory: that byte shows it passed.
        const qint64 room = m_keeping ? m_limit + 1 - m_body.size() : readAhead;
        const QByteArray piece = m_reply->read(qMin(room, m_reply->bytesAvailable()));
        if (piece.isEmpty())
            break;
        m_received += piece.size();
        if (m_keeping)
            m_body += piece;
        if (m_received > m_limit) {
            pass();
            return false;
        }
    }
    return true;
}

void LimitedReplyBody::pass()
{
    m_passed = true;
    m_body = QByteArray();
    Q_EMIT limitPassed();
    // The receiver may have ended the reply already.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}
