// Escape and Ctrl+W close a window as its close button does, and only when nothing in
// the window used the key first.
#include "PlatformTestSupport.h"
#include "desktop/WindowCloseKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a field and a pop-up; it may refuse to close, as a window with unsaved
// edits does while it asks.
class CloseKeysWindow : public QWidget {
public:
    explicit CloseKeysWindow(WindowCloseKeys::Keys keys)
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        picker = new QComboBox(this);
        picker->addItems({QStringLiteral("one"), QStringLiteral("two")});
        layout->addWidget(field);
        layout->addWidget(picker);
        WindowCloseKeys::install(this, keys);
        show();
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
    int asked = 0;
    bool refuse = false;
    QLineEdit *field;
    QComboBox *picker;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        if (refuse)
            event->ignore();
    }
};

} // namespace

TEST(WindowCloseKeysTest, EscapeAndCtrlWCloseAsTheCloseButtonDoes)
{
    const struct {
        const char *what;
        WindowCloseKeys::Keys keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool refuse;
        bool closes;
    } cases[] = {
        {"Escape in a field", WindowCloseKeys::ctrlWAndEscape, Qt::Key_Escape, Qt::NoModifier, false, true},
        {"Ctrl+W", WindowCloseKeys::ctrlWAndEscape, Qt::Key_W, Qt::ControlModifier, false, true},
        {"Ctrl+W where Escape is the window's own", WindowCloseKeys::ctrlW, Qt::Key_W, Qt::ControlModifier, false, true},
        {"Escape where it is the window's own", WindowCloseKeys::ctrlW, Qt::Key_Escape, Qt::NoModifier, false, false},
        {"Shift+Escape", WindowCloseKeys::ctrlWAndEscape, Qt::Key_Escape, Qt::ShiftModifier, false, false},
        // A window that asks first stays while it asks: the key went through close().
        {"Escape in a window that asks", WindowCloseKeys::ctrlWAndEscape, Qt::Key_Escape, Qt::NoModifier, true, false},
        {"Ctrl+W in a window that asks", WindowCloseKeys::ctrlWAndEscape, Qt::Key_W, Qt::ControlModifier, true, false},
    };
    for (const auto &c : cases) {
        CloseKeysWindow window(c.keys);
        window.refuse = c.refuse;
        window.field->setFocus();
        QTest::keyClick(window.field, c.key, c.modifiers);
        EXPECT_EQ(!window.isVisible(), c.closes) << c.what;
        EXPECT_EQ(window.asked, c.closes || c.refuse ? 1 : 0) << c.what;
    }
}

TEST(WindowCloseKeysTest, EscapeInAnOpenListClosesOnlyTheList)
{
    CloseKeysWindow window(WindowCloseKeys::ctrlWAndEscape);
    window.picker->setFocus();
    window.picker->showPopup();
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.asked, 0);
    // The next Escape is the window's.
    QTest::keyClick(window.picker, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}
