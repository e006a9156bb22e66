#pragma once

#include "clips/ClipItem.h"

#include <QWidget>

#include <functional>
#include <optional>

class ClipboardStore;
class ClipboardWriter;
class CommandRouter;
class FavoriteStarButton;
class MoveToGroupMenu;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The top of the clip detail pane: the clip's title and where and when it was copied,
// the controls of the clip itself (group, favourite, pin, delete), and the action bar.
// Every text action works on what the pane says is the edited clip (editedItem), so
// what the user typed in the source is what gets copied or exported, saved or not.
// Actions of components that come later (exports, splitter, notes, image styles) go
// through the command router and stay disabled until it has their component.
// Main thread only.
class ClipDetailHeader final : public QWidget {
    Q_OBJECT
public:
    ClipDetailHeader(ClipboardStore &store, CommandRouter &router, QWidget *parent = nullptr);

    // The clip the pane shows, and the edited form of it the text actions use.
    void setItem(const ClipItem &item);
    std::function<ClipItem()> editedItem;
    // Whether the edited source has no characters at all (blanks are not empty).
    void setSourceEmpty(bool empty);
    // The cleaned links the clean-URL button would write for the edited text; none
    // hides the button.
    void setCleanOffer(const std::optional<QString> &cleaned);
    // Re-reads what the buttons depend on outside the clip: the conversion running, the
    // components present, the recognition running.
    void refresh();

    QLabel *titleLabel() const { return m_title; }
    QMenu *moreExportMenu() const { return m_more; }
    // The control named `name` ("copyWordButton", "pinButton", ...), for tests and the
    // window's probe.
    QWidget *control(const QString &name) const;

    // "<source> · <date and time>" in the user's locale.
    static QString metadata(const ClipItem &item);

private:
    QPushButton *textButton(const char *title, const char *objectName, const char *symbol = nullptr);
    void buildMoreMenu();
    void copyTable();
    ClipItem edited() const;

    ClipboardStore &m_store;
    CommandRouter &m_router;
    ClipboardWriter &m_clipboard;
    ClipItem m_item;
    bool m_sourceEmpty = false;
    std::optional<QString> m_cleanOffer;

    QLabel *m_title = nullptr;
    QLabel *m_metadata = nullptr;
    QToolButton *m_moveButton = nullptr;
    MoveToGroupMenu *m_moveMenu = nullptr;
    FavoriteStarButton *m_star = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_delete = nullptr;

    QWidget *m_textBar = nullptr;
    QPushButton *m_copyWord = nullptr;
    QPushButton *m_copyPlain = nullptr;
    QPushButton *m_cleanURL = nullptr;
    QPushButton *m_exportWord = nullptr;
    QPushButton *m_exportPDF = nullptr;
    QPushButton *m_exportExcel = nullptr;
    QToolButton *m_moreButton = nullptr;
    QMenu *m_more = nullptr;
    QPushButton *m_split = nullptr;
    QPushButton *m_copyTable = nullptr;

    QWidget *m_contentBar = nullptr;
    QPushButton *m_imageTable = nullptr;
    QPushButton *m_copyContent = nullptr;
};
