#include "settingswindow/SettingsView.h"

#include "aisettings/AISettingsPage.h"
#include "appchooser/InstalledApplications.h"
#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "settingswindow/AboutSettingsPage.h"
#include "settingswindow/AppearanceSettingsPage.h"
#include "settingswindow/CaptureSettingsPage.h"
#include "settingswindow/GeneralSettingsPage.h"
#include "settingswindow/OCRSettingsSection.h"
#include "settingswindow/OverviewSettingsPage.h"
#include "settingswindow/PrivacySettingsPage.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsServices.h"
#include "settingswindow/ShortcutSettingsPage.h"
#include "settingswindow/SyncSettingsPage.h"
#include "settingswindow/WheelScrollsPage.h"
#include "commands/CommandRouter.h"
#include "desktop/FocusFollowingScroll.h"
#include "store/AppPreferences.h"
#include "store/ExportTemplateStore.h"

#include <QGraphicsBlurEffect>
#include <QHideEvent>
#include <QShowEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dimming layer over the page; it takes the clicks that would reach the page.
class EditorOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.22 * 255)));
    }
};

// The rounded card in the window colour that holds the editor.
class EditorCard : public QWidget {
public:
    explicit EditorCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("editorCard"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
        shadow->setBlurRadius(24); // Qt's radius is the whole blur, twice the spread
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

} // namespace

SettingsView::SettingsView(SettingsServices &services, SettingsNavigation &navigation, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("settingsView"));
    // Over every page, editor and dialog of the window, the wheel scrolls.
    WheelScrollsPage::install(this);
    m_editorFactory = [this](const ExportTemplateEditorSession &session, SettingsView &) {
        return makeTemplateEditor(session);
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showPage();
    connect(&navigation, &SettingsNavigation::pageChanged, this, &SettingsView::showPage);
}

SettingsView::~SettingsView() = default;

QWidget *SettingsView::makePage(SettingsPage page, QWidget *parent)
{
    SettingsServices &s = m_services;
    switch (page) {
    case SettingsPage::overview: return new OverviewSettingsPage(s.store, s.preferences, parent);
    case SettingsPage::general: return new GeneralSettingsPage(s, parent);
    case SettingsPage::capture: return new CaptureSettingsPage(s.preferences, parent);
    case SettingsPage::appearance: return new AppearanceSettingsPage(s.preferences, parent);
    case SettingsPage::exportPage:
        return new ExportSettingsPage(s.preferences, s.imageStyles,
                                      [this](const ExportTemplateEditorSession &session) { setEditorSession(session); },
                                      parent);
    case SettingsPage::shortcuts: return new ShortcutSettingsPage(s.shortcuts, s.preferences, parent);
    case SettingsPage::ai: return new AISettingsPage(s.preferences, s.secrets, s.mcp, s.agents, s.router.clipboard(), parent);
    case SettingsPage::ocr:
        return new OCRSettingsSection(s.preferences.defaults(), s.secrets, s.localTables, parent);
    case SettingsPage::privacy:
        if (!m_installedApplications)
            m_installedApplications = std::make_unique<InstalledApplications>(s.applications);
        return new PrivacySettingsPage(s.preferences, *m_installedApplications, parent);
    case SettingsPage::sync: return new SyncSettingsPage(s.preferences, s.sync, s.fileChooser, parent);
    case SettingsPage::about: return new AboutSettingsPage(parent);
    }
    // Every page is one of the above; a value outside them gets an empty page.
    return new QWidget(parent);
}

void SettingsView::showPage()
{
    // A new scroll area and a new page: fresh view state, scrolled to the top.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own (it drew none): the page follows the control that has the
    // keyboard, however it got there, and the wheel scrolls it.
    scroll->setFocusPolicy(Qt::NoFocus);
    FocusFollowingScroll::install(scroll);
    auto *content = new QWidget(scroll);
    auto *padding = new QVBoxLayout(content);
    padding->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    padding->setSpacing(0);
    m_page = makePage(m_navigation.page(), content);
    m_page->setProperty("settingsPage", SettingsPages::rawValue(m_navigation.page()));
    padding->addWidget(m_page);
    padding->addStretch(1);
    scroll->setWidget(content);
    if (m_scroll) {
        layout()->replaceWidget(m_scroll, scroll);
        delete m_scroll;
    } else {
        layout()->addWidget(scroll);
    }
    m_scroll = scroll;
    if (m_session) {
        // The page behind an open editor stays out of reach.
        m_scroll->setEnabled(false);
        m_scroll->setGraphicsEffect(new QGraphicsBlurEffect(m_scroll));
        static_cast<QGraphicsBlurEffect *>(m_scroll->graphicsEffect())->setBlurRadius(2);
        m_overlay->raise();
    }
}

QWidget *SettingsView::makeTemplateEditor(const ExportTemplateEditorSession &session)
{
    auto *editor = new ExportTemplateEditor(session.profile, session.profile.isDefault, session.isNew,
                                            m_services.fileChooser);
    editor->onClose = [this] { closeEditor(); };
    editor->onSave = [this](const ExportTemplateFile &file, bool makeDefault, bool activate, QString *error) {
        return saveEditedTemplate(file, makeDefault, activate, error);
    };
    return editor;
}

QSize SettingsView::editorCardSize(const QSize &area)
{
    const int margins = 2 * editorMargin;
    return {std::min(std::max(area.width() - margins, 0), editorMaximumWidth),
            std::min(std::max(area.height() - margins, 0), editorMaximumHeight)};
}

bool SettingsView::saveEditedTemplate(const ExportTemplateFile &file, bool makeDefault, bool activate, QString *error)
{
    if (!m_session)
        return false;
    AppPreferences &preferences = m_services.preferences;
    ExportTemplateStore &templates = preferences.templateStore();
    // A refusal for a name in use says nothing here (the editor says it); a write that
    // failed says why.
    const auto refused = [&](const std::optional<QUuid> &excluding) {
        if (error && !file.name.trimmed().isEmpty() && !templates.nameExists(file.name, excluding))
            *error = templates.lastError();
        return false;
    };
    if (m_session->isNew) {
        const QUuid previous = templates.activeTemplateID();
        // Creating makes the new template the store's active one.
        const std::optional<QUuid> created = templates.create(file.name, file.style, makeDefault);
        if (!created)
            return refused(std::nullopt);
        preferences.selectExportTemplate(activate ? *created : previous);
        return true;
    }
    if (!templates.save(file))
        return refused(file.id);
    if (makeDefault)
        templates.setDefault(file.id);
    // The template in use is taken again, so that the document preferences follow its
    // new style.
    if (activate || file.id == templates.activeTemplateID())
        preferences.selectExportTemplate(file.id);
    return true;
}

QWidget *SettingsView::editorCard() const
{
    return m_session ? m_card : nullptr;
}

void SettingsView::setEditorSession(const std::optional<ExportTemplateEditorSession> &session)
{
    const std::optional<QUuid> before = m_session ? std::optional<QUuid>(m_session->id()) : std::nullopt;
    const std::optional<QUuid> after = session ? std::optional<QUuid>(session->id()) : std::nullopt;
    m_session = session;
    if (before == after)
        return;
    // The editor may be closing itself from one of its own buttons: it goes once that
    // click is over.
    if (m_editor) {
        m_editor->hide();
        m_editor->setParent(nullptr);
        m_editor->deleteLater();
    }
    if (!session) {
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
        m_card = nullptr;
        m_scroll->setGraphicsEffect(nullptr);
        m_scroll->setEnabled(true);
        m_navigation.setModalPresented(false);
        return;
    }
    if (!m_overlay) {
        m_overlay = new EditorOverlay(this);
        m_overlay->setObjectName(QStringLiteral("editorOverlay"));
        m_card = new EditorCard(m_overlay);
        auto *blur = new QGraphicsBlurEffect(m_scroll);
        blur->setBlurRadius(2);
        m_scroll->setGraphicsEffect(blur);
        m_scroll->setEnabled(false);
    }
    // A new template starts a fresh editor.
    m_editor = m_editorFactory ? m_editorFactory(*session, *this) : nullptr;
    if (m_editor) {
        m_editor->setParent(m_card);
        m_card->layout()->addWidget(m_editor);
    }
    placeOverlay();
    m_overlay->show();
    m_overlay->raise();
    if (m_editor)
        m_editor->setFocus();
    m_navigation.setModalPresented(true);
}

void SettingsView::placeOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->setGeometry(rect());
    const QSize card = editorCardSize(size());
    m_card->setGeometry(QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after the window was closed: the page starts afresh, unless an editor
    // over it keeps its state.
    if (m_hiddenSinceShown && !m_session && !event->spontaneous())
        showPage();
    m_hiddenSinceShown = false;
}

void SettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_hiddenSinceShown = true;
}
