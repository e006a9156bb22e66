#pragma once

#include "ai/AIClient.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class LimitedReplyBody;
class QNetworkAccessManager;
class QNetworkReply;

// One chat-completions request under way, made by AIClient::complete(). It has a network
// session of its own that keeps nothing (no cookies, cache or credentials) and ends with
// it, follows no redirect, and reads at most the reply limit as the reply arrives (a
// longer reply, announced or arriving, is cut off at once and its connection closed; the
// body of a refusal is dropped as it comes, LimitedReplyBody). A
// service that sends nothing for the time-out, or takes four times as long in all, has
// timed out. The body is decoded on the thread pool.
//
// It answers exactly once through finished(), unless cancel() comes first: from then on
// it says nothing, so that a late reply can never reach a run that was cancelled or
// replaced. Receivers delete it with deleteLater(). Thread of its creation only.
class AICall final : public QObject {
    Q_OBJECT
public:
    // A request that failed to build answers with its error on the next turn of the
    // event loop; a good one is sent at once.
    AICall(const AIClient::Request &request, const AIClient::Options &options, QObject *parent = nullptr);
    ~AICall() override;

    // Aborts the transfer; finished() is not emitted afterwards.
    void cancel();
    // Answered or cancelled.
    bool isDone() const { return m_done; }

Q_SIGNALS:
    void finished(const AIClient::Reply &reply);

private:
    void headersArrived();
    void limitPassed();
    void transferEnded();
    void stopTransfer();
    void finish(const AIClient::Reply &reply);
    void fail(AIClientError::Kind kind, int code = 0);

    AIClient::Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    // The reply's body; a child of the reply.
    QPointer<LimitedReplyBody> m_body;
    // The decoding of the reply on the thread pool; deleting it drops its result.
    QPointer<QObject> m_decoding;
    QTimer m_idle;
    QTimer m_total;
    bool m_done = false;
};
