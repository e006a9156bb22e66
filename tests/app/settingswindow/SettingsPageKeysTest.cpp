#include "settingswindow/SettingsPageKeys.h"

#include <gtest/gtest.h>

namespace {

using P = SettingsPage;

// Which page a key asks for, from the page shown and with the keyboard on the toolbar or
// in the page.
TEST(SettingsPageKeysTest, KeysChooseTheNeighbouringFirstOrLastPage)
{
    const struct Case {
        const char *what;
        QKeyCombination key;
        P current;
        bool onToolbar;
        std::optional<P> page;
    } cases[] = {
        // Anywhere: Ctrl+Page Down / Ctrl+Tab on, Ctrl+Page Up / Ctrl+Shift+Tab back, round the ends.
        {"Ctrl+PgDn", Qt::ControlModifier | Qt::Key_PageDown, P::overview, false, P::general},
        {"Ctrl+PgDn on the last page", Qt::ControlModifier | Qt::Key_PageDown, P::about, false, P::overview},
        {"Ctrl+PgUp", Qt::ControlModifier | Qt::Key_PageUp, P::general, false, P::overview},
        {"Ctrl+PgUp on the first page", Qt::ControlModifier | Qt::Key_PageUp, P::overview, false, P::about},
        {"Ctrl+Tab", Qt::ControlModifier | Qt::Key_Tab, P::exportPage, false, P::shortcuts},
        {"Ctrl+Shift+Tab as X11 sends it", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, P::exportPage,
         false, P::appearance},
        {"Ctrl+Shift+Tab as Tab", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Tab, P::overview, false, P::about},
        {"Ctrl+PgDn on the toolbar too", Qt::ControlModifier | Qt::Key_PageDown, P::ocr, true, P::privacy},
        {"Ctrl+PgDn from the keypad", Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_PageDown, P::sync, false,
         P::about},
        // On the toolbar: the arrows to the neighbour, stopping at the ends; Home and End.
        {"Right", QKeyCombination(Qt::Key_Right), P::capture, true, P::appearance},
        {"Down", QKeyCombination(Qt::Key_Down), P::capture, true, P::appearance},
        {"Left", QKeyCombination(Qt::Key_Left), P::capture, true, P::general},
        {"Up", QKeyCombination(Qt::Key_Up), P::capture, true, P::general},
        {"Left on the first", QKeyCombination(Qt::Key_Left), P::overview, true, std::nullopt},
        {"Right on the last", QKeyCombination(Qt::Key_Right), P::about, true, std::nullopt},
        {"Home", QKeyCombination(Qt::Key_Home), P::sync, true, P::overview},
        {"End", QKeyCombination(Qt::Key_End), P::general, true, P::about},
        {"Home on the first", QKeyCombination(Qt::Key_Home), P::overview, true, std::nullopt},
        // In a page the arrows and Home belong to its controls; plain Tab moves the focus.
        {"Right in a page", QKeyCombination(Qt::Key_Right), P::capture, false, std::nullopt},
        {"Home in a page", QKeyCombination(Qt::Key_Home), P::sync, false, std::nullopt},
        {"Tab", QKeyCombination(Qt::Key_Tab), P::overview, true, std::nullopt},
        {"PgDn alone", QKeyCombination(Qt::Key_PageDown), P::overview, false, std::nullopt},
        {"Shift+Right on the toolbar", Qt::ShiftModifier | Qt::Key_Right, P::capture, true, std::nullopt},
        {"Alt+PgDn", Qt::AltModifier | Qt::Key_PageDown, P::overview, false, std::nullopt},
        {"Ctrl+Alt+PgDn", Qt::ControlModifier | Qt::AltModifier | Qt::Key_PageDown, P::overview, false, std::nullopt},
        {"Return", QKeyCombination(Qt::Key_Return), P::overview, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsPageKeys::pageFor(c.key, c.current, c.onToolbar), c.page) << c.what;
}

// Every page is reached from the first with Ctrl+Page Down alone, and back with Ctrl+Page Up.
TEST(SettingsPageKeysTest, CtrlPageDownVisitsEveryPageOnceInToolbarOrder)
{
    QList<P> visited{P::overview};
    P page = P::overview;
    for (int i = 0; i < 11; ++i) {
        page = *SettingsPageKeys::pageFor(Qt::ControlModifier | Qt::Key_PageDown, page, false);
        visited.append(page);
    }
    QList<P> expected = SettingsPages::all();
    expected.append(P::overview);
    EXPECT_EQ(visited, expected);
    for (int i = 0; i < 11; ++i)
        page = *SettingsPageKeys::pageFor(Qt::ControlModifier | Qt::Key_PageUp, page, false);
    EXPECT_EQ(page, P::overview);
}

} // namespace
