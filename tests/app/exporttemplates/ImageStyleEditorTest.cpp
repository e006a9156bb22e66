#include "TextFitTestSupport.h"
#include "ColourTestSupport.h"
#include "LoopbackTestClient.h"
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "appearance/AppAppearance.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "store/ImageExportTemplateStore.h"
#include "views/HexColorWell.h"
#include "views/NumberField.h"
#include "QtPrinters.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

class ImageStyleEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        store = std::make_unique<ImageExportTemplateStore>(defaults);
    }
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // The sheet for a new style named `name` or for the active style.
    std::unique_ptr<ImageStyleEditor> open(bool isNew, const QString &name = QStringLiteral("新建风格"))
    {
        ImageStyleEditorSession session;
        session.id = QUuid::createUuid();
        session.isNew = isNew;
        session.profile = isNew ? ImageExportTemplateFile(QUuid::createUuid(), name, store->activeTemplate().style)
                                : store->activeTemplate();
        auto sheet = std::make_unique<ImageStyleEditor>(session, *store);
        sheet->show();
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }
    template <typename T>
    static T *control(QWidget *sheet, const QString &name)
    {
        T *found = sheet->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        field->insert(text);
    }
    std::optional<ImageExportTemplateFile> named(const QString &name) const
    {
        for (const ImageExportTemplateFile &file : store->templates()) {
            if (file.name == name)
                return file;
        }
        return std::nullopt;
    }

    UserDefaults defaults;
    std::unique_ptr<ImageExportTemplateStore> store;
};

TEST_F(ImageStyleEditorTest, NamesAreTrimmedAndMustBeFree)
{
    auto sheet = open(true);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("新建风格"));
    EXPECT_EQ(sheet->size(), QSize(560, 540));
    auto *name = control<QLineEdit>(sheet.get(), QStringLiteral("styleName"));
    EXPECT_EQ(name->text(), QStringLiteral("新建风格"));
    type(name, QStringLiteral("   "));
    EXPECT_FALSE(sheet->save(false));
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("请输入风格名称。"));
    // A built-in name in other letters' case is taken.
    type(name, QStringLiteral(" 浅色 "));
    EXPECT_FALSE(sheet->save(false));
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("同名风格已存在。"));
    EXPECT_EQ(name->text(), QStringLiteral("浅色"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(store->templates().size(), 10);
    type(name, QStringLiteral("  海报  "));
    EXPECT_TRUE(sheet->save(false));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(named(QStringLiteral("海报")));

    // Editing a style under its own name works; under another's it does not.
    ASSERT_TRUE(store->create(QStringLiteral("Poster"), ImageExportStyle()));
    auto edit = open(false);
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("编辑风格"));
    EXPECT_TRUE(edit->save(false));
    auto again = open(false);
    type(control<QLineEdit>(again.get(), QStringLiteral("styleName")), QStringLiteral("poster2"));
    EXPECT_TRUE(again->save(false));
    auto clash = open(false);
    type(control<QLineEdit>(clash.get(), QStringLiteral("styleName")), QStringLiteral("海报"));
    EXPECT_FALSE(clash->save(false));
    EXPECT_EQ(clash->errorMessage(), QStringLiteral("同名风格已存在。"));
}

TEST_F(ImageStyleEditorTest, SavingAndUsingDecideWhichStyleIsActive)
{
    const QUuid first = store->activeTemplateID();
    auto plain = open(true, QStringLiteral("甲"));
    control<QPushButton>(plain.get(), QStringLiteral("saveButton"))->click();
    ASSERT_TRUE(named(QStringLiteral("甲")));
    EXPECT_EQ(store->activeTemplateID(), first); // "保存风格": the style in use stays

    auto used = open(true, QStringLiteral("乙"));
    control<QPushButton>(used.get(), QStringLiteral("saveAndUseButton"))->click();
    ASSERT_TRUE(named(QStringLiteral("乙")));
    EXPECT_EQ(store->activeTemplateID(), named(QStringLiteral("乙"))->id);

    ASSERT_TRUE(store->select(first));
    // An edited style other than the active one: "保存风格" leaves the choice, "保存并使用" makes it active.
    ImageExportTemplateFile other = *named(QStringLiteral("甲"));
    ImageStyleEditorSession session{QUuid::createUuid(), other, false};
    ImageStyleEditor keep(session, *store);
    keep.show();
    EXPECT_TRUE(keep.save(false));
    EXPECT_EQ(store->activeTemplateID(), first);
    ImageStyleEditor use(session, *store);
    use.show();
    EXPECT_TRUE(use.save(true));
    EXPECT_EQ(store->activeTemplateID(), other.id);

    // Escape without changes closes at once; with changes it asks, and "不保存" stores nothing.
    auto unchanged = open(false);
    QTest::keyClick(control<QLineEdit>(unchanged.get(), QStringLiteral("styleName")), Qt::Key_Escape);
    EXPECT_FALSE(unchanged->isVisible());
    auto cancelled = open(false);
    type(control<QLineEdit>(cancelled.get(), QStringLiteral("styleName")), QStringLiteral("改名"));
    QTest::keyClick(control<QLineEdit>(cancelled.get(), QStringLiteral("styleName")), Qt::Key_Escape);
    ASSERT_NE(cancelled->closeQuestion(), nullptr);
    EXPECT_TRUE(cancelled->isVisible());
    control<QAbstractButton>(cancelled->closeQuestion(), QStringLiteral("discardChanges"))->click();
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_FALSE(named(QStringLiteral("改名")));
}

// The sheet's way out (Escape, "取消", its window's close button) asks while it holds
// changes; Escape in an open pop-up closes only the pop-up.
TEST_F(ImageStyleEditorTest, EscapeInAPopUpClosesThePopUpAndChangesAreNeverDroppedWithoutAsking)
{
    auto sheet = open(false);
    control<QCheckBox>(sheet.get(), QStringLiteral("pageLines"))->click();
    EXPECT_TRUE(sheet->hasChanges());
    auto *theme = control<QComboBox>(sheet.get(), QStringLiteral("theme"));
    theme->setFocus();
    theme->showPopup();
    ASSERT_TRUE(waitUntil([&] { return theme->view()->isVisible(); }));
    QTest::keyClick(theme->view(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !theme->view()->isVisible(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->closeQuestion(), nullptr);

    // "取消" and the window's close button ask; "取消" in the question keeps every edit.
    for (const char *way : {"cancelButton", "window"}) {
        SCOPED_TRACE(way);
        if (QByteArray(way) == "window")
            sheet->close();
        else
            control<QAbstractButton>(sheet.get(), QString::fromLatin1(way))->click();
        ASSERT_NE(sheet->closeQuestion(), nullptr);
        QTest::keyClick(sheet->closeQuestion(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return sheet->closeQuestion() == nullptr; }));
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->hasChanges());
    }
    // "保存" stores the style and closes.
    const bool lines = sheet->profile().style.pageLines;
    QTest::keyClick(control<QLineEdit>(sheet.get(), QStringLiteral("styleName")), Qt::Key_Escape);
    control<QAbstractButton>(sheet->closeQuestion(), QStringLiteral("saveChanges"))->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(store->activeTemplate().style.pageLines, lines);
}

// The program's end asks about the sheet's changes once (or, at a signal, keeps them as
// a draft): the sheet itself then closes without a question of its own, which held the
// quit up and sat there after a SIGTERM.
TEST_F(ImageStyleEditorTest, AtTheProgramsEndTheSheetClosesWithoutAskingAndItsChangesAreKept)
{
    auto sheet = open(false);
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    control<QCheckBox>(sheet.get(), QStringLiteral("pageLines"))->click();
    ASSERT_EQ(UnsavedEdits::changed().size(), 1);
    EXPECT_EQ(UnsavedEdits::changed().first()->title(), Localization::format("图片风格“%@”", store->activeTemplate().name));
    // Its own question, open when the end comes, goes with it.
    sheet->close();
    ASSERT_NE(sheet->closeQuestion(), nullptr);

    const QStringList drafts = UnsavedEdits::keepDrafts();
    ASSERT_EQ(drafts.size(), 1);
    const std::optional<ImageExportTemplateFile> kept =
        ImageExportTemplateFile::fromJson(QJsonDocument::fromJson(readTestFile(drafts.first())).object());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->style.pageLines, sheet->profile().style.pageLines);
    EXPECT_TRUE(sheet->close());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(waitUntil([&] { return sheet->closeQuestion() == nullptr; }));
    // Nothing was stored on the way.
    EXPECT_NE(store->activeTemplate().style.pageLines, kept->style.pageLines);
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    UnsavedEdits::setEnding(false);
}

TEST_F(ImageStyleEditorTest, NumbersComeIntoTheirRangesOnReturnOnLeavingAndOnSaving)
{
    auto sheet = open(false);
    auto *width = control<NumberField>(sheet.get(), QStringLiteral("pageWidth"));
    auto *margin = control<NumberField>(sheet.get(), QStringLiteral("pageMargin"));
    auto *lineHeight = control<NumberField>(sheet.get(), QStringLiteral("lineHeight"));
    type(width, QStringLiteral("5000"));
    EXPECT_EQ(sheet->profile().style.pageWidth, 5000); // while typing
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(width->text(), QLocale().toString(2000)); // with the group separator of the locale
    EXPECT_EQ(sheet->profile().style.pageWidth, 2000);
    EXPECT_TRUE(sheet->isVisible()); // Return saves nothing
    type(margin, QStringLiteral("5"));
    QTest::keyClick(margin, Qt::Key_Return);
    EXPECT_EQ(margin->text(), QStringLiteral("12"));
    type(lineHeight, QLocale().toString(0.5));
    QTest::keyClick(lineHeight, Qt::Key_Return);
    EXPECT_EQ(lineHeight->text(), QStringLiteral("1"));
    // One fraction digit is shown; the number is kept as typed.
    type(lineHeight, QLocale().toString(1.26));
    QTest::keyClick(lineHeight, Qt::Key_Return);
    EXPECT_EQ(lineHeight->text(), QLocale().toString(1.3, 'f', 1));
    EXPECT_DOUBLE_EQ(sheet->profile().style.lineHeight, 1.26);
    // Leaving a field brings its number in too.
    type(control<NumberField>(sheet.get(), QStringLiteral("bodySize")), QStringLiteral("99"));
    margin->setFocus();
    EXPECT_EQ(sheet->profile().style.bodySize, 40);
    // Text that is no number leaves the number as it was.
    type(width, QStringLiteral("abc"));
    EXPECT_EQ(sheet->profile().style.pageWidth, 2000);

    // A number typed and saved at once is brought into its range by the save, also when
    // the save is refused (the sheet then shows what would be stored).
    auto *height = control<NumberField>(sheet.get(), QStringLiteral("pageHeight"));
    auto *name = control<QLineEdit>(sheet.get(), QStringLiteral("styleName"));
    const QString own = name->text();
    type(name, store->templates().last().name);
    type(height, QStringLiteral("9000"));
    EXPECT_FALSE(sheet->save(false));
    EXPECT_EQ(height->text(), QLocale().toString(4000));
    EXPECT_EQ(sheet->profile().style.pageHeight, 4000);
    type(name, own);
    type(height, QStringLiteral("9000"));
    type(control<NumberField>(sheet.get(), QStringLiteral("coverSize")), QStringLiteral("3"));
    ASSERT_TRUE(sheet->save(false));
    const ImageExportStyle stored = store->activeTemplate().style;
    EXPECT_EQ(stored.pageHeight, 4000);
    EXPECT_EQ(stored.coverSize, 16);
    EXPECT_EQ(stored.pageWidth, 2000);
    EXPECT_EQ(stored.bodySize, 40);
    EXPECT_EQ(stored.pageMargin, 12);
    EXPECT_DOUBLE_EQ(stored.lineHeight, 1.26);
}

TEST_F(ImageStyleEditorTest, FontsColoursAndSwitchesEditTheWorkingCopy)
{
    ImageExportStyle custom = store->activeTemplate().style;
    custom.coverFont = QStringLiteral("Noto Sans CJK SC");
    ASSERT_TRUE(store->save(ImageExportTemplateFile(store->activeTemplateID(), store->activeTemplate().name, custom)));
    auto sheet = open(false);
    auto *cover = control<QPushButton>(sheet.get(), QStringLiteral("coverFont"));
    EXPECT_EQ(cover->text(), QStringLiteral("Noto Sans CJK SC")); // outside the list, on the face
    QList<QAction *> fonts = cover->menu()->actions();
    ASSERT_EQ(fonts.size(), ImageStyleEditor::fontOptions().size());
    fonts[7]->trigger();
    EXPECT_EQ(sheet->profile().style.coverFont, QStringLiteral("Arial"));
    EXPECT_EQ(cover->text(), QStringLiteral("Arial"));

    auto *well = control<HexColorWell>(sheet.get(), QStringLiteral("headingColor"));
    EXPECT_EQ(well->size(), QSize(44, 26));
    well->click();
    ASSERT_NE(well->dialog(), nullptr);
    well->dialog()->setCurrentColor(QColor(0x0a, 0x7b, 0xc4));
    well->dialog()->accept();
    EXPECT_EQ(sheet->profile().style.headingColor, QStringLiteral("0A7BC4"));

    auto *theme = control<QComboBox>(sheet.get(), QStringLiteral("theme"));
    theme->setCurrentIndex(1);
    Q_EMIT theme->activated(1);
    EXPECT_EQ(sheet->profile().style.theme, QStringLiteral("深色"));

    // Without page numbers their place is out of reach and kept.
    auto *position = control<QComboBox>(sheet.get(), QStringLiteral("pageNumberPosition"));
    position->setCurrentIndex(0);
    Q_EMIT position->activated(0);
    control<QCheckBox>(sheet.get(), QStringLiteral("showPageNumber"))->click();
    EXPECT_FALSE(sheet->profile().style.showPageNumber);
    EXPECT_FALSE(position->isEnabled());
    EXPECT_EQ(sheet->profile().style.pageNumberPosition, ImageExportStyle::bottomLeft);
    control<QCheckBox>(sheet.get(), QStringLiteral("pageLines"))->click();
    control<QCheckBox>(sheet.get(), QStringLiteral("pageBreakOnRule"))->click();

    ASSERT_TRUE(sheet->save(true));
    const ImageExportStyle stored = store->activeTemplate().style;
    EXPECT_EQ(stored.coverFont, QStringLiteral("Arial"));
    EXPECT_EQ(stored.headingColor, QStringLiteral("0A7BC4"));
    EXPECT_EQ(stored.theme, QStringLiteral("深色"));
    EXPECT_FALSE(stored.showPageNumber);
    EXPECT_EQ(stored.pageNumberPosition, ImageExportStyle::bottomLeft);
    EXPECT_EQ(stored.pageLines, !custom.pageLines);
    EXPECT_EQ(stored.pageBreakOnRule, !custom.pageBreakOnRule);
}

} // namespace

// The sheet opens with the keyboard in the name, drawn as a Tab stop is, and Tab goes
// down the form before it reaches the buttons (its first Tab went to "保存风格", and
// nothing showed where the keyboard was).
TEST_F(ImageStyleEditorTest, TheKeyboardStartsInTheNameAndGoesDownTheForm)
{
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        auto sheet = open(false);
        runEventLoopFor(20);
        auto *name = control<QLineEdit>(sheet.get(), QStringLiteral("styleName"));
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_TRUE(sheet->testAttribute(Qt::WA_KeyboardFocusChange));
        const QRect place = QRect(name->mapTo(sheet.get(), QPoint()), name->size()).adjusted(-3, -3, 3, 3);
        const QImage focused = sheet->grab(place).toImage();
        name->clearFocus();
        runEventLoopFor(5);
        const QImage plain = sheet->grab(place).toImage();
        EXPECT_GE(focusRingPixels(focused, plain, sheet->palette().color(QPalette::Window)), name->width() / 2)
            << (dark ? "dark" : "light");
        name->setFocus(Qt::TabFocusReason);

        QWidget *form = sheet->findChild<QWidget *>(QStringLiteral("styleEditorForm"));
        QStringList order;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (!form->isAncestorOf(now)) {
                order << now->objectName();
                if (order.size() == 4)
                    break;
            }
        }
        // After the whole form, the buttons in their row's order, then round to the top.
        EXPECT_EQ(order, (QStringList{QStringLiteral("saveButton"), QStringLiteral("cancelButton"),
                                      QStringLiteral("saveAndUseButton"), QStringLiteral("closeEditorButton")}))
            << (dark ? "dark" : "light");
        sheet->close();
    }
    QApplication::setPalette(QPalette());
}

// With the desktop's font at 200 % the form is wider than the sheet: every label and
// control of it can still be reached (the sheet scrolls sideways), where the labels'
// start was cut off beside the form; at the ordinary font nothing scrolls sideways.
TEST_F(ImageStyleEditorTest, ALargeDesktopFontLeavesTheWholeFormWithinReach)
{
    const QFont ordinary = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(ordinary); });
    for (const qreal points : {9.0, 18.0}) {
        SCOPED_TRACE(points);
        QFont font = ordinary;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        auto sheet = open(false);
        runEventLoopFor(20);
        const QStringList cut = unreachableTexts(sheet.get());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
        auto *scroll = control<QScrollArea>(sheet.get(), QStringLiteral("editorScroll"));
        if (points < 10) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        }
    }
}
