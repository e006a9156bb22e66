#pragma once

#include "mcp/HTTPRequest.h"

#include <QByteArray>
#include <QByteArrayView>

// Gathers the bytes of one connection until they hold a complete request. Bytes are
// scanned once as they arrive: the search for the end of the head resumes where the
// previous read stopped, and the head is parsed once, when it is complete.
class HTTPRequestParser {
public:
    enum class State {
        incomplete, // more bytes are needed
        complete,   // request() holds the request; later bytes are ignored
        malformed,  // the head cannot be parsed (not UTF-8, no method and path, bad length)
        tooLarge,   // the request would exceed maximumRequestBytes (answered 413)
        headTooLarge, // the head alone exceeds maximumRequestBytes (answered 431)
    };

    // Head and body together may not exceed this many bytes.
    static constexpr qsizetype maximumRequestBytes = 4'000'000;

    // Adds received bytes and returns the new state. Once the state is no longer
    // incomplete it does not change and further bytes are dropped.
    State append(QByteArrayView bytes);

    State state() const { return m_state; }
    const HTTPRequest &request() const { return m_request; }

private:
    bool parseHead(qsizetype headLength);

    QByteArray m_buffer;
    qsizetype m_scanFrom = 0;
    qsizetype m_bodyStart = -1;
    qint64 m_contentLength = 0;
    HTTPRequest m_request;
    State m_state = State::incomplete;
};
