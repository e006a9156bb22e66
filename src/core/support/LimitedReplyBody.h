#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <utility>

class QNetworkReply;

// The body of a network reply, taken as it arrives and kept up to a limit. Left to
// itself Qt reads a reply off the connection as fast as the peer sends it and queues
// every piece for the receiving thread, so a body without a length was held whole in
// memory before any check could see its size, and the peer sent all of it even when the
// reply had long been refused. Here Qt reads at most `readAhead` bytes beyond what was
// taken, and a body that passes the limit (announced, or as it arrives) ends the reply:
// limitPassed() is emitted, then the reply is aborted if it still runs, which closes the
// connection, so the peer stops sending. At most the limit is ever held.
//
// Made right after the request is sent; a child of the reply, it goes with it. The
// caller keeps its own handling of finished(); it calls readAvailable() there first, so
// that no byte Qt still holds is left out. Thread of the reply.
class LimitedReplyBody final : public QObject {
    Q_OBJECT
public:
    // What Qt may read off the connection before it is taken here.
    static constexpr qint64 readAhead = 256 * 1024;

    LimitedReplyBody(QNetworkReply *reply, qint64 limit);

    // From now on what arrives counts against the limit but is not kept (the body of a
    // refusal, which nobody reads).
    void discard();
    // Takes what Qt holds of the body; false once the body has passed the limit.
    bool readAvailable();
    bool hasPassedLimit() const { return m_passed; }
    // Bytes of the body so far, kept or not.
    qint64 received() const { return m_received; }
    // The body kept so far, handed over.
    QByteArray take() { return std::exchange(m_body, {}); }

Q_SIGNALS:
    // The body is longer than the limit; emitted once, before the reply is aborted.
    void limitPassed();

private:
    void headersArrived();
    void pass();

    QPointer<QNetworkReply> m_reply;
    qint64 m_limit;
    QByteArray m_body;
    qint64 m_received = 0;
    bool m_keeping = true;
    bool m_passed = false;
};
