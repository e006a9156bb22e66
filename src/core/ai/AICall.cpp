/*
 * Sends one prepared chat request and reports one outcome. The constructor posts it and connects
 * the reply's signals; headersArrived() and limitPassed() watch the body as it comes in, and
 * transferEnded() sorts the outcome and hands a good body to a background decode. An answer leaves
 * only through finish(), which sets m_done before it lets the transfer go, while cancel() sets the
 * same flag and emits nothing. The handlers look at m_done and m_reply first, so a signal that
 * comes after the end changes nothing.
 */
#include "ai/AICall.h"

#include "support/BackgroundWork.h"
#include "support/LimitedReplyBody.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcAI, "app.vastel.clipboard.ai")

namespace {

// What a failed transfer means to the user; the address and Qt's own text (which names
// the host) are left out.
AIClientError transportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return AIClientError::of(AIClientError::Kind::unreachable);
    case QNetworkReply::SslHandshakeFailedError:
        return AIClientError::of(AIClientError::Kind::insecureConnection);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return AIClientError::of(AIClientError::Kind::timedOut);
    default:
        // The Qt number goes along as the code, so RemoteHostClosedError becomes `network` with
        // code 2.
        return AIClientError::of(AIClientError::Kind::network, int(error));
    }
}

std::optional<int> statusOf(const QNetworkReply *reply)
{
    // The attribute stays invalid until an HTTP status has arrived, which keeps "no answer at all"
    // apart from "answered with a refusal".
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

AICall::AICall(const AIClient::Request &request, const AIClient::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    // The refusal is queued because finished() emitted inside the constructor would reach nobody:
    // the creator can connect only once it has the object. With `this` as the context, the queued
    // call is dropped if the object is destroyed first.
    if (!request.ok()) {
        const AIClient::Reply refused{QString(), request.error};
        QMetaObject::invokeMethod(this, [this, refused] { finish(refused); }, Qt::QueuedConnection);
        return;
    }
    m_network = new QNetworkAccessManager(this);
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setStrictTransportSecurityEnabled(false);

    m_idle.setSingleShot(true);
    m_idle.setInterval(m_options.timeoutMilliseconds);
    m_total.setSingleShot(true);
    // Progress does not restart this clock, so it ends a transfer that trickles on and keeps
    // m_idle alive. With the default 90,000 ms of silence allowed, the whole transfer gets 360,000
    // ms.
    m_total.setInterval(m_options.timeoutMilliseconds * 4);
    for (QTimer *timer : {&m_idle, &m_total})
        connect(timer, &QTimer::timeout, this, [this] { fail(AIClientError::Kind::timedOut); });

    m_reply = m_network->post(request.request, request.body);
    m_body = new LimitedReplyBody(m_reply, m_options.maximumReplyBytes);
    connect(m_body, &LimitedReplyBody::limitPassed, this, &AICall::limitPassed);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &AICall::headersArrived);
    connect(m_reply, &QNetworkReply::finished, this, &AICall::transferEnded);
    // Any sign of life restarts the silence clock.
    connect(m_reply, &QNetworkReply::uploadProgress, &m_idle, qOverload<>(&QTimer::start));
    connect(m_reply, &QNetworkReply::downloadProgress, &m_idle, qOverload<>(&QTimer::start));
    m_idle.start();
    m_total.start();
    qCInfo(lcAI) << "chat request sent," << request.body.size() << "bytes";
}

AICall::~AICall()
{
    stopTransfer();
}

void AICall::cancel()
{
    if (m_done)
        return;
    m_done = true;
    stopTransfer();
    qCInfo(lcAI) << "chat request cancelled";
}

void AICall::stopTransfer()
{
    m_idle.stop();
    m_total.stop();
    // The pointer is cleared here because the decode callback tests it before it answers.
    // deleteLater() is needed as finish() can be running inside that very callback.
    if (m_decoding) {
        m_decoding->disconnect(this);
        m_decoding->deleteLater();
        m_decoding = nullptr;
    }
    if (m_reply) {
        // This must precede abort(), which emits finished() on the reply. The destructor can come
        // here with m_done still false, and transferEnded() would then run on an object being
        // destroyed.
        m_reply->disconnect(this);
        if (!m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void AICall::headersArrived()
{
    if (m_done || !m_reply)
        return;
    // A refusal's body is never kept; it is let run to its end (Qt reports an abort of a
    // refused reply as a second error), unless it runs over the limit.
    if (const std::optional<int> status = statusOf(m_reply); status && !isSuccess(*status) && m_body)
        m_body->discard();
}

void AICall::limitPassed()
{
    if (m_done || !m_reply)
        return;
    // The headers may not have been looked at yet: the status is asked for here.
    if (const std::optional<int> status = statusOf(m_reply); status && !isSuccess(*status)) {
        // The status outranks the size: a 500 with an oversized body is reported as HTTP 500, not
        // as an incompatible reply.
        fail(AIClientError::Kind::http, *status);
        return;
    }
    qCWarning(lcAI) << "chat reply over the limit of" << m_options.maximumReplyBytes << "bytes";
    fail(AIClientError::Kind::invalidResponse);
}

void AICall::transferEnded()
{
    if (m_done || !m_reply)
        return;
    const std::optional<int> status = statusOf(m_reply);
    // The status is judged before the network error because Qt also reports 4xx and 5xx replies as
    // network errors; in the other order a 401 would lose its status. A 302 ends here too, as
    // redirects are not followed.
    if (status && !isSuccess(*status)) {
        fail(AIClientError::Kind::http, *status);
        return;
    }
    // A 200 whose connection broke midway still carries an error and goes to transportError(). A
    // transfer that ended without error and without a status is an incompatible reply.
    if (m_reply->error() != QNetworkReply::NoError || !status) {
        const AIClientError error = m_reply->error() != QNetworkReply::NoError
            ? transportError(m_reply->error())
            : AIClientError::of(AIClientError::Kind::invalidResponse);
        qCWarning(lcAI) << "chat request failed, network error" << int(m_reply->error());
        finish(AIClient::Reply{QString(), error});
        return;
    }
    // m_done is asked again after the read: a limitPassed() raised while the rest is read has
    // already finished the call.
    if (!m_body || !m_body->readAvailable() || m_done)
        return;
    QByteArray data = m_body->take();
    // The clocks cover the transfer only, so a slow decode cannot time out. The body has been
    // taken by now, and with m_reply null stopTransfer() has only the decoding left to drop.
    m_idle.stop();
    m_total.stop();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;

    // Decoding a long reply would pause the interface: it runs on the thread pool.
    m_decoding = inBackground<AIClient::Reply>(
        this, [data = std::move(data), code = *status] { return AIClient::result(data, code); },
        [this](const AIClient::Reply &reply) {
            if (m_decoding)
                finish(reply);
        });
}

void AICall::fail(AIClientError::Kind kind, int code)
{
    if (m_done)
        return;
    if (kind == AIClientError::Kind::http)
        qCWarning(lcAI) << "chat request refused with HTTP status" << code;
    else if (kind == AIClientError::Kind::timedOut)
        qCWarning(lcAI) << "chat request timed out";
    finish(AIClient::Reply{QString(), AIClientError::of(kind, code)});
}

void AICall::finish(const AIClient::Reply &reply)
{
    if (m_done)
        return;
    m_done = true;
    stopTransfer();
    // Emitted last, with m_done set and the transfer let go, so a receiver that calls cancel()
    // from its slot finds nothing left to do.
    Q_EMIT finished(reply);
}
