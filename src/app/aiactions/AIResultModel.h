#pragma once

#include "ai/AIClient.h"
#include "ai/AIConfiguration.h"
#include "clips/ClipItem.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AICall;

// One AI run over one clip's text, as the result window shows it:
//   prepared (not busy, no error, no result) -> running (busy) -> done (the reply,
//   editable) or failed (the error's words) or cancelled ("已取消", the result kept).
// Retry runs again from any of the last three. Every run and every cancellation raises a
// generation number; a reply that arrives for an older number (after a cancel, a retry or
// the window's closing) writes nothing at all.
//
// Main thread only.
class AIResultModel final : public QObject {
    Q_OBJECT
public:
    AIResultModel(const ClipItem &item, const QString &title, const AIConfiguration &configuration,
                  const QString &instruction, QObject *parent = nullptr);
    ~AIResultModel() override;

    bool busy() const { return m_busy; }
    QString result() const { return m_result; }
    std::optional<QString> error() const { return m_error; }
    const ClipItem &item() const { return m_item; }
    QString title() const { return m_title; }
    const AIConfiguration &configuration() const { return m_configuration; }
    QString instruction() const { return m_instruction; }

    // The user's edit of the reply.
    void setResult(const QString &text);
    // Starts the request, or starts it again; a request still under way is dropped
    // without waiting for it.
    void run();
    // Stops the run: not busy, the error "已取消", the result as it was.
    void cancel();

    // The reply as a new text clip: the current result (edits included, untrimmed), the
    // run's title as the source with "AI · " standing once in front, fingerprinted.
    ClipItem resultItem() const;

    // The limits of the requests this model sends (tests shorten the clock).
    void setCallOptions(const AIClient::Options &options) { m_options = options; }

Q_SIGNALS:
    // Busy or the error changed.
    void stateChanged();
    // The result was replaced by a reply or cleared by a run; `edited` when the user's
    // edit did it.
    void resultChanged(bool edited);

private:
    void setState(bool busy, const std::optional<QString> &error);
    void replaceResult(const QString &text);
    void dropCall();

    ClipItem m_item;
    QString m_title;
    AIConfiguration m_configuration;
    QString m_instruction;
    AIClient::Options m_options;
    bool m_busy = false;
    QString m_result;
    std::optional<QString> m_error;
    QPointer<AICall> m_call;
    quint64 m_generation = 0;
};
