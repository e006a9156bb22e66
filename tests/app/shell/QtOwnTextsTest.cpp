/*
 * Reads the texts that Qt itself puts into context menus and file dialogs and compares them after
 * Localization::install() has chosen a language. The helpers build a fresh widget for each
 * reading, so the texts are those of the language installed at that moment.
 */
#include "settings/Localization.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt's own widgets speak the interface language too: the text fields' menus and the
// file dialogs.
class QtOwnTextsTest : public ::testing::Test {
protected:
    // The installed language holds for the whole process, so it is put back after each test, even
    // one that failed halfway.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    template <typename Edit>
    static QStringList menuTexts()
    {
        Edit edit;
        // createStandardContextMenu() leaves the menu to its caller, so the unique_ptr deletes it.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            // Separators have no text to compare. Qt may add the shortcut after a tab, so only the
            // part before it is kept: "&Undo\tCtrl+Z" becomes "&Undo".
            if (!action->isSeparator())
                texts.append(action->text().section(u'\t', 0, 0));
        }
        return texts;
    }

    struct DialogTexts {
        QString lookIn, fileName, fileType, accept, reject;
    };
    static DialogTexts saveDialogTexts()
    {
        QFileDialog dialog(nullptr, QStringLiteral("title"), QDir::tempPath());
        // The labels and buttons can be found only in Qt's own dialog; a native one has no such
        // child widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto label = [&](const char *name) {
            const QLabel *found = dialog.findChild<QLabel *>(QLatin1String(name));
            return found ? found->text() : QStringLiteral("<none>");
        };
        const QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>();
        const auto button = [&](QDialogButtonBox::ButtonRole role) {
            // Without a button box the list is empty, so the loop body never touches the null
            // pointer. The cast is needed because buttonRole() takes a non-const button.
            for (const QAbstractButton *each : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
                if (buttons->buttonRole(const_cast<QAbstractButton *>(each)) == role)
                    return each->text();
            }
            return QStringLiteral("<none>");
        };
        return {label("lookInLabel"), label("fileNameLabel"), label("fileTypeLabel"),
                button(QDialogButtonBox::AcceptRole), button(QDialogButtonBox::RejectRole)};
    }
};

TEST_F(QtOwnTextsTest, TheChineseInterfaceGetsQtsOwnTextsInChinese)
{
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QStringLiteral("撤消(&U)"));

    // One list serves both kinds of field, so they must offer the same entries in the same order.
    const QStringList edit{QStringLiteral("撤消(&U)"), QStringLiteral("重做(&R)"), QStringLiteral("剪切(&T)"),
                           QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)"), QStringLiteral("删除"),
                           QStringLiteral("全选")};
    EXPECT_EQ(menuTexts<QPlainTextEdit>(), edit);
    EXPECT_EQ(menuTexts<QLineEdit>(), edit);

    const DialogTexts dialog = saveDialogTexts();
    EXPECT_EQ(dialog.lookIn, QStringLiteral("查找范围："));
    EXPECT_EQ(dialog.fileName, QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(dialog.fileType, QStringLiteral("文件类型："));
    EXPECT_EQ(dialog.accept, QStringLiteral("保存(&S)"));
    EXPECT_EQ(dialog.reject, QStringLiteral("取消"));
}

TEST_F(QtOwnTextsTest, TheEnglishInterfaceKeepsQtsEnglishAndSwitchingBackWorks)
{
    // The Chinese texts are installed first, so this checks that switching to English really
    // removes them.
    Localization::install(Localization::sourceLanguage);
    Localization::install(QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Undo"), QStringLiteral("&Undo"));
    EXPECT_EQ(menuTexts<QPlainTextEdit>().first(), QStringLiteral("&Undo"));
    const DialogTexts dialog = saveDialogTexts();
    EXPECT_EQ(dialog.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(dialog.fileName, QStringLiteral("File &name:"));
    EXPECT_EQ(dialog.accept, QStringLiteral("&Save"));
    EXPECT_EQ(dialog.reject, QStringLiteral("Cancel"));
    // Our own English texts are there as well.
    EXPECT_EQ(Localization::text("晾衣架"), QStringLiteral("Clothesline"));

    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(menuTexts<QLineEdit>().first(), QStringLiteral("撤消(&U)"));
}

} // namespace
