/*
 * Turns a key press into a target page by stepping through the order of SettingsPages::all(). Ctrl
 * combinations are matched first and wrap; plain keys count only on the toolbar and stop at the
 * ends.
 */
#include "settingswindow/SettingsPageKeys.h"

namespace {

std::optional<SettingsPage> moved(SettingsPage current, int by, bool wrap)
{
    const QList<SettingsPage> pages = SettingsPages::all();
    const qsizetype count = pages.size();
    qsizetype index = pages.indexOf(current) + by;
    // A negative index keeps its sign under %, hence the added count: with 11 pages, one step back
    // from index 0 gives -1, then 10, the last page.
    if (wrap)
        index = ((index % count) + count) % count;
    // The range is tested before pages[index] is read; the last test drops a move that ends where
    // it began, such as Home on the first page.
    if (index < 0 || index >= count || pages[index] == current)
        return std::nullopt;
    return pages[index];
}

} // namespace

QList<QKeyCombination> SettingsPageKeys::windowKeys()
{
    return {Qt::ControlModifier | Qt::Key_PageDown, Qt::ControlModifier | Qt::Key_PageUp,
            Qt::ControlModifier | Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab,
            Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Tab};
}

std::optional<SettingsPage> SettingsPageKeys::pageFor(QKeyCombination key, SettingsPage current, bool onToolbar)
{
    // The keypad's modifier says nothing about the key.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key code = key.key();
    if (modifiers == Qt::ControlModifier) {
        if (code == Qt::Key_PageDown || code == Qt::Key_Tab)
            return moved(current, 1, true);
        if (code == Qt::Key_PageUp)
            return moved(current, -1, true);
    }
    // Shift+Tab comes as Backtab, with or without Shift reported.
    if ((modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && (code == Qt::Key_Tab || code == Qt::Key_Backtab))
        || (modifiers == Qt::ControlModifier && code == Qt::Key_Backtab))
        return moved(current, -1, true);
    if (!onToolbar || modifiers != Qt::NoModifier)
        return std::nullopt;
    switch (code) {
    case Qt::Key_Left:
    case Qt::Key_Up: return moved(current, -1, false);
    case Qt::Key_Right:
    case Qt::Key_Down: return moved(current, 1, false);
    // Home and End are steps too: from index 3 of 11, Home moves by -3 and End by 11 - 1 - 3 = 7.
    case Qt::Key_Home: return moved(current, -int(SettingsPages::all().indexOf(current)), false);
    case Qt::Key_End:
        return moved(current, int(SettingsPages::all().size() - 1 - SettingsPages::all().indexOf(current)), false);
    default: return std::nullopt;
    }
}
