#pragma once

#include "ai/AIClient.h"
#include "aiactions/AICredentials.h"
#include "aiactions/AIResultView.h"
#include "commands/AITarget.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AIResultModel;
class ClipboardStore;
class ClipboardWriter;
class SecretStore;
class WindowPresenter;

// Runs one AI instruction over one clip's text and shows it in the one AI result window:
// checks that AI is on (and, for translate, that a target language is set), reads the
// key from the secret store, builds the request once to check the settings and the text,
// and only then closes an earlier window (cancelling its run) and opens a new one. Every
// precondition that fails is a notice and opens nothing. The command router reaches it
// as its AI target.
//
// Main thread only.
class AIActionController final : public QObject, public AITarget {
    Q_OBJECT
public:
    // The clipboard writer (with its store), the secrets and the presenter must outlive
    // the controller; the presenter may be null (tests).
    AIActionController(ClipboardWriter &clipboard, SecretStore &secrets, WindowPresenter *presenter,
                       QObject *parent = nullptr);
    ~AIActionController() override;

    void show(const ClipItem &item, AIAction action) override;
    void present(const ClipItem &item, const QString &title, const QString &instruction) override;

    // The open result window and its run, if any.
    AIResultView *window() const { return m_window; }
    AIResultModel *model() const;

    // The limits of the requests (tests shorten the clock).
    void setCallOptions(const AIClient::Options &options) { m_options = options; }
    // Called with each window as it is made, before it is shown.
    std::function<void(AIResultView *)> windowMade;

private:
    void open(const ClipItem &item, const QString &title, const AIConfiguration &configuration,
              const QString &instruction);
    void closeWindow();
    void notice(const QString &message);

    ClipboardWriter &m_clipboard;
    ClipboardStore &m_store;
    AICredentials m_credentials;
    QPointer<WindowPresenter> m_presenter;
    AIClient::Options m_options;
    QPointer<AIResultView> m_window;
    // Raised by every present(): a key that arrives for an older one opens nothing.
    quint64 m_presentGeneration = 0;
};
