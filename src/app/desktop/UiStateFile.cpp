/*
 * Takes JSON snapshots of the program's widgets and puts them in a file that another process can
 * poll. A timer started by keepWriting() calls write(), which settles pending layouts, asks the
 * caller's function for the state and replaces the file unless the same state went out a moment
 * ago. The static functions are building blocks for that state: control() describes one widget,
 * namedControls() a tree of them, and the menu, alert and dialog functions search what Qt lists as
 * open.
 */
#include "desktop/UiStateFile.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <QWindow>

namespace {

// Counted in UTF-16 units, as QString counts: a text of 70000 gives 65536 of them under "text" and
// 70000 under "length".
constexpr qsizetype maximumWrittenText = 65536;

// Milliseconds, checked only when the timer fires: with turns 100 ms apart an unchanged state is
// skipped at 100 and 200 ms and written again at about 300.
constexpr int heartbeat = 250;
constexpr int interval = 100;
constexpr int layoutRounds = 4;
} // namespace

// With no receiver named, the layout requests of all objects in this thread are delivered, while
// other posted events stay queued. The fixed number of rounds keeps a layout that asks again each
// time from holding the thread.
void UiStateFile::finishLayouts()
{
    // Laying out can ask for more of it (a title that wraps to its new width changes
    // its height), a round later each time.
    for (int round = 0; round < layoutRounds; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void UiStateFile::write(const std::function<QJsonObject()> &read)
{
    finishLayouts();
    QJsonObject state = read();
    // Compared before the time is added; with it, hardly two states would be equal.
    const QByteArray json = QJsonDocument(state).toJson(QJsonDocument::Compact);
    if (json == m_last && m_lastWrite.isValid() && m_lastWrite.elapsed() < heartbeat)
        return;
    // For the test harness, which weighs it against its own clock: never moved by the
    // test switch of the program's clock.
    state.insert(QLatin1String("written"), QDateTime::currentMSecsSinceEpoch());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old
    // state or the new one, never half of one.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(state).toJson(QJsonDocument::Compact));
    // Remembered only once the file is in place: after a failed open or commit a changed state
    // still differs from m_last, and the next turn tries again.
    if (file.commit()) {
        m_last = json;
        m_lastWrite.start();
    }
}

QString UiStateFile::askedPath()
{
    return qEnvironmentVariable(variable);
}

void UiStateFile::keepWriting(QObject *owner, std::function<QJsonObject()> read)
{
    // The timer is the owner's child and stops with it. Its slot holds `this`, so this object has
    // to live as long as the timer does. The first write comes one interval after the call, and a
    // second call would add a second timer.
    auto *timer = new QTimer(owner);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, owner, [this, read = std::move(read)] { write(read); });
    timer->start();
}

QString UiStateFile::pathBeside(const QString &path, const QString &prefix)
{
    // "/tmp/ui.json" with the prefix "menu-" gives "/tmp/menu-ui.json".
    const QFileInfo info(path);
    return info.dir().filePath(prefix + info.fileName());
}

QJsonObject UiStateFile::rect(const QWidget *widget, const QRect &local)
{
    if (!widget || local.isEmpty())
        return {};
    return rect(QRect(widget->mapToGlobal(local.topLeft()), local.size()));
}

QJsonObject UiStateFile::rect(const QRect &global)
{
    // An empty rectangle gives an object without the four keys, not one with zeros, so a reader
    // can tell "no place" from a place at the origin.
    if (global.isEmpty())
        return {};
    return {{QLatin1String("x"), global.x()}, {QLatin1String("y"), global.y()},
            {QLatin1String("w"), global.width()}, {QLatin1String("h"), global.height()}};
}

QJsonObject UiStateFile::control(const QWidget *widget)
{
    if (!widget)
        return {};
    // A widget of no size still gets the entries below; only its place is missing.
    QJsonObject entry = rect(widget, widget->rect());
    // Visible to the user: shown, and its window on the screen.
    entry.insert(QLatin1String("visible"), widget->isVisible() && isOnScreen(widget->window()));
    entry.insert(QLatin1String("enabled"), widget->isEnabled());
    // The first class that matches decides which keys are added. A widget of none of these classes
    // keeps its place, its flags and the properties read after the chain.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        entry.insert(QLatin1String("text"), button->text());
        entry.insert(QLatin1String("checked"), button->isChecked());
        entry.insert(QLatin1String("toolTip"), button->toolTip());
    } else if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        entry.insert(QLatin1String("text"), label->text());
    } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        // A masked field holds a secret (a key): the file says how long it is, never
        // what it is.
        if (field->echoMode() == QLineEdit::Normal)
            entry.insert(QLatin1String("text"), field->text());
        else
            entry.insert(QLatin1String("length"), int(field->text().size()));
        entry.insert(QLatin1String("focus"), field->hasFocus());
    } else if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
        entry.insert(QLatin1String("text"), box->currentText());
        entry.insert(QLatin1String("index"), box->currentIndex());
        QJsonArray items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        entry.insert(QLatin1String("items"), items);
    } else if (const auto *slider = qobject_cast<const QSlider *>(widget)) {
        entry.insert(QLatin1String("value"), slider->value());
        entry.insert(QLatin1String("maximum"), slider->maximum());
    } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
        entry.insert(QLatin1String("text"), spin->text());
        entry.insert(QLatin1String("stepper"), true);
        entry.insert(QLatin1String("focus"), spin->hasFocus());
    } else if (const auto *editor = qobject_cast<const QPlainTextEdit *>(widget)) {
        // A text of megabytes, written ten times a second, would be the test's own freeze:
        // its start and its length say enough.
        // An editor that holds long lines in pieces gives its text as a property.
        const QVariant whole = editor->property("text");
        const QString text = whole.isValid() ? whole.toString() : editor->toPlainText();
        entry.insert(QLatin1String("text"), text.left(maximumWrittenText));
        entry.insert(QLatin1String("length"), int(text.size()));
        entry.insert(QLatin1String("focus"), editor->hasFocus());
    }
    // What a view says of its state beyond its text (a status dot, an error line).
    for (const char *name : {"status", "isError"}) {
        // Invalid when the widget has neither a declared nor a dynamic property of this name; the
        // key is then left out.
        const QVariant value = widget->property(name);
        if (value.isValid())
            entry.insert(QLatin1String(name), QJsonValue::fromVariant(value));
    }
    if (!widget->toolTip().isEmpty() && !entry.contains(QLatin1String("toolTip")))
        entry.insert(QLatin1String("toolTip"), widget->toolTip());
    return entry;
}

QJsonObject UiStateFile::namedControls(const QWidget *root)
{
    QJsonObject controls;
    if (!root)
        return controls;
    // Searches all levels below `root`, but not `root` itself. Names should be unique there: of
    // two widgets with the same name, the later one found replaces the earlier in the result.
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            controls.insert(widget->objectName(), control(widget));
    }
    return controls;
}

QJsonArray UiStateFile::menuEntries(const QMenu *menu)
{
    QJsonArray entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QJsonObject entry = rect(menu, menu->actionGeometry(action));
        // Unless an icon text was set, Qt derives it from the action's text without the mnemonic
        // mark: "&Save" gives "Save".
        entry.insert(QLatin1String("text"), action->iconText());
        entry.insert(QLatin1String("enabled"), action->isEnabled());
        entry.insert(QLatin1String("submenu"), action->menu() != nullptr);
        entries.append(entry);
    }
    return entries;
}

bool UiStateFile::isOnScreen(const QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    // A widget has no window handle before its native window is made, and a child widget usually
    // has none of its own, so callers pass the top-level window.
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

QJsonArray UiStateFile::openMenus()
{
    QJsonArray menus;
    // Starts at the innermost open menu and climbs through the parents; prepending puts the
    // outermost first. A pop-up that is no menu, such as a combo box's list, or one not yet
    // exposed ends the walk.
    for (QWidget *popup = QApplication::activePopupWidget(); popup;) {
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu || !isOnScreen(menu))
            break;
        menus.prepend(QJsonObject{{QLatin1String("name"), menu->objectName()},
                                  {QLatin1String("title"), menu->title()},
                                  {QLatin1String("entries"), menuEntries(menu)}});
        QWidget *parent = menu->parentWidget();
        // A menu's parent may also be a menu bar, a button or a window; the climb goes on only
        // through visible menus.
        popup = parent && qobject_cast<QMenu *>(parent) && parent->isVisible() ? parent : nullptr;
    }
    return menus;
}

QJsonObject UiStateFile::openAlert()
{
    QJsonObject alert;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(top);
        if (!box || !isOnScreen(box))
            continue;
        // With several boxes up, each overwrites the keys of the one before, so the last in Qt's
        // list is described.
        alert.insert(QLatin1String("name"), box->objectName());
        alert.insert(QLatin1String("text"), box->text());
        alert.insert(QLatin1String("informative"), box->informativeText());
        QJsonArray buttons;
        for (QAbstractButton *button : box->buttons())
            buttons.append(control(button));
        alert.insert(QLatin1String("buttons"), buttons);
    }
    return alert;
}

QDialog *UiStateFile::openDialog()
{
    QDialog *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QDialog *>(top);
        // A QMessageBox is a QDialog too; those are left to openAlert().
        if (box && isOnScreen(box) && !qobject_cast<QMessageBox *>(box))
            found = box;
    }
    return found;
}

QJsonArray UiStateFile::shownWindows()
{
    QStringList titles;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (type == Qt::Window || type == Qt::Dialog) && !top->windowTitle().isEmpty())
            titles.append(top->windowTitle());
    }
    // Qt promises no order for its top-level widgets. Sorted, the same windows give the same JSON,
    // and write() sees no change where there is none.
    titles.sort();
    return QJsonArray::fromStringList(titles);
}

QJsonObject UiStateFile::dialog(const QDialog *dialog)
{
    if (!dialog)
        return {};
    // winId() creates the native window if there is none yet. The number goes out as text because
    // a JSON number is read as a double, which can't hold every 64-bit value exactly.
    return {{QLatin1String("name"), dialog->objectName()},
            {QLatin1String("title"), dialog->windowTitle()},
            {QLatin1String("window"), QString::number(dialog->winId())},
            {QLatin1String("controls"), namedControls(dialog)}};
}
