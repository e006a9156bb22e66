/*
 * Builds settings rows, menu actions and a theme picker in code, then checks the sizes, texts and
 * signals that come out. The layout tests take one path: content goes into a PreferenceRow, the
 * row into a column on a page of set size, and after show() the positions and widths are compared
 * with labelWidth and spacing. Where a size may settle late, posted events are processed before
 * measuring. The installed language outlives a test, so the test that changes it puts it back.
 */
#include "views/MenuAction.h"
#include "appearance/VastelBrandStyle.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/ThemePicker.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SharedPiecesTest, PreferenceRowsLineUpTheirControlsWhateverTheLabel)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    QList<QLineEdit *> controls;
    // One label is a single character and the other is long enough to wrap; if the label column
    // took its width from the text, the two edits would start at different places.
    for (const char *label : {"短", "一个很长很长很长的标签，会换行"}) {
        auto *row = new PreferenceRow(QString::fromUtf8(label));
        auto *edit = new QLineEdit;
        row->addContent(edit);
        row->addContent(new PreferenceNote(QStringLiteral("说明")));
        layout->addWidget(row);
        controls << edit;
    }
    page.resize(600, 300);
    page.show();
    for (QLineEdit *edit : controls)
        EXPECT_EQ(edit->mapTo(edit->parentWidget(), QPoint(0, 0)).x(),
                  PreferenceRow::labelWidth + PreferenceRow::spacing);
}

TEST(SharedPiecesTest, ALongNoteWrapsAndIsNeverCut)
{
    const QString longText = QStringLiteral("存储占用为已保存的历史文件大小，保存完成后更新。").repeated(6);
    const QString pathText =
        QStringLiteral("历史记录以 JSON 文件保存在这台电脑上（/tmp/a/b/c/data/Vastel/history.json），只有当前用户可以读写，但没有加密。");
    const struct {
        const char *name;
        QString text;
        bool setLater; // made empty, its text set once shown (a status line)
        int pageWidth;
    } cases[] = {
        {"a long note", longText, false, 400},
        {"a long note set later", longText, true, 400},
        // Shorter than the width QLabel first asks for once it holds text.
        {"a two-line note set later", pathText, true, 660},
    };
    for (const auto &c : cases) {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *row = new PreferenceRow(QStringLiteral("存储"));
        auto *note = new PreferenceNote(c.setLater ? QString() : c.text);
        row->addContent(note);
        layout->addWidget(row);
        // The stretch takes the page's spare height. Without it the row could be pulled taller
        // than it asks for, and the height checks could pass for a note whose own size is wrong.
        layout->addStretch(1);
        page.resize(c.pageWidth, 600);
        page.show();
        QCoreApplication::processEvents();
        if (c.setLater) {
            note->setText(c.text);
            for (int turn = 0; turn < 5; ++turn) // the row, then the page, lay out again
                QCoreApplication::processEvents();
        }
        // It takes the whole content column and all the lines it needs there.
        EXPECT_EQ(note->width(), row->width() - PreferenceRow::labelWidth - PreferenceRow::spacing) << c.name;
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << c.name;
        // More than one line of text high: this shows that the case really wraps, which the check
        // before it can't tell by itself.
        EXPECT_GT(note->height(), note->fontMetrics().height()) << c.name;
    }
}

TEST(SharedPiecesTest, ALongNoteInsideAGroupOfControlsWrapsOverTheWholeColumn)
{
    // A row's content may be a group (a button over its note): the note still gets
    // the whole column, not the group's preferred width.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *row = new PreferenceRow(QStringLiteral("Obsidian"));
    auto *group = new QWidget;
    auto *groupLayout = new QVBoxLayout(group);
    // With margins on the group the note would be narrower than the content column, and the width
    // compared below would not match even for a correct row.
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(new QPushButton(QStringLiteral("选择 Vault…")), 0, Qt::AlignLeading);
    auto *note = new PreferenceNote(QStringLiteral("把剪贴板文本直接保存为 Vault 里的 Markdown 笔记，Obsidian 会自动收录。").repeated(3));
    groupLayout->addWidget(note);
    row->addContent(group);
    layout->addWidget(row);
    layout->addStretch(1);
    page.resize(596, 600);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(note->width(), row->width() - PreferenceRow::labelWidth - PreferenceRow::spacing);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
}

TEST(SharedPiecesTest, MenuActionsShowTheirTitleVerbatimAndRunTheirAction)
{
    QMenu menu;
    int runs = 0;
    // The MenuAction is a temporary and gone after this statement, so addTo has to leave the
    // handler with the QAction for the trigger below to reach it.
    QAction *copy = MenuAction{QStringLiteral("复制 & 粘贴"), QStringLiteral("doc.on.doc"), std::nullopt,
                               [&] { ++runs; }}
                        .addTo(&menu);
    QAction *remove = MenuAction{QStringLiteral("删除记录"), QStringLiteral("trash"), MenuAction::Role::destructive,
                                 [&] { runs += 10; }}
                          .addTo(&menu);
    // Qt reads a single & in an action's text as the mark of a shortcut letter, so the title
    // appears as written only with the & doubled.
    EXPECT_EQ(copy->text(), QStringLiteral("复制 && 粘贴")); // shows as "复制 & 粘贴"
    EXPECT_FALSE(copy->property("buttonRole").isValid());
    EXPECT_EQ(remove->property("buttonRole").toString(), QStringLiteral("destructive"));
    copy->trigger();
    remove->trigger();
    // The handlers add 1 and 10, so 11 stands for one run of each; a second run of either would
    // give 12 or 21.
    EXPECT_EQ(runs, 11);

    QWidget parent;
    QPushButton *button = MenuAction{QStringLiteral("取消"), QString(), MenuAction::Role::cancel, [&] { ++runs; }}
                              .makeButton(&parent);
    button->click();
    EXPECT_EQ(runs, 12);
}

TEST(SharedPiecesTest, ThemePickerShowsTheSelectionAndReportsEveryClick)
{
    ThemePicker picker(AppTheme::dark);
    QList<AppTheme> chosen;
    QObject::connect(&picker, &ThemePicker::chosen, &picker, [&](AppTheme theme) { chosen << theme; });
    EXPECT_TRUE(picker.button(AppTheme::dark)->isChecked());
    EXPECT_FALSE(picker.button(AppTheme::light)->isChecked());
    // The selection is also given as text for screen readers. These are source-language strings,
    // so they match only while that language is installed.
    EXPECT_EQ(picker.button(AppTheme::dark)->accessibleDescription(), QStringLiteral("已选择"));
    EXPECT_EQ(picker.button(AppTheme::system)->accessibleDescription(), QStringLiteral("未选择"));
    EXPECT_EQ(picker.button(AppTheme::light)->toolTip(), QStringLiteral("使用浅色外观"));

    picker.button(AppTheme::dark)->click(); // the selected one: reported, still selected
    EXPECT_TRUE(picker.button(AppTheme::dark)->isChecked());
    picker.button(AppTheme::light)->click();
    EXPECT_EQ(chosen, (QList<AppTheme>{AppTheme::dark, AppTheme::light}));
    EXPECT_EQ(picker.selection(), AppTheme::light);
    EXPECT_FALSE(picker.button(AppTheme::dark)->isChecked());
}

TEST(SharedPiecesTest, BrandColours)
{
    EXPECT_EQ(VastelBrandStyle::blue(), QColor::fromRgbF(0.04f, 0.48f, 0.96f));
    const QLinearGradient gradient = VastelBrandStyle::logoBlue(QRectF(0, 0, 100, 20));
    ASSERT_EQ(gradient.stops().size(), 2);
    EXPECT_EQ(gradient.stops().first().second, VastelBrandStyle::blue());
    EXPECT_EQ(gradient.stops().last().second, QColor::fromRgbF(0.16f, 0.72f, 0.94f));
    EXPECT_LT(gradient.start().x(), gradient.finalStop().x());
    // The rectangle spans x from 0 to 100, so a start beyond 50 puts the first stop, the blue one,
    // in the right half.
    EXPECT_GT(VastelBrandStyle::logoBlue(QRectF(0, 0, 100, 20), Qt::RightToLeft).start().x(), 50);
    EXPECT_FALSE(VastelBrandStyle::appIcon().isNull());
}

TEST(SharedPiecesTest, ChoiceTilesAreWideEnoughForTheirTitlesInEveryLanguageAndShareTheRowEqually)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        Localization::install(language);
        // As a settings row places it: at its preferred width.
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *row = new PreferenceRow(QStringLiteral("Theme"));
        auto *picker = new ThemePicker(AppTheme::system);
        row->addContent(picker);
        layout->addWidget(row);
        page.resize(596, 200);
        page.show();
        QCoreApplication::processEvents();
        // The titles are measured with a font set up here, not one asked from the tile; should the
        // tiles draw in another size or weight, these values have to follow.
        QFont title = picker->font();
        title.setPixelSize(12);
        title.setWeight(QFont::DemiBold);
        for (AppTheme theme : allCases<AppTheme>()) {
            QAbstractButton *tile = picker->button(theme);
            EXPECT_GE(tile->width(), QFontMetrics(title).horizontalAdvance(tile->text()) + 16) << tile->text().toStdString();
            EXPECT_EQ(tile->width(), picker->button(AppTheme::system)->width());
        }
    }
    // Other tests compare source-language texts, such as the picker's 已选择, and would fail if run
    // with English still installed.
    Localization::install(Localization::sourceLanguage);
}
