/*
 * Collects what the settings window shows into one JSON object and hands m_file a callback that
 * builds it. attachIfAsked() makes a probe only when a state path was asked for and there is a
 * controller, and the controller then owns it. state() keeps nothing between calls: it reads the
 * window, its page, the open editor and any dialog or pop-up afresh through the controller and Qt.
 * Keys such as "focus", "controls" and "editor" are written even when there is nothing to tell, as
 * empty objects, whereas "overview" and "templates" appear only while their page is open.
 */
#include "shell/SettingsWindowProbe.h"

#include "aisettings/AISettingsPage.h"
#include "aisettings/PromptTemplateListModel.h"
#include "aisettings/PromptTemplateRowDelegate.h"
#include "aisettings/PromptTemplatesSection.h"
#include "desktop/UiStateFile.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "settingswindow/OverviewSettingsPage.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QSlider>
#include <QToolBar>

namespace {

// A null widget gives an empty object, so callers can pass on a lookup that found nothing.
QJsonObject rectOf(const QWidget *widget)
{
    return widget ? UiStateFile::rect(widget, widget->rect()) : QJsonObject();
}

QJsonObject control(const QWidget *widget)
{
    return UiStateFile::control(widget);
}

// The visible part of a scrolling page or form, with its scroll bar where one is
// shown: a test turns the wheel over the bar, where it meets no control, whatever
// pop-ups and lists the part's middle holds.
QJsonObject viewportOf(const QAbstractScrollArea *scroll, QJsonObject area)
{
    // A null scroll area is accepted and leaves the area as it came. The "scrollBar" key is
    // present only while the bar is visible, so its absence means that there is no bar to turn the
    // wheel over.
    const QScrollBar *bar = scroll ? scroll->verticalScrollBar() : nullptr;
    if (bar && bar->isVisible())
        area.insert(QLatin1String("scrollBar"), rectOf(bar));
    return area;
}

} // namespace

QString SettingsWindowProbe::pathFor(const QString &uiState)
{
    return UiStateFile::pathBeside(uiState, QStringLiteral("settings-"));
}

void SettingsWindowProbe::attachIfAsked(SettingsWindowController *controller)
{
    const QString uiState = UiStateFile::askedPath();
    // Nobody keeps the pointer: the constructor makes the controller the parent, which deletes the
    // probe with itself.
    if (!uiState.isEmpty() && controller)
        new SettingsWindowProbe(controller, pathFor(uiState));
}

SettingsWindowProbe::SettingsWindowProbe(SettingsWindowController *controller, const QString &path)
    : QObject(controller)
    , m_controller(controller)
    , m_file(path)
{
    // This runs in the body, after m_controller is set, because the callback calls state(), which
    // dereferences it.
    m_file.keepWriting(this, [this] { return state(); });
}

QJsonObject SettingsWindowProbe::state() const
{
    // Without a window the whole state is an empty object, with not even "pid" in it, so a reader
    // has to allow for every key being absent.
    QMainWindow *window = m_controller->window();
    if (!window)
        return {};
    QJsonObject state;
    state.insert(QLatin1String("pid"), QApplication::applicationPid());
    QJsonObject frame = rectOf(window);
    frame.insert(QLatin1String("visible"), UiStateFile::isOnScreen(window));
    frame.insert(QLatin1String("active"), window->isActiveWindow());
    frame.insert(QLatin1String("title"), window->windowTitle());
    // winId() creates the native window if there is none yet. The number is written as decimal
    // text, which no JSON reader can round as a floating-point value.
    frame.insert(QLatin1String("window"), QString::number(window->winId()));
    state.insert(QLatin1String("window"), frame);
    QJsonObject content = viewportOf(m_controller->view()->scrollArea(), rectOf(m_controller->view()));
    state.insert(QLatin1String("content"), content);
    const SettingsNavigation &navigation = m_controller->navigation();
    state.insert(QLatin1String("page"), SettingsPages::rawValue(navigation.page()));
    state.insert(QLatin1String("modal"), navigation.isModalPresented());

    QJsonObject toolbar;
    for (SettingsPage page : SettingsPages::all()) {
        QAction *action = m_controller->action(page);
        QJsonObject item = control(m_controller->toolbar()->widgetForAction(action));
        // insert() replaces a value already stored under the same key, so "checked" and "enabled"
        // are the action's own, whatever control() may have put there.
        item.insert(QLatin1String("checked"), action->isChecked());
        item.insert(QLatin1String("enabled"), action->isEnabled());
        toolbar.insert(SettingsPages::rawValue(page), item);
    }
    state.insert(QLatin1String("toolbar"), toolbar);

    // The control that has the keyboard, where it is and what it is called.
    QJsonObject focus;
    // focusWidget() covers the whole application, so a widget in another window, a separate dialog
    // for instance, is left out here and "focus" stays empty.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == window) {
        focus = rectOf(focused);
        focus.insert(QLatin1String("name"), focused->objectName());
        focus.insert(QLatin1String("class"), QString::fromLatin1(focused->metaObject()->className()));
        focus.insert(QLatin1String("accessibleName"), focused->accessibleName());
    }
    state.insert(QLatin1String("focus"), focus);

    // The page's named controls.
    QJsonObject controls;
    // The page's class decides what is added: each cast below gives null on other pages, which
    // then contribute their named controls alone.
    if (QWidget *page = m_controller->view()->page()) {
        controls = UiStateFile::namedControls(page);
        if (auto *overview = qobject_cast<OverviewSettingsPage *>(page)) {
            QJsonObject figures;
            for (const char *name : {"total", "pinned", "favorites", "synced", "storage", "ordinary"})
                figures.insert(QLatin1String(name), overview->tileValue(QLatin1String(name)));
            QJsonObject types;
            // Counts are keyed by the type's raw value and cover every type in allCases(), so a
            // type is listed whatever its count.
            for (CaptureType type : CaptureType::allCases())
                types.insert(type.rawValue(), overview->typeCount(type));
            figures.insert(QLatin1String("types"), types);
            figures.insert(QLatin1String("status"), overview->statusText());
            figures.insert(QLatin1String("captured"), overview->typesText());
            figures.insert(QLatin1String("error"), overview->persistenceErrorText());
            state.insert(QLatin1String("overview"), figures);
        }
        if (auto *ai = qobject_cast<AISettingsPage *>(page)) {
            // The prompt templates, each with the places of its switch and buttons.
            QJsonArray templates;
            QListView *list = ai->templates()->list();
            // All rows of the model are listed, including those scrolled out of sight; a test has
            // to compare "rect" with the visible area before it clicks.
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                // visualRect() answers in the viewport's coordinates, which is why the rects below
                // are converted from list->viewport() and not from the list. The switch and the
                // buttons are not looked up as widgets: partRect() derives their places from this
                // row rect, so they move with the row.
                const QRect rect = list->visualRect(index);
                using Part = PromptTemplateRowDelegate::Part;
                templates.append(QJsonObject{
                    {QLatin1String("id"), index.data(PromptTemplateListModel::IdRole).toString()},
                    {QLatin1String("title"), index.data(Qt::DisplayRole).toString()},
                    {QLatin1String("prompt"), index.data(PromptTemplateListModel::PromptRole).toString()},
                    {QLatin1String("enabled"), index.data(PromptTemplateListModel::EnabledRole).toBool()},
                    {QLatin1String("rect"), UiStateFile::rect(list->viewport(), rect)},
                    {QLatin1String("toggle"), UiStateFile::rect(list->viewport(), PromptTemplateRowDelegate::partRect(rect, Part::toggle))},
                    {QLatin1String("edit"), UiStateFile::rect(list->viewport(), PromptTemplateRowDelegate::partRect(rect, Part::edit))},
                    {QLatin1String("remove"), UiStateFile::rect(list->viewport(), PromptTemplateRowDelegate::partRect(rect, Part::remove))},
                });
            }
            state.insert(QLatin1String("templates"), templates);
        }
    }
    state.insert(QLatin1String("controls"), controls);

    // The Word template editor on the card, with the part of its form in sight.
    QJsonObject editor;
    // An editor that exists but is hidden counts as closed and leaves "editor" empty.
    if (QWidget *open = m_controller->view()->editor(); open && open->isVisible()) {
        editor.insert(QLatin1String("controls"), UiStateFile::namedControls(open));
        // The viewport's rect is taken, not the scroll area's, so that frame and scroll bars are
        // not counted as part of the form. An editor without a child named "editorScroll" gets no
        // "viewport" key.
        if (auto *scroll = open->findChild<QScrollArea *>(QStringLiteral("editorScroll")))
            editor.insert(QLatin1String("viewport"), viewportOf(scroll, rectOf(scroll->viewport())));
        // Only this kind of editor reports "error" and "reading"; for another one the keys are
        // absent, which differs from an empty error.
        if (auto *form = qobject_cast<ExportTemplateEditor *>(open)) {
            editor.insert(QLatin1String("error"), form->errorMessage());
            editor.insert(QLatin1String("reading"), form->isReading());
        }
    }
    state.insert(QLatin1String("editor"), editor);

    // A dialog over the window: the image style editor, or the colour or file dialog.
    QDialog *box = UiStateFile::openDialog();
    // Called with a null box as well, so the "dialog" key is written whether or not a dialog is
    // open.
    QJsonObject dialog = UiStateFile::dialog(box);
    if (box) {
        if (auto *scroll = box->findChild<QScrollArea *>(QStringLiteral("editorScroll")))
            dialog.insert(QLatin1String("viewport"), viewportOf(scroll, rectOf(scroll->viewport())));
        // Other dialogs get no "error" key from here.
        if (auto *styles = qobject_cast<ImageStyleEditor *>(box))
            dialog.insert(QLatin1String("error"), styles->errorMessage());
    }
    state.insert(QLatin1String("dialog"), dialog);
    // An open pop-up menu (a template's actions, the agent tools to connect).
    state.insert(QLatin1String("menus"), UiStateFile::openMenus());
    state.insert(QLatin1String("shown"), UiStateFile::shownWindows());
    // Any open pop-up (a picker's list too): its class, or empty.
    QWidget *popup = QApplication::activePopupWidget();
    // Qt may still name a pop-up as active when it is not on the screen, so both conditions must
    // hold before its class is written.
    state.insert(QLatin1String("popup"), popup && UiStateFile::isOnScreen(popup)
                                             ? QString::fromLatin1(popup->metaObject()->className())
                                             : QString());

    // An open alert (the relaunch question, the deletion's confirmation).
    state.insert(QLatin1String("alert"), UiStateFile::openAlert());
    return state;
}
