/*
 * Drives the export settings page through its own widgets and checks what arrives in the
 * preferences and in the stores for document templates and image styles. Each test builds the page
 * over a fresh fixture, finds controls by object name or accessor, acts as a user would, then
 * reads the stores and the widgets back. A request to edit a document template ends up in
 * `sessions` as data, while the image style sheet really opens and has to be closed again. Changes
 * made directly on the preferences or a store must show in the page too.
 */
#include "SettingsTestSupport.h"

#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "settings/Localization.h"
#include "store/ExportTemplateStore.h"
#include "store/ImageExportTemplateStore.h"
#include "views/SegmentedPicker.h"
#include "QtPrinters.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// GoogleTest makes a new object of this class for each test, so `sessions` starts empty and no
// session leaks from one test into the next.
class ExportSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are reset before the fixture is made, so whatever it reads while being built
        // comes from the reset folders and not from the test before.
        TestEnvironment::resetFolders();
        f = std::make_unique<SettingsFixture>();
    }
    void TearDown() override
    {
        // A page made in a test body is a local there and is gone before this runs; the page works
        // on the fixture's preferences and styles, so it must not outlive them.
        f.reset();
        Localization::install(Localization::sourceLanguage);
    }

    // Reached through the preferences the page was given, so a test and the page look at one and
    // the same store.
    ExportTemplateStore &templates() { return f->preferences.templateStore(); }
    ImageExportTemplateStore &styles() { return f->imageStyles; }

    // The page as the settings window makes it; the editor sessions it asks for are kept.
    std::unique_ptr<ExportSettingsPage> makePage()
    {
        // The callback captures `this` and appends in the order of the requests, so `sessions[0]`
        // is the first editor asked for.
        auto page = std::make_unique<ExportSettingsPage>(
            f->preferences, f->imageStyles, [this](const ExportTemplateEditorSession &s) { sessions.append(s); });
        page->resize(596, 400);
        page->show();
        return page;
    }

    static QStringList entries(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static void choose(QComboBox *box, int index)
    {
        // QComboBox emits `activated` only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand; without it a page listening for choices would hear nothing.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Answers the open confirmation `name` with the button reading `text`.
    static void answer(QMessageBox *alert, const QString &text)
    {
        // A failed assertion leaves only this helper, not the test that called it. That is why
        // some callers check the alert for null themselves before using it.
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton *button : alert->buttons()) {
            // The comparison is exact: a mnemonic ampersand or a text in another language counts
            // as no match and ends in the failure below.
            if (button->text() == text) {
                button->click();
                // Stops at the first match, since the click may close the alert and no further
                // button of it should be touched.
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }

    std::unique_ptr<SettingsFixture> f;
    QList<ExportTemplateEditorSession> sessions;
};

TEST_F(ExportSettingsPageTest, TheTableRowsShowAndStoreTheTablePreferences)
{
    auto page = makePage();
    auto *borders = page->findChild<QCheckBox *>(QStringLiteral("tableBordersToggle"));
    auto *weights = page->findChild<SegmentedPicker *>(QStringLiteral("borderWeightPicker"));
    auto *colour = page->findChild<QComboBox *>(QStringLiteral("borderColorPicker"));
    ASSERT_TRUE(borders && weights && colour);
    // The order counts below: index 3 is 青绿, which is stored as the hex value 2E7D86 and not under
    // its name.
    EXPECT_EQ(entries(colour), (QStringList{"深灰", "黑色", "浅灰", "青绿", "蓝色"}));

    // A weight and a colour chosen reach the preferences and the active template.
    weights->segment(2)->click();
    // The preferences hold the weight as text, the template as an enum value; segment 2 must come
    // out as thick in both.
    EXPECT_EQ(f->preferences.tableBorderWeight(), QStringLiteral("thick"));
    choose(colour, 3);
    EXPECT_EQ(f->preferences.tableBorderColor(), QStringLiteral("2E7D86"));
    EXPECT_EQ(templates().activeTemplate().style.tableBorderColor, QStringLiteral("2E7D86"));
    EXPECT_EQ(templates().activeTemplate().style.tableBorderWeight, TableStyle::Weight::thick);

    // Without borders the two are out of reach and keep their values.
    borders->click();
    EXPECT_FALSE(f->preferences.tableBorders());
    EXPECT_FALSE(weights->isEnabled());
    EXPECT_FALSE(colour->isEnabled());
    borders->click();
    EXPECT_TRUE(weights->isEnabled() && colour->isEnabled());
    EXPECT_EQ(weights->selected(), 2);
    EXPECT_EQ(colour->currentText(), QStringLiteral("青绿"));

    // A stored colour outside the five leaves the picker without a choice, and the
    // value stays until one is chosen.
    f->preferences.setTableBorderColor(QStringLiteral("123456"));
    // Index -1 is QComboBox's "nothing selected". The value was set on the preferences, not
    // through the page, so this also shows that the page follows them.
    EXPECT_EQ(colour->currentIndex(), -1);
    EXPECT_EQ(f->preferences.tableBorderColor(), QStringLiteral("123456"));

    // The two toggles start in opposite states: one click turns header shading off, and one click
    // turns the prose borders on.
    page->findChild<QCheckBox *>(QStringLiteral("headerShadingToggle"))->click();
    EXPECT_FALSE(f->preferences.tableHeaderShading());
    page->findChild<QCheckBox *>(QStringLiteral("proseBordersToggle"))->click();
    EXPECT_TRUE(f->preferences.excelProseBorders());
}

TEST_F(ExportSettingsPageTest, TheTemplatePickerListsTheTemplatesAndChoosingOneAppliesIt)
{
    ExportTemplateStyle plain = templates().activeTemplate().style;
    // These four fields are what the test looks for after the switch: borders, border colour, body
    // font and body size.
    plain.tableBorders = false;
    plain.tableBorderColor = QStringLiteral("1F6FEB");
    plain.body.westernFont = QStringLiteral("Times New Roman");
    plain.body.size = 14;
    // The id is taken before the second template is created, so the selection below returns to the
    // first one whatever the creation made active.
    const QUuid standard = templates().activeTemplateID();
    const std::optional<QUuid> report = templates().create(QStringLiteral("报告"), plain, false);
    ASSERT_TRUE(report);
    f->preferences.selectExportTemplate(standard);
    auto page = makePage();
    QComboBox *picker = page->templatePicker();
    // Only the default carries the suffix.
    EXPECT_EQ(entries(picker), (QStringList{"标准模板 · 默认", "报告"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("标准模板 · 默认"));
    choose(picker, 1);
    EXPECT_EQ(templates().activeTemplateID(), *report);
    // Its body font and size and its table settings come into the preferences, and the
    // table rows show them.
    EXPECT_EQ(f->preferences.font(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(f->preferences.fontSize(), 14);
    EXPECT_FALSE(page->findChild<QCheckBox *>(QStringLiteral("tableBordersToggle"))->isChecked());
    // 1F6FEB is the stored form of 蓝色, the last of the picker's five colours.
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("borderColorPicker"))->currentText(), QStringLiteral("蓝色"));
    // A template without borders locks the weight picker just as clearing the borders checkbox by
    // hand does.
    EXPECT_FALSE(page->findChild<SegmentedPicker *>(QStringLiteral("borderWeightPicker"))->isEnabled());
}

TEST_F(ExportSettingsPageTest, CopiesTakeTheFirstFreeNameAndBecomeTheActiveTemplateNeverTheDefault)
{
    const QString standard = templates().activeTemplate().name;
    auto page = makePage();
    page->duplicateActiveTemplate();
    EXPECT_EQ(templates().activeTemplate().name, standard + QStringLiteral(" 副本"));
    EXPECT_FALSE(templates().activeTemplate().isDefault);
    EXPECT_EQ(page->templatePicker()->currentText(), standard + QStringLiteral(" 副本"));

    // "N 副本" and "N 副本 2" taken (one differing in case only): the copy is "N 副本 3".
    f->preferences.selectExportTemplate(templates().defaultTemplate().id);
    ASSERT_TRUE(templates().create(standard.toUpper() + QStringLiteral(" 副本 2")));
    // The copy is named after the active template, so the default has to be active again;
    // otherwise the next name would be built on "副本 2".
    f->preferences.selectExportTemplate(templates().defaultTemplate().id);
    page->duplicateActiveTemplate();
    EXPECT_EQ(templates().activeTemplate().name, standard + QStringLiteral(" 副本 3"));
    // Four templates: the default, the first copy, the one created here by hand and the second
    // copy.
    EXPECT_EQ(templates().templates().size(), 4);

    // freeName tries the plain name first and then counts from 2: "a" and "a 2" are taken, which
    // gives "a 3", while the free "b" comes back without a number.
    const auto taken = [](const QString &name) { return name == QStringLiteral("a") || name == QStringLiteral("a 2"); };
    EXPECT_EQ(ExportSettingsPage::freeName(QStringLiteral("a"), taken), QStringLiteral("a 3"));
    EXPECT_EQ(ExportSettingsPage::freeName(QStringLiteral("b"), taken), QStringLiteral("b"));
}

TEST_F(ExportSettingsPageTest, TheDefaultTemplateCannotBeDeletedAndDeletingAnotherGoesBackToTheDefault)
{
    auto page = makePage();
    // The default is active: its deletion is out of reach, making it default is not.
    QMenu *menu = page->templateMenuButton()->menu();
    // The signal is sent by hand in place of opening the menu, so whatever the page refreshes just
    // before showing it has run when the action is read.
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(page->deleteTemplateAction()->isEnabled());
    // Called directly, past the disabled action: the method has to refuse by itself and must not
    // open an alert.
    page->confirmDeleteTemplate();
    EXPECT_EQ(page->deleteTemplateAlert(), nullptr);
    EXPECT_FALSE(templates().deleteTemplate(templates().activeTemplateID())); // the store refuses as well
    const QUuid standard = templates().activeTemplateID();
    page->setActiveTemplateDefault();
    EXPECT_EQ(templates().defaultTemplate().id, standard);

    ExportTemplateStyle other = templates().activeTemplate().style;
    // Bold header off and size 16 differ from the default's style, so the return to the default
    // after the deletion can be seen in both the checkbox and the preferences.
    other.tableHeaderBold = false;
    other.body.size = 16;
    const std::optional<QUuid> copy = templates().create(QStringLiteral("临时"), other);
    ASSERT_TRUE(copy);
    f->preferences.selectExportTemplate(*copy);
    EXPECT_EQ(f->preferences.fontSize(), 16);
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(page->deleteTemplateAction()->isEnabled());

    // Cancelled: nothing goes.
    page->deleteTemplateAction()->trigger();
    // The trigger has already returned while the question is open, which is what lets the test
    // answer it from the same thread.
    QMessageBox *alert = page->deleteTemplateAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("删除当前模板？"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("删除后无法恢复模板文件。"));
    answer(alert, QStringLiteral("取消"));
    EXPECT_EQ(templates().templates().size(), 2);

    page->deleteTemplateAction()->trigger();
    answer(page->deleteTemplateAlert(), QStringLiteral("删除模板"));
    EXPECT_EQ(templates().templates().size(), 1);
    EXPECT_EQ(templates().activeTemplateID(), standard);
    // The default's style is back in the preferences, and so in the table rows.
    EXPECT_EQ(f->preferences.fontSize(), templates().activeTemplate().style.body.size);
    EXPECT_TRUE(page->findChild<QCheckBox *>(QStringLiteral("headerBoldToggle"))->isChecked());
    EXPECT_EQ(entries(page->templatePicker()).size(), 1);
}

TEST_F(ExportSettingsPageTest, NewAndEditOpenTheEditorWithoutStoringAnything)
{
    ExportTemplateStyle style = templates().activeTemplate().style;
    style.body.size = 15;
    ASSERT_TRUE(templates().create(QStringLiteral("新建模板"), style)); // the name is taken: the editor says so
    auto page = makePage();
    page->findChild<QPushButton *>(QStringLiteral("newTemplateButton"))->click();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions[0].isNew);
    // The proposed name is used as it is although a template already has it; unlike copies and new
    // image styles, no number is added.
    EXPECT_EQ(sessions[0].profile.name, QStringLiteral("新建模板"));
    EXPECT_FALSE(sessions[0].profile.isDefault);
    EXPECT_EQ(sessions[0].profile.style, templates().activeTemplate().style);
    EXPECT_FALSE(sessions[0].profile.sourceDocument);
    // The two are the default and the one created above; opening the editor adds none.
    EXPECT_EQ(templates().templates().size(), 2);

    page->findChild<QPushButton *>(QStringLiteral("editTemplateButton"))->click();
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_FALSE(sessions[1].isNew);
    EXPECT_EQ(sessions[1].profile, templates().activeTemplate());
    EXPECT_NE(sessions[0].id(), sessions[1].id());
}

TEST_F(ExportSettingsPageTest, ImageStylesAreChosenCopiedAndDeletedButTheLastStays)
{
    auto page = makePage();
    QComboBox *picker = page->stylePicker();
    EXPECT_EQ(picker->count(), 10);
    choose(picker, 3);
    EXPECT_EQ(styles().activeTemplateID(), styles().templates()[3].id);
    const QString chosen = styles().activeTemplate().name;

    page->duplicateActiveImageStyle();
    EXPECT_EQ(styles().activeTemplate().name, chosen + QStringLiteral(" 副本"));
    EXPECT_EQ(styles().activeTemplate().style, styles().templates()[3].style);
    EXPECT_EQ(picker->currentText(), chosen + QStringLiteral(" 副本"));

    // Deleting the active style makes the first remaining one active.
    page->confirmDeleteImageStyle();
    QMessageBox *alert = page->deleteStyleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("删除当前风格？"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("删除后无法恢复该风格。"));
    answer(alert, QStringLiteral("删除风格"));
    // Ten styles plus the copy minus the deleted one make ten again.
    EXPECT_EQ(styles().templates().size(), 10);
    // Image styles fall back to the first in the list, where document templates fall back to the
    // default.
    EXPECT_EQ(styles().activeTemplateID(), styles().templates().first().id);

    // Down to one style: its deletion is out of reach and the store refuses it.
    while (styles().templates().size() > 1)
        ASSERT_TRUE(styles().deleteTemplate(styles().templates().last().id));
    Q_EMIT page->styleMenuButton()->menu()->aboutToShow();
    EXPECT_FALSE(page->deleteStyleAction()->isEnabled());
    page->confirmDeleteImageStyle();
    // The alert from the earlier deletion may still exist as a hidden object, so both no alert and
    // an invisible one pass.
    EXPECT_TRUE(!page->deleteStyleAlert() || !page->deleteStyleAlert()->isVisible());
    EXPECT_FALSE(styles().deleteTemplate(styles().activeTemplateID()));
    // The nine deletions in the loop went straight to the store, so the picker must have followed
    // the store to come down to one entry.
    EXPECT_EQ(picker->count(), 1);
}

TEST_F(ExportSettingsPageTest, ANewStyleTakesTheFirstFreeNameAndOpensTheSheetWithTheActiveStyle)
{
    auto page = makePage();
    page->findChild<QPushButton *>(QStringLiteral("newStyleButton"))->click();
    ImageStyleEditor *sheet = page->imageStyleEditor();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->session().isNew);
    EXPECT_EQ(sheet->profile().name, QStringLiteral("新建风格"));
    EXPECT_EQ(sheet->profile().style, styles().activeTemplate().style);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("新建风格"));
    sheet->reject();
    // The sheet is not assumed to be gone when reject returns, so events are processed until the
    // page no longer holds it.
    ASSERT_TRUE(waitUntil([&] { return page->imageStyleEditor() == nullptr; }));
    EXPECT_EQ(styles().templates().size(), 10); // nothing stored

    ASSERT_TRUE(styles().create(QStringLiteral("新建风格"), ImageExportStyle()));
    ASSERT_TRUE(styles().create(QStringLiteral("新建风格 2"), ImageExportStyle()));
    page->beginNewImageStyle();
    ASSERT_NE(page->imageStyleEditor(), nullptr);
    // "新建风格" and "新建风格 2" are both taken, so counting on gives 3, by the same pattern as for
    // copies.
    EXPECT_EQ(page->imageStyleEditor()->profile().name, QStringLiteral("新建风格 3"));
    page->imageStyleEditor()->reject();
    // The old sheet has to be gone before the edit button is pressed, or the checks that follow
    // could read the previous editor.
    ASSERT_TRUE(waitUntil([&] { return page->imageStyleEditor() == nullptr; }));

    page->findChild<QPushButton *>(QStringLiteral("editStyleButton"))->click();
    ASSERT_NE(page->imageStyleEditor(), nullptr);
    EXPECT_FALSE(page->imageStyleEditor()->session().isNew);
    EXPECT_EQ(page->imageStyleEditor()->profile(), styles().activeTemplate());
    EXPECT_EQ(page->imageStyleEditor()->windowTitle(), QStringLiteral("编辑风格"));
    page->imageStyleEditor()->reject();
}

} // namespace
