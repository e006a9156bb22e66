#pragma once

#include "ai/AIClientError.h"
#include "ai/AIConfiguration.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

class AICall;
class QObject;

// One instruction and one text turned into a single chat-completions request against an
// OpenAI-compatible service, and its reply turned into one text: no streaming, no
// conversation, no retries. Stateless; the service, model and key come with each call.
//
// The request is a POST of compact JSON with exactly "model", "stream": false and
// "messages" (a system message with the instruction, a user message with the text,
// both as given), "Content-Type: application/json" and, when the trimmed key is not
// empty, "Authorization: Bearer <key>". Nothing of the request (address, headers, key,
// body) is ever logged.
class AIClient {
public:
    // The largest text sent, in UTF-8 bytes (the instruction is not counted).
    static constexpr qint64 maximumInputBytes = 131'072;
    // The largest reply body read; a larger one is refused as an incompatible reply. Room
    // for a long answer even with every character escaped in the JSON.
    static constexpr qint64 maximumReplyBytes = 8 * 1024 * 1024;
    // A service that sends nothing for this long has timed out.
    static constexpr int timeoutMilliseconds = 90'000;

    struct Request {
        QNetworkRequest request;
        QByteArray body;
        // Set when the configuration or the text cannot make a request; the rest is
        // then empty.
        std::optional<AIClientError> error;
        bool ok() const { return !error.has_value(); }
    };
    struct Reply {
        QString text;
        std::optional<AIClientError> error;
        bool ok() const { return !error.has_value(); }
    };
    struct Options {
        int timeoutMilliseconds = AIClient::timeoutMilliseconds;
        qint64 maximumReplyBytes = AIClient::maximumReplyBytes;
    };

    // Checks, in this order, the address, the model, that the text is not blank, the
    // text's size and the key, and builds the request; sends nothing.
    static Request request(const AIConfiguration &configuration, const QString &instruction, const QString &text);

    // The text of a reply: a status outside 200 to 299 is an `http` error whatever the
    // body says; otherwise the body must be the documented JSON with at least one
    // choice, whose finish reason is not "length" and whose content is not blank. The
    // content comes back trimmed. Pure; may run on any thread.
    static Reply result(const QByteArray &data, int statusCode);

    // Builds the request and sends it. The call answers once through its finished()
    // signal, on the calling thread, unless it is cancelled or destroyed first.
    static AICall *complete(const AIConfiguration &configuration, const QString &instruction, const QString &text,
                            QObject *parent, const Options &options);
    static AICall *complete(const AIConfiguration &configuration, const QString &instruction, const QString &text,
                            QObject *parent);
};
