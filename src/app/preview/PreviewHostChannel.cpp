/*
 * Cuts the socket's byte stream into messages and passes on the decoded ones as signals, in order
 * of arrival. A disconnect, a socket error, an oversized length and a local close all lead to
 * end(), whose flag stops reading and writing from then on.
 */
#include "preview/PreviewHostChannel.h"

#include <QLoggingCategory>
#include <QtEndian>

Q_DECLARE_LOGGING_CATEGORY(lcPreview)

PreviewHostChannel::PreviewHostChannel(qintptr descriptor, QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QLocalSocket::readyRead, this, &PreviewHostChannel::readMessages);
    connect(&m_socket, &QLocalSocket::disconnected, this, &PreviewHostChannel::end);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error != QLocalSocket::PeerClosedError)
            qCWarning(lcPreview, "the preview host's connection failed: %s", qPrintable(m_socket.errorString()));
        end();
    });
    // Nobody can be connected to closed() yet, so a descriptor that cannot be taken over shows
    // only as isOpen() being false.
    if (!m_socket.setSocketDescriptor(descriptor))
        m_ended = true;
}

bool PreviewHostChannel::isOpen() const
{
    return !m_ended && m_socket.state() == QLocalSocket::ConnectedState;
}

void PreviewHostChannel::send(const PreviewHostMessage &message)
{
    if (isOpen())
        m_socket.write(message.encode());
}

void PreviewHostChannel::close()
{
    if (m_ended)
        return;
    // end() aborts the socket, which discards unwritten data, so what is queued is pushed out
    // first.
    m_socket.flush();
    m_socket.disconnectFromServer();
    end();
}

void PreviewHostChannel::end()
{
    if (m_ended)
        return;
    // Set before abort(), whose disconnected signal leads back here.
    m_ended = true;
    m_socket.abort();
    Q_EMIT closed();
}

void PreviewHostChannel::readMessages()
{
    // One readyRead can cover several messages, or part of one. The length is only peeked at: for
    // a size of 10 nothing is consumed until 14 bytes are there.
    while (!m_ended && m_socket.bytesAvailable() >= 4) {
        uchar header[4];
        if (m_socket.peek(reinterpret_cast<char *>(header), 4) != 4)
            return;
        const quint32 size = qFromBigEndian<quint32>(header);
        if (size > PreviewHostMessage::maximumSize) {
            qCWarning(lcPreview, "the preview host's connection sent a message of %u bytes; ending it", size);
            end();
            return;
        }
        if (m_socket.bytesAvailable() < qint64(size) + 4)
            return;
        m_socket.skip(4);
        const QByteArray body = m_socket.read(size);
        const std::optional<PreviewHostMessage> message = PreviewHostMessage::decode(body);
        if (!message) {
            qCWarning(lcPreview, "dropped a message of the preview host's connection that is not one");
            continue;
        }
        Q_EMIT received(*message);
    }
}
