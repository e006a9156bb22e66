#pragma once

#include "preview/PreviewHostMessage.h"

#include <QLocalSocket>
#include <QObject>

// One end of the connection between the program and its preview host: messages out,
// messages in, in order. The connection is a socket pair the program made and handed
// to the host it started (never a name in the file system that another process could
// open). A message of an unknown kind or with fields of the wrong types is dropped; a
// length beyond the limit ends the connection. Main thread only.
class PreviewHostChannel final : public QObject {
    Q_OBJECT
public:
    // Takes over the connected socket `descriptor` (closed with the channel).
    explicit PreviewHostChannel(qintptr descriptor, QObject *parent = nullptr);

    bool isOpen() const;
    void send(const PreviewHostMessage &message);
    // Ends the connection; the other end reads its end.
    void close();

Q_SIGNALS:
    void received(const PreviewHostMessage &message);
    // The connection ended (the other end closed it or went away); emitted once.
    void closed();

private:
    void readMessages();
    void end();

    QLocalSocket m_socket;
    bool m_ended = false;
};
