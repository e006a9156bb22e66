/*
 * Drives a SettingsView with a template editor laid as a card over the settings page, and checks
 * the card's size, the state of the page behind it and where a save ends up. A session given to
 * the view opens an editor, and closing that editor clears the session; the navigation's modal
 * flag follows both. The early tests put in a dummy editor through a factory, while the last opens
 * the real one from the export page. Saves pass through the view into the template store, and the
 * tests read them back there and in the font size of the preferences.
 */
#include "SettingsTestSupport.h"

#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsView.h"
#include "store/ExportTemplateStore.h"

#include <QComboBox>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each call makes a new id, so two calls give different sessions even for one name. A test that
// needs the same session twice has to keep the returned value.
ExportTemplateEditorSession session(const QString &name)
{
    ExportTemplateEditorSession made;
    made.profile.id = QUuid::createUuid();
    made.profile.name = name;
    return made;
}

// A stand-in for the template editor: a name field the user types into.
struct DummyEditors {
    // Counts editors built, not sessions set, which is how a test tells a kept editor from a
    // rebuilt one.
    int made = 0;
    SettingsView::EditorFactory factory()
    {
        // The function holds `this`, so the DummyEditors must still exist whenever the view calls
        // it.
        return [this](const ExportTemplateEditorSession &s, SettingsView &host) {
            ++made;
            auto *editor = new QWidget;
            auto *field = new QLineEdit(s.profile.name, editor);
            field->setObjectName(QStringLiteral("name"));
            auto *close = new QPushButton(QStringLiteral("关闭"), editor);
            // No layout places the two children, so both would start at the top left; 40 down
            // keeps the button clear of the field.
            close->move(0, 40);
            QObject::connect(close, &QPushButton::clicked, &host, [&host] { host.closeEditor(); });
            // Focus given to the editor as a whole lands in the name field, so typing works as
            // soon as the card opens.
            editor->setFocusProxy(field);
            return editor;
        };
    }
};

TEST(SettingsViewTest, TheEditorCardFitsTheAreaLeavingAMarginAndNeverExceeds680By660)
{
    // Each side is the area less 16 at both edges, capped at the limit and never negative: 660 -
    // 32 = 628, 713 - 32 = 681 becomes 680, and 31 - 32 = -1 becomes 0.
    const struct Case {
        QSize area;
        QSize card;
    } cases[] = {
        {{660, 440}, {628, 408}}, // the settings window's content
        {{1000, 900}, {680, 660}}, // room to spare: the limits
        {{712, 692}, {680, 660}},
        {{713, 693}, {680, 660}},
        {{100, 40}, {68, 8}},
        {{32, 31}, {0, 0}}, // too small for the margins
        {{0, 0}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsView::editorCardSize(c.area), c.card) << c.area.width() << "x" << c.area.height();
}

TEST(SettingsViewTest, TheEditorCoversAPageThatIsBlurredDimmedAndOutOfReachUntilItCloses)
{
    SettingsFixture f;
    SettingsNavigation navigation;
    navigation.setPage(SettingsPage::general);
    SettingsView view(f.services, navigation);
    DummyEditors editors;
    view.setEditorFactory(editors.factory());
    view.resize(660, 440);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget *page = view.page();
    EXPECT_EQ(view.scrollArea()->graphicsEffect(), nullptr);

    // Keeps every signal in order, so a second `true` while one editor replaces another would show
    // as a longer list.
    QList<bool> modal;
    QObject::connect(&navigation, &SettingsNavigation::modalPresentedChanged, [&](bool on) { modal << on; });
    const ExportTemplateEditorSession first = session(QStringLiteral("报告"));
    view.setEditorSession(first);
    ASSERT_NE(view.editorCard(), nullptr);
    EXPECT_EQ(modal, QList<bool>{true});
    // Centred, 16 from the area's edges at this size.
    EXPECT_EQ(view.editorCard()->geometry(), QRect(16, 16, 628, 408));
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(view.scrollArea()->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurRadius(), 2);
    EXPECT_FALSE(view.scrollArea()->isEnabled());
    EXPECT_EQ(view.page(), page); // the page stays behind it
    // The card has the keyboard; a click on the dimmed page reaches no page control.
    auto *field = view.editor()->findChild<QLineEdit *>(QStringLiteral("name"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // x = 5 lies left of the card, which starts at 16, so this point is on the overlay around it.
    QWidget *under = view.childAt(QPoint(5, 200));
    EXPECT_EQ(under->objectName(), QStringLiteral("editorOverlay"));

    // The same session keeps its editor and what was typed; a new template starts afresh.
    QTest::keyClicks(field, QStringLiteral(" v2"));
    view.setEditorSession(first);
    EXPECT_EQ(editors.made, 1);
    EXPECT_EQ(field->text(), QStringLiteral("报告 v2"));
    // `field` belongs to the first editor and is not used from here on; the new field is looked up
    // through view.editor().
    view.setEditorSession(session(QStringLiteral("信函")));
    EXPECT_EQ(editors.made, 2);
    EXPECT_EQ(view.editor()->findChild<QLineEdit *>()->text(), QStringLiteral("信函"));
    EXPECT_EQ(modal, QList<bool>{true});

    // Closing (the editor's own button) gives everything back.
    QTest::mouseClick(view.editor()->findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(view.editorCard(), nullptr);
    EXPECT_FALSE(view.editorSession().has_value());
    EXPECT_EQ(modal, (QList<bool>{true, false}));
    EXPECT_EQ(view.scrollArea()->graphicsEffect(), nullptr);
    EXPECT_TRUE(view.scrollArea()->isEnabled());
    EXPECT_NE(view.childAt(QPoint(5, 200))->objectName(), QStringLiteral("editorOverlay"));
}

TEST(SettingsViewTest, TheCardFollowsTheAreaAsItIsResized)
{
    SettingsFixture f;
    SettingsNavigation navigation;
    SettingsView view(f.services, navigation);
    DummyEditors editors;
    view.setEditorFactory(editors.factory());
    view.resize(900, 800);
    view.show();
    view.setEditorSession(session(QStringLiteral("A")));
    // At the limits the rest is shared evenly: (900 - 680) / 2 = 110 and (800 - 660) / 2 = 70.
    // After the shrink to 400 by 300 the margins decide again.
    EXPECT_EQ(view.editorCard()->geometry(), QRect(110, 70, 680, 660));
    view.resize(400, 300);
    EXPECT_EQ(view.editorCard()->geometry(), QRect(16, 16, 368, 268));
}

TEST(SettingsViewTest, AnEditorsSaveCreatesOrStoresTheTemplateAsAsked)
{
    // Comes before the fixture, whose store must start with a single template for the count of two
    // below to hold.
    TestEnvironment::resetFolders();
    SettingsFixture f;
    ExportTemplateStore &templates = f.preferences.templateStore();
    SettingsNavigation navigation;
    SettingsView view(f.services, navigation);
    const QUuid standard = templates.activeTemplateID();
    EXPECT_FALSE(view.saveEditedTemplate(templates.activeTemplate(), false, false)) << "no editor is open";

    // A new template saved without "use": stored, the template in use stays.
    ExportTemplateEditorSession fresh = session(QStringLiteral("报告"));
    fresh.isNew = true;
    fresh.profile.style.body.size = 15;
    view.setEditorSession(fresh);
    // The first flag is "make default", the second "use".
    ASSERT_TRUE(view.saveEditedTemplate(fresh.profile, false, false));
    ASSERT_EQ(templates.templates().size(), 2);
    // The id is read back from the store, so the test does not depend on the new template keeping
    // the id of its draft.
    const QUuid report = templates.templates().last().id;
    EXPECT_EQ(templates.activeTemplateID(), standard);
    // The preferences follow the template in use, so the 15 of the stored one must not appear
    // here.
    EXPECT_EQ(f.preferences.fontSize(), templates.activeTemplate().style.body.size);
    // A name that is taken changes nothing; the editor stays open.
    EXPECT_FALSE(view.saveEditedTemplate(fresh.profile, false, true));
    EXPECT_EQ(templates.templates().size(), 2);
    EXPECT_TRUE(view.editorSession().has_value());

    // Another new one with "use": it becomes the template in use.
    ExportTemplateEditorSession used = session(QStringLiteral("信函"));
    used.isNew = true;
    used.profile.style.body.size = 13;
    view.setEditorSession(used);
    ASSERT_TRUE(view.saveEditedTemplate(used.profile, false, true));
    const QUuid letter = templates.activeTemplateID();
    EXPECT_NE(letter, standard);
    EXPECT_EQ(f.preferences.fontSize(), 13);

    // Editing the template in use, saved without "use": its new style still reaches the
    // document preferences.
    ExportTemplateFile edited = templates.activeTemplate();
    edited.style.body.size = 17;
    // With isNew false the save replaces the stored template, and its own unchanged name does not
    // count as taken.
    view.setEditorSession(ExportTemplateEditorSession{edited, false});
    ASSERT_TRUE(view.saveEditedTemplate(edited, false, false));
    EXPECT_EQ(f.preferences.fontSize(), 17);

    // Editing another template with "make default" but not "use": default, not in use.
    ExportTemplateFile other;
    // Searched by id, since `report` is neither the template in use nor one the test holds a
    // current copy of.
    for (const ExportTemplateFile &stored : templates.templates()) {
        if (stored.id == report)
            other = stored;
    }
    other.style.body.size = 21;
    view.setEditorSession(ExportTemplateEditorSession{other, false});
    ASSERT_TRUE(view.saveEditedTemplate(other, true, false));
    EXPECT_EQ(templates.defaultTemplate().id, report);
    EXPECT_EQ(templates.activeTemplateID(), letter);
    // Still the 17 of the template in use; the 21 went only into the stored default.
    EXPECT_EQ(f.preferences.fontSize(), 17);
}

// The export page's "编辑" and "新建模板" open the Word template editor on the card; its
// saves go through the view into the template store and the document preferences.
TEST(SettingsViewTest, TheExportPageOpensTheTemplateEditorWhoseSavesReachTheStore)
{
    TestEnvironment::resetFolders();
    SettingsFixture f;
    ExportTemplateStore &templates = f.preferences.templateStore();
    SettingsNavigation navigation;
    navigation.setPage(SettingsPage::exportPage);
    // No factory is set here, so the view makes its own editor for the session the page opens.
    SettingsView view(f.services, navigation);
    view.resize(660, 440);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *page = qobject_cast<ExportSettingsPage *>(view.page());
    ASSERT_NE(page, nullptr);

    page->findChild<QPushButton *>(QStringLiteral("editTemplateButton"))->click();
    auto *editor = qobject_cast<ExportTemplateEditor *>(view.editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(navigation.isModalPresented());
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("editorTitle"))->text(), QStringLiteral("编辑模板"));
    EXPECT_EQ(editor->draft(), templates.activeTemplate());
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("templateName"));
    name->selectAll();
    // insert() replaces the selection; without selectAll() the new name would be joined to the old
    // one.
    name->insert(QStringLiteral("公文"));
    auto *size = editor->findChild<QComboBox *>(QStringLiteral("body.size"));
    const int fourteen = size->findData(14);
    size->setCurrentIndex(fourteen);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test sends it as well.
    Q_EMIT size->activated(fourteen);
    editor->findChild<QPushButton *>(QStringLiteral("saveAndUseButton"))->click();
    EXPECT_FALSE(view.editorSession().has_value());
    EXPECT_FALSE(navigation.isModalPresented());
    EXPECT_EQ(templates.activeTemplate().name, QStringLiteral("公文"));
    EXPECT_EQ(templates.activeTemplate().style.body.size, 14);
    EXPECT_EQ(f.preferences.fontSize(), 14);
    // The same page widget has refreshed its picker. The suffix marks the default template, which
    // the edited one still is after its renaming.
    EXPECT_EQ(page->templatePicker()->currentText(), QStringLiteral("公文 · 默认"));
    // Carries out pending deleteLater() calls before the next editor opens. `editor`, `name` and
    // `size` may dangle after this, so the first two are fetched again before they are used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new template under a name in use is refused in place, then stored under another.
    page->findChild<QPushButton *>(QStringLiteral("newTemplateButton"))->click();
    editor = qobject_cast<ExportTemplateEditor *>(view.editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("editorTitle"))->text(), QStringLiteral("新建模板"));
    name = editor->findChild<QLineEdit *>(QStringLiteral("templateName"));
    name->selectAll();
    name->insert(QStringLiteral("公文"));
    editor->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_TRUE(view.editorSession().has_value());
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("模板名称已存在，请使用其他名称。"));
    // The refusal left the same editor open, so its field and button can be used again without a
    // new lookup.
    name->selectAll();
    name->insert(QStringLiteral("信函"));
    editor->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(view.editorSession().has_value());
    // The edited template and the new one: the refused attempt stored nothing.
    ASSERT_EQ(templates.templates().size(), 2);
    EXPECT_EQ(templates.templates().last().name, QStringLiteral("信函"));
    EXPECT_EQ(templates.activeTemplate().name, QStringLiteral("公文"));
}

} // namespace
