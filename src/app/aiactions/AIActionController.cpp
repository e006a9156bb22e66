#include "aiactions/AIActionController.h"

#include "ai/AIErrorMessage.h"
#include "ai/AIInstruction.h"
#include "aiactions/AIResultModel.h"
#include "aiactions/AIResultView.h"
#include "desktop/WindowCloseKeys.h"
#include "desktop/WindowPresenter.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAIActions, "app.vastel.clipboard.ai")

AIActionController::AIActionController(ClipboardWriter &clipboard, SecretStore &secrets, WindowPresenter *presenter,
                                       QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_store(clipboard.store())
    , m_credentials(secrets)
    , m_presenter(presenter)
{
}

AIActionController::~AIActionController()
{
    // The window is a top-level window of its own; its run ends with it.
    if (m_window) {
        m_window->disconnect(this);
        delete m_window;
    }
}

AIResultModel *AIActionController::model() const
{
    return m_window ? &m_window->model() : nullptr;
}

void AIActionController::notice(const QString &message)
{
    m_store.post(message, true);
}

void AIActionController::show(const ClipItem &item, AIAction action)
{
    const AppPreferences &preferences = m_store.preferences();
    if (!preferences.aiEnabled()) {
        notice(Localization::text(QT_TRANSLATE_NOOP("Vastel", "请先在设置的 AI 页面启用并配置 AI。")));
        return;
    }
    const QString language = preferences.aiTranslationLanguage();
    if (action == AIAction::translate && language.trimmed().isEmpty()) {
        notice(Localization::text(QT_TRANSLATE_NOOP("Vastel", "请先填写翻译目标语言。")));
        return;
    }
    present(item, AIInstruction::windowTitle(action), AIInstruction::instruction(action, language));
}

void AIActionController::present(const ClipItem &item, const QString &title, const QString &instruction)
{
    const quint64 generation = ++m_presentGeneration;
    const AppPreferences &preferences = m_store.preferences();
    AIConfiguration configuration{preferences.aiBaseURL(), preferences.aiModel(), QString()};
    // The key is read afresh for every run: the desktop's store answers later.
    m_credentials.read(this, [this, generation, item, title, instruction,
                              configuration](const AICredentials::ReadOutcome &outcome) mutable {
        // A later run was asked for meanwhile: this one is not opened at all.
        if (generation != m_presentGeneration)
            return;
        if (!outcome.ok) {
            notice(outcome.message);
            return;
        }
        configuration.apiKey = outcome.key;
        // Checked before anything opens: the earlier window and its run stay as they are.
        const AIClient::Request checked = AIClient::request(configuration, instruction, item.text.value_or(QString()));
        if (!checked.ok()) {
            notice(aiErrorMessage(*checked.error));
            return;
        }
        open(item, title, configuration, instruction);
    });
}

void AIActionController::open(const ClipItem &item, const QString &title, const AIConfiguration &configuration,
                              const QString &instruction)
{
    closeWindow();

    auto *window = new AIResultView(*new AIResultModel(item, title, configuration, instruction), m_clipboard);
    window->model().setParent(window);
    window->model().setCallOptions(m_options);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    // Ctrl+W closes it; Escape, pressed in the reply being edited, would lose it.
    WindowCloseKeys::install(window, WindowCloseKeys::ctrlW);
    m_window = window;
    const QPointer<AIResultView> guarded(window);
    connect(window, &AIResultView::closed, this, [this, guarded] {
        if (!guarded)
            return;
        // Closing the window ends its run: nothing can write into it later.
        guarded->model().cancel();
        if (m_window == guarded)
            m_window = nullptr;
        guarded->deleteLater();
    });
    if (windowMade)
        windowMade(window);

    // Centred; while the shelf is up it comes up below and over it.
    WindowPresenter::centre(window);
    if (m_presenter)
        m_presenter->watchClosing(window);
    WindowPresenter::present(m_presenter, window);
    qCInfo(lcAIActions) << "result window opened";
    window->model().run();
}

void AIActionController::closeWindow()
{
    if (!m_window)
        return;
    // Cancels its run and forgets it (closed() above).
    m_window->model().cancel();
    m_window->close();
}
