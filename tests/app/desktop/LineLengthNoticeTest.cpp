// Line fields under the program's notice, on the display's real clipboard.
#include "PlatformTestSupport.h"

#include "desktop/LineLengthNotice.h"

#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The notice is installed once for the whole run, as the program does.
void installOnce()
{
    static const bool installed = [] {
        LineLengthNotice::install();
        return true;
    }();
    (void)installed;
}

} // namespace

// What a field cannot take is said under it, not cut without a word: a 2 MB line pasted
// into a field of Qt's limit, keys typed at a field's own limit. A paste that fits and a
// validator's refusal say nothing of length.
TEST(LineLengthNotice, AFieldSaysWhenTextDidNotGoIn)
{
    installOnce();
    const struct Case {
        const char *what;
        int limit; // 0: Qt's own
        bool validated;
        QString pasted, typed;
        qsizetype kept;
        bool told;
    } cases[] = {
        {"2 MB of one line pasted", 0, false, QString(2 * 1024 * 1024, u'a'), QString(), 32767, true},
        {"2 MB of Chinese pasted, then typed at the end", 0, false, QString(700000, u'中'), QStringLiteral("x"), 32767,
         true},
        {"typed past the field's own limit", 16, false, QString(), QStringLiteral("#11223344556677889"), 16, true},
        {"a paste that fits", 0, false, QStringLiteral("短文本"), QStringLiteral("x"), 4, false},
        {"a letter refused by a number field", 0, true, QString(), QStringLiteral("8a"), 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QToolTip::hideText();
        runEventLoopFor(50);
        QLineEdit field;
        if (c.limit)
            field.setMaxLength(c.limit);
        QIntValidator validator(0, 65535);
        if (c.validated)
            field.setValidator(&validator);
        field.resize(300, 30);
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        if (!c.pasted.isEmpty()) {
            QApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClicks(&field, c.typed);
        runEventLoopFor(50);
        EXPECT_EQ(field.text().size(), c.kept);
        const int limit = c.limit ? c.limit : 32767;
        if (c.told) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), LineLengthNotice::message(limit));
            EXPECT_EQ(QToolTip::text(), QStringLiteral("文字过长：这里最多可输入 %1 个字符，超出的部分未能输入。").arg(limit));
        } else {
            EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().startsWith(QStringLiteral("文字过长")));
        }
    }
}
