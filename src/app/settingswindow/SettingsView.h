#pragma once

#include "commands/SettingsPage.h"
#include "exporttemplates/ExportTemplateEditorSession.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsBlurEffect;
class QScrollArea;
class InstalledApplications;
class SettingsNavigation;
struct SettingsServices;

// The content of the settings window: the page that the navigation names, in one
// scrolling column (a new page, scrolled to the top, at every switch and every time the
// window is shown again), and the Word template editor as a modal card over the page:
// the page is blurred, dimmed and takes no input while the card is up, and the
// navigation says so, so that no page can be chosen meanwhile. The editor is the Word
// template editor unless a test sets another factory. Main thread only.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    // Padding around a page, and the editor card's limits and margin.
    static constexpr int horizontalPadding = 32;
    static constexpr int verticalPadding = 20;
    static constexpr int editorMaximumWidth = 680;
    static constexpr int editorMaximumHeight = 660;
    static constexpr int editorMargin = 16;

    // Makes the editor for a session; the view shows it in its card.
    using EditorFactory = std::function<QWidget *(const ExportTemplateEditorSession &session, SettingsView &host)>;

    // Both must outlive the view.
    SettingsView(SettingsServices &services, SettingsNavigation &navigation, QWidget *parent = nullptr);
    ~SettingsView() override;

    // The page as the switch makes it, for `page`.
    QWidget *makePage(SettingsPage page, QWidget *parent);
    // The page shown now and the scroll area around it.
    QWidget *page() const { return m_page; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The editor card's size in an area of `area`: at most 680 x 660, leaving 16 on
    // every side, none where the area is smaller than 32.
    static QSize editorCardSize(const QSize &area);

    void setEditorFactory(EditorFactory factory) { m_editorFactory = std::move(factory); }
    // Shows the editor for the session over the page (the export page asks); a session
    // with another id replaces the editor, the same id keeps it. None closes it.
    void setEditorSession(const std::optional<ExportTemplateEditorSession> &session);
    const std::optional<ExportTemplateEditorSession> &editorSession() const { return m_session; }
    // The editor's way out: closes it (close button, cancel, Escape, after a save).
    void closeEditor() { setEditorSession(std::nullopt); }
    // The editor's save of `file`: a new template is created (and made default when
    // asked), made the one in use only with `activate`, so that a plain save keeps the
    // template that was in use; an edited one is stored, made default when asked, and
    // taken into the document preferences when activated or in use. False, with nothing
    // changed, for a name that is blank or taken or a write that failed, with the reason
    // in `error` for a failed write; the editor then stays open with its message. The
    // editor closes itself after a true result.
    bool saveEditedTemplate(const ExportTemplateFile &file, bool makeDefault, bool activate, QString *error = nullptr);
    // The card and the editor in it while shown, else null.
    QWidget *editorCard() const;
    QWidget *editor() const { return m_editor; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeTemplateEditor(const ExportTemplateEditorSession &session);
    void showPage();
    void placeOverlay();

    SettingsServices &m_services;
    SettingsNavigation &m_navigation;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_page;
    std::optional<ExportTemplateEditorSession> m_session;
    EditorFactory m_editorFactory;
    QWidget *m_overlay = nullptr;
    QWidget *m_card = nullptr;
    QPointer<QWidget> m_editor;
    bool m_hiddenSinceShown = false;
    // The installed applications the privacy page picks from, read once per window.
    std::unique_ptr<InstalledApplications> m_installedApplications;
};
