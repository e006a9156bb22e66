/*
 * Sends a clip's text with an instruction as one AI call and announces the outcome through
 * signals. run() starts the call, and either its finished handler or cancel() ends the busy state.
 */
#include "aiactions/AIResultModel.h"

#include "ai/AICall.h"
#include "ai/AIErrorMessage.h"
#include "ai/AIInstruction.h"

AIResultModel::AIResultModel(const ClipItem &item, const QString &title, const AIConfiguration &configuration,
                             const QString &instruction, QObject *parent)
    : QObject(parent)
    , m_item(item)
    , m_title(title)
    , m_configuration(configuration)
    , m_instruction(instruction)
{
}

AIResultModel::~AIResultModel()
{
    // cancel() would also emit stateChanged from a model being destroyed.
    dropCall();
}

void AIResultModel::setResult(const QString &text)
{
    if (m_result == text)
        return;
    m_result = text;
    Q_EMIT resultChanged(true);
}

void AIResultModel::replaceResult(const QString &text)
{
    if (m_result == text)
        return;
    m_result = text;
    Q_EMIT resultChanged(false);
}

void AIResultModel::setState(bool busy, const std::optional<QString> &error)
{
    if (m_busy == busy && m_error == error)
        return;
    // Both fields are set before the signal, so listeners never see a new busy flag beside an old
    // error.
    m_busy = busy;
    m_error = error;
    Q_EMIT stateChanged();
}

void AIResultModel::dropCall()
{
    if (!m_call)
        return;
    m_call->cancel();
    m_call->deleteLater();
    // deleteLater() leaves the object alive for now, so the QPointer would not clear itself yet.
    m_call = nullptr;
}

void AIResultModel::run()
{
    dropCall();
    const quint64 generation = ++m_generation;
    setState(true, std::nullopt);
    replaceResult(QString());
    m_call = AIClient::complete(m_configuration, m_instruction, m_item.text.value_or(QString()), this, m_options);
    // The handler keeps its own copy of the number: if run 1 is retried as run 2, a late reply
    // still carries 1 and is ignored.
    connect(m_call, &AICall::finished, this, [this, generation](const AIClient::Reply &reply) {
        // A reply for a run that was cancelled or replaced writes nothing.
        if (generation != m_generation)
            return;
        if (m_call) {
            // The call is the sender of the signal being handled, so it must not be deleted
            // directly here.
            m_call->deleteLater();
            m_call = nullptr;
        }
        if (reply.ok()) {
            // The text goes in before busy ends, so listeners to stateChanged find the reply in
            // place.
            replaceResult(reply.text);
            setState(false, std::nullopt);
        } else {
            setState(false, aiErrorMessage(*reply.error));
        }
    });
}

void AIResultModel::cancel()
{
    ++m_generation;
    dropCall();
    setState(false, aiErrorMessage(AIClientError::of(AIClientError::Kind::cancelled)));
}

ClipItem AIResultModel::resultItem() const
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = m_result;
    clip.source = AIInstruction::resultSource(m_title);
    clip.fingerprint = ClipItem::digest(m_result.toUtf8());
    return clip;
}
