#include "ColourTestSupport.h"
#include "SettingsTestSupport.h"
#include "TestEnvironment.h"
#include "TextFitTestSupport.h"

#include "aisettings/AISettingsPage.h"
#include "aiactions/AICredentials.h"
#include "appearance/SymbolIcon.h"
#include "desktop/UnsavedEdits.h"
#include "desktop/WindowPresenter.h"
#include "exporttemplates/ExportSettingsPage.h"
#include "imagetables/ImageTableExporter.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settings/Localization.h"
#include "settingswindow/GeneralSettingsPage.h"
#include "settingswindow/OCRSettingsSection.h"
#include "settingswindow/OverviewSettingsPage.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"
#include "tables/BaiduKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct WindowFixture : SettingsFixture {
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    SettingsWindowController controller{services, router, presenter};

    QString checkedPage() const
    {
        QString checked;
        for (SettingsPage page : SettingsPages::all()) {
            if (controller.action(page)->isChecked())
                checked += SettingsPages::rawValue(page);
        }
        return checked;
    }
    // A click on the page's toolbar item, as the user gives it.
    void click(SettingsPage page)
    {
        QWidget *button = controller.toolbar()->widgetForAction(controller.action(page));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The question about keys typed and not saved, once it is on the screen; null when
    // none comes.
    QMessageBox *keysQuestion(int milliseconds = 3000) const
    {
        QMessageBox *found = nullptr;
        waitUntil([&] {
            found = controller.window()->findChild<QMessageBox *>(QStringLiteral("unsavedChangesAlert"));
            return found && found->isVisible();
        }, milliseconds);
        return found && found->isVisible() ? found : nullptr;
    }
};

class SettingsWindowTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::install(Localization::sourceLanguage); }
};

TEST_F(SettingsWindowTest, ANewWindowShowsTheOverviewInAFixedContentAreaOf660By440)
{
    WindowFixture f;
    f.controller.showSettings();
    QMainWindow *window = f.controller.window();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(f.controller.view()->size(), QSize(660, 440));
    // One size: the window cannot be resized and asks for no maximise button.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("概览"));
    EXPECT_EQ(f.checkedPage(), QStringLiteral("overview"));
    EXPECT_NE(qobject_cast<OverviewSettingsPage *>(f.controller.view()->page()), nullptr);
    // The toolbar: the eleven pages in order, symbol over title; the main menu on top.
    QList<QString> labels;
    for (QAction *action : f.controller.toolbar()->actions())
        labels << action->text();
    EXPECT_EQ(labels, (QList<QString>{QStringLiteral("概览"), QStringLiteral("通用"), QStringLiteral("类型"),
                                     QStringLiteral("外观"), QStringLiteral("导出"), QStringLiteral("快捷键"),
                                     QStringLiteral("智能"), QStringLiteral("OCR"), QStringLiteral("隐私"),
                                     QStringLiteral("同步"), QStringLiteral("关于")}));
    EXPECT_EQ(f.controller.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (QAction *action : f.controller.toolbar()->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_NE(window->menuBar(), nullptr);
    EXPECT_FALSE(f.controller.toolbar()->isMovable());
}

// With the desktop's font at 200 % the toolbar's titles are wider than the page; the
// page is as wide as the toolbar then, where it stood as a column beside an empty band
// of the window. At the ordinary font it keeps its 660 (above).
TEST_F(SettingsWindowTest, ALargeDesktopFontWidensThePageWithTheToolbar)
{
    const QFont ordinary = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(ordinary); });
    QFont large = ordinary;
    large.setPointSizeF(18);
    QApplication::setFont(large);
    WindowFixture f;
    f.controller.showSettings();
    QMainWindow *window = f.controller.window();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    const int toolbar = f.controller.toolbar()->sizeHint().width();
    ASSERT_GT(toolbar, SettingsWindowController::contentWidth);
    // As wide as the toolbar, or as the screen (800 wide here) lets it be.
    EXPECT_EQ(f.controller.view()->width(), std::min(toolbar, WindowPresenter::room(window).width() - (window->width() - f.controller.view()->width())));
    EXPECT_EQ(f.controller.view()->height(), SettingsWindowController::contentHeight);
    EXPECT_LE(window->width() - f.controller.view()->width(), 2);
}

// Every page with the desktop's font at 150 % and 200 %: no label, button or pop-up is
// narrower than its text, and every wrapped text is as tall as its lines (pop-ups and
// columns chosen in pixels for the ordinary font cut "标准模板 · 默认").
TEST_F(SettingsWindowTest, EveryPageWithALargeDesktopFontCutsNoText)
{
    const QFont ordinary = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(ordinary); });
    for (const qreal points : {13.5, 18.0}) {
        QFont large = ordinary;
        large.setPointSizeF(points);
        QApplication::setFont(large);
        WindowFixture f;
        f.controller.showSettings();
        ASSERT_TRUE(waitUntil([&] { return f.controller.window()->isVisible(); }));
        for (SettingsPage page : SettingsPages::all()) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 pt").arg(SettingsPages::rawValue(page)).arg(points).toStdString());
            f.click(page);
            QCoreApplication::processEvents();
            const QStringList cut = cutTexts(f.controller.window()) + unreachableTexts(f.controller.view()->page());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
            keepScreenshot(f.controller.window()->grab().toImage(),
                           QStringLiteral("window-%1pt-%2").arg(int(points)).arg(SettingsPages::rawValue(page)));
        }
    }
}

TEST_F(SettingsWindowTest, EveryToolbarItemShowsItsPageUnderItsTitleWithAFreshScrollAtTheTop)
{
    WindowFixture f;
    f.controller.showSettings();
    f.click(SettingsPage::about);
    QList<SettingsPage> pages = SettingsPages::all();
    pages.append(SettingsPage::general);
    for (SettingsPage page : pages) {
        SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
        QScrollArea *before = f.controller.view()->scrollArea();
        before->verticalScrollBar()->setValue(before->verticalScrollBar()->maximum());
        f.click(page);
        EXPECT_EQ(f.controller.navigation().page(), page);
        EXPECT_EQ(f.controller.window()->windowTitle(), SettingsPages::title(page));
        EXPECT_EQ(f.checkedPage(), SettingsPages::rawValue(page));
        EXPECT_EQ(f.controller.view()->page()->property("settingsPage").toString(), SettingsPages::rawValue(page));
        EXPECT_NE(f.controller.view()->scrollArea(), before);
        EXPECT_EQ(f.controller.view()->scrollArea()->verticalScrollBar()->value(), 0);
    }
    f.click(SettingsPage::exportPage);
    EXPECT_NE(qobject_cast<ExportSettingsPage *>(f.controller.view()->page()), nullptr);
    // The AI page is the AI and MCP settings.
    f.click(SettingsPage::ai);
    auto *ai = qobject_cast<AISettingsPage *>(f.controller.view()->page());
    ASSERT_NE(ai, nullptr);
    EXPECT_NE(ai->mcp(), nullptr);
    EXPECT_NE(ai->templates(), nullptr);
    // A name that is no page changes nothing.
    f.controller.selectPage(QStringLiteral("Overview"));
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::ai);
    f.controller.selectPage(QStringLiteral("about"));
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::about);
}

// A page scrolled to its end ends with its padding below its last item, not with a
// band of empty room: the pages' heights were taken from wrapped notes measured at a
// narrower width than they are shown at.
TEST_F(SettingsWindowTest, EveryPageScrolledToItsEndEndsWithItsPadding)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        Localization::install(language);
        WindowFixture f;
        f.controller.showSettings();
        ASSERT_TRUE(waitUntil([&] { return f.controller.window()->isVisible(); }));
        for (SettingsPage page : SettingsPages::all()) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            f.click(page);
            QCoreApplication::processEvents();
            QScrollArea *scroll = f.controller.view()->scrollArea();
            QScrollBar *bar = scroll->verticalScrollBar();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            int last = 0;
            for (QWidget *part : f.controller.view()->page()->findChildren<QWidget *>()) {
                if (part->isVisible() && !part->rect().isEmpty())
                    last = std::max(last, part->mapTo(scroll->viewport(), QPoint(0, part->height())).y());
                // Nor is any wrapped text cut for it.
                auto *text = qobject_cast<QLabel *>(part);
                if (text && text->isVisible() && text->wordWrap()) {
                    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
                }
            }
            // No text of the page or the toolbar is cut, in either language ("Press a new
            // key combinat"); the window kept to be looked at.
            const QStringList cut = cutTexts(f.controller.window());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
            bar->setValue(0);
            QCoreApplication::processEvents();
            keepScreenshot(f.controller.window()->grab().toImage(),
                           QStringLiteral("window-%1-%2").arg(language == QStringLiteral("en") ? QStringLiteral("en") : QStringLiteral("zh"),
                                                              SettingsPages::rawValue(page)));
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            const int room = scroll->viewport()->height() - last;
            // A page shorter than the window has its room below; a longer one its padding.
            if (bar->maximum() > 0) {
                EXPECT_NEAR(room, SettingsView::verticalPadding, 2) << "scrolled " << bar->maximum();
            } else {
                EXPECT_GE(room, SettingsView::verticalPadding);
            }
        }
    }
}

TEST_F(SettingsWindowTest, TheOCRPageIsTheTableRecognitionSectionMadeAfreshEachTime)
{
    WindowFixture f;
    f.defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    bool stored = false;
    QObject context;
    f.secrets.write(BaiduKeys::secretService, BaiduKeys::secretAccount, BaiduKeys{"api", "secret"}.json(), &context,
                    [&](const SecretStore::Outcome &) { stored = true; });
    ASSERT_TRUE(waitUntil([&] { return stored; }));
    f.controller.showSettings();
    f.click(SettingsPage::ocr);
    auto *section = qobject_cast<OCRSettingsSection *>(f.controller.view()->page());
    ASSERT_NE(section, nullptr);
    // The keys come from the secret store the window was given; this machine's engine
    // can be chosen.
    ASSERT_TRUE(waitUntil([&] { return section->loaded() && !section->busy(); }));
    EXPECT_EQ(section->engine()->currentIndex(), 1);
    EXPECT_EQ(section->apiKey()->text(), QStringLiteral("api"));
    EXPECT_EQ(section->secretKey()->text(), QStringLiteral("secret"));
    EXPECT_EQ(section->engine()->itemText(0), QStringLiteral("本地识别（本机）"));
    // Typed but not saved and given up at the question: the next showing reads the store
    // again into a new section.
    section->apiKey()->setText(QStringLiteral("typed"));
    const QPointer<OCRSettingsSection> first(section);
    f.click(SettingsPage::about);
    QMessageBox *question = f.keysQuestion();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardChanges")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.controller.navigation().page() == SettingsPage::about; }));
    f.click(SettingsPage::ocr);
    section = qobject_cast<OCRSettingsSection *>(f.controller.view()->page());
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(waitUntil([&] { return section->loaded() && !section->busy(); }));
    EXPECT_EQ(section->apiKey()->text(), QStringLiteral("api"));
}

TEST_F(SettingsWindowTest, PageNamesTitlesAndSymbols)
{
    const struct Case {
        const char *raw;
        std::optional<SettingsPage> page;
        const char *english;
    } cases[] = {
        {"overview", SettingsPage::overview, "Overview"},
        {"general", SettingsPage::general, "General"},
        {"capture", SettingsPage::capture, "Types"},
        {"appearance", SettingsPage::appearance, "Appearance"},
        {"export", SettingsPage::exportPage, "Export"},
        {"shortcuts", SettingsPage::shortcuts, "Shortcuts"},
        {"ai", SettingsPage::ai, "AI"},
        {"ocr", SettingsPage::ocr, "OCR"},
        {"privacy", SettingsPage::privacy, "Privacy"},
        {"sync", SettingsPage::sync, "Sync"},
        {"about", SettingsPage::about, "About"},
        // Exactly the raw values: no other spelling names a page.
        {"Overview", std::nullopt, nullptr},
        {"exportPage", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"ocr ", std::nullopt, nullptr},
    };
    QList<SettingsPage> order;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(SettingsPages::fromRawValue(QString::fromUtf8(c.raw)), c.page);
        if (!c.page)
            continue;
        order << *c.page;
        EXPECT_EQ(SettingsPages::rawValue(*c.page), QString::fromUtf8(c.raw));
        EXPECT_TRUE(SymbolIcon::has(SettingsPages::symbol(*c.page)));
    }
    EXPECT_EQ(SettingsPages::all(), order);
    EXPECT_EQ(SettingsPages::title(SettingsPage::ocr), QStringLiteral("OCR"));

    // In English every title but the fixed "OCR" changes, on the toolbar too.
    Localization::install(QStringLiteral("en"));
    for (const Case &c : cases) {
        if (c.page) {
            EXPECT_EQ(SettingsPages::title(*c.page), QString::fromUtf8(c.english)) << c.raw;
        }
    }
    WindowFixture f;
    EXPECT_EQ(f.controller.window()->windowTitle(), QStringLiteral("Overview"));
    EXPECT_EQ(f.controller.action(SettingsPage::ocr)->text(), QStringLiteral("OCR"));
    EXPECT_EQ(f.controller.action(SettingsPage::privacy)->text(), QStringLiteral("Privacy"));
}

TEST_F(SettingsWindowTest, WhileTheEditorCoversThePageNoPageCanBeChosen)
{
    WindowFixture f;
    f.controller.showSettings();
    f.click(SettingsPage::general);
    f.controller.view()->setEditorFactory([](const ExportTemplateEditorSession &, SettingsView &) {
        return new QLabel(QStringLiteral("editor"));
    });
    ExportTemplateEditorSession session;
    session.profile.id = QUuid::createUuid();
    f.controller.view()->setEditorSession(session);
    EXPECT_TRUE(f.controller.navigation().isModalPresented());
    for (SettingsPage page : SettingsPages::all())
        EXPECT_FALSE(f.controller.action(page)->isEnabled());

    // Neither a click nor a request from elsewhere (the AI settings) turns the page.
    f.controller.action(SettingsPage::about)->trigger();
    f.controller.selectPage(SettingsPage::about);
    f.controller.window()->hide();
    f.controller.showSettingsPage(SettingsPage::ai);
    EXPECT_TRUE(f.controller.window()->isVisible());
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::general);
    EXPECT_EQ(f.controller.window()->windowTitle(), QStringLiteral("通用"));
    EXPECT_EQ(f.checkedPage(), QStringLiteral("general"));
    EXPECT_NE(qobject_cast<GeneralSettingsPage *>(f.controller.view()->page()), nullptr);
    // Shown again, the editor is still there.
    EXPECT_NE(f.controller.view()->editorCard(), nullptr);

    f.controller.view()->closeEditor();
    EXPECT_FALSE(f.controller.navigation().isModalPresented());
    for (SettingsPage page : SettingsPages::all())
        EXPECT_TRUE(f.controller.action(page)->isEnabled());
    f.click(SettingsPage::about);
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::about);
    f.controller.showSettingsPage(SettingsPage::ai);
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::ai);
    EXPECT_EQ(f.controller.window()->windowTitle(), QStringLiteral("智能"));
    EXPECT_EQ(f.checkedPage(), QStringLiteral("ai"));
}

TEST_F(SettingsWindowTest, ClosingHidesTheWindowAndShowingItAgainBuildsTheLastPageAfresh)
{
    WindowFixture f;
    f.controller.showSettings();
    f.click(SettingsPage::general);
    QWidget *page = f.controller.view()->page();
    QPointer<QWidget> kept(page);
    f.controller.window()->close();
    ASSERT_TRUE(waitUntil([&] { return !f.controller.window()->isVisible(); }));
    f.controller.showSettings();
    ASSERT_TRUE(waitUntil([&] { return f.controller.window()->isVisible(); }));
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::general);
    EXPECT_EQ(f.controller.window()->windowTitle(), QStringLiteral("通用"));
    EXPECT_NE(qobject_cast<GeneralSettingsPage *>(f.controller.view()->page()), nullptr);
    // The old page went: no view state outlives a closing.
    EXPECT_TRUE(kept.isNull());
}

TEST_F(SettingsWindowTest, TheRouterOpensTheWindowAndTheStoresRequestOpensTheAIPage)
{
    WindowFixture f;
    f.router.setSettings(&f.controller);
    int shelfHidden = 0;
    f.controller.beforeShowing = [&] { ++shelfHidden; };
    EXPECT_TRUE(f.router.isAvailable(AppCommand::settings));
    f.router.run(AppCommand::settings);
    EXPECT_TRUE(f.controller.window()->isVisible());
    EXPECT_EQ(shelfHidden, 1);
    f.store.onOpenAISettings = [&] { f.controller.showSettingsPage(SettingsPage::ai); };
    // AI switched off: running an AI action on a clip opens its settings instead.
    f.router.setAI(&f.ai);
    f.router.runAIAction(textClip(QStringLiteral("hello")), AIAction::summarize);
    EXPECT_EQ(f.controller.navigation().page(), SettingsPage::ai);
    EXPECT_EQ(f.controller.window()->windowTitle(), QStringLiteral("智能"));
    f.router.setSettings(nullptr);
}

} // namespace

// A key typed on the AI or the OCR page and not saved is not lost to a switch of page, a
// close or a quit: each asks "保存所做的更改？" first. "保存" stores it in the keyring and
// then goes on, a refused save stays on the page, which says why; "不保存" gives the
// field back; "取消" changes nothing. An end nobody is asked about writes no key to a file.
TEST_F(SettingsWindowTest, KeysTypedAndNotSavedAskBeforeTheirPageGoes)
{
    const struct Page {
        const char *what;
        SettingsPage page;
        QString service, account;
        QStringList typed;
        QString stored; // what the keyring holds after a save of `typed`
        QString storedAgain; // and of `typed` with "-2" after the first key
        QString title; // how the quit's question names them
    } pages[] = {
        {"AI", SettingsPage::ai, AICredentials::service, AICredentials::account, {QStringLiteral("sk-typed")},
         QStringLiteral("sk-typed"), QStringLiteral("sk-typed-2"), QStringLiteral("· API Key")},
        {"OCR", SettingsPage::ocr, BaiduKeys::secretService, BaiduKeys::secretAccount,
         {QStringLiteral("api-typed"), QStringLiteral("secret-typed")}, BaiduKeys{"api-typed", "secret-typed"}.json(),
         BaiduKeys{"api-typed-2", "secret-typed"}.json(), QStringLiteral("· 百度 OCR 密钥")},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        UnsavedEdits::setEnding(false);
        WindowFixture f;
        f.defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
        QMainWindow *window = f.controller.window();
        QList<QLineEdit *> fields;
        const auto open = [&] {
            f.controller.showSettingsPage(p.page);
            QWidget *page = f.controller.view()->page();
            if (auto *ai = qobject_cast<AISettingsPage *>(page)) {
                EXPECT_TRUE(waitUntil([&] { return ai->keyLoaded(); }));
                fields = {ai->keyField()};
            } else if (auto *ocr = qobject_cast<OCRSettingsSection *>(page)) {
                EXPECT_TRUE(waitUntil([&] { return ocr->loaded() && !ocr->busy(); }));
                fields = {ocr->apiKey(), ocr->secretKey()};
            }
            ASSERT_EQ(fields.size(), p.typed.size());
            for (qsizetype i = 0; i < fields.size(); ++i) {
                fields[i]->setFocus();
                fields[i]->selectAll();
                QTest::keyClicks(fields[i], p.typed[i]);
            }
        };
        const auto answer = [&](QMessageBox *question, const char *button) {
            ASSERT_NE(question, nullptr);
            QTest::mouseClick(question->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        };
        const auto stored = [&] { return f.secrets.stored(p.service, p.account); };
        open();
        ASSERT_FALSE(HasFailure());

        // Another page: asked; "取消" stays on the page with the keys as typed, its
        // toolbar item still the checked one.
        f.click(SettingsPage::about);
        answer(f.keysQuestion(), "keepEditing");
        runEventLoopFor(50);
        EXPECT_EQ(f.controller.navigation().page(), p.page);
        EXPECT_EQ(f.checkedPage(), SettingsPages::rawValue(p.page));
        EXPECT_EQ(fields.first()->text(), p.typed.first());

        // Escape closes the window only after the question: "不保存" gives the keys up,
        // and nothing reaches the keyring.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        answer(f.keysQuestion(), "discardChanges");
        EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
        EXPECT_EQ(stored(), std::nullopt);

        // "保存" at the close: stored in the keyring, then closed.
        open();
        window->close();
        answer(f.keysQuestion(), "saveChanges");
        EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
        EXPECT_EQ(stored(), p.stored);

        // A save the keyring refuses keeps the page and the keys, and says why.
        open();
        fields.first()->setText(fields.first()->text() + QStringLiteral("-2"));
        f.secrets.failNext(SecretStore::Failure::denied);
        f.click(SettingsPage::general);
        answer(f.keysQuestion(), "saveChanges");
        runEventLoopFor(100);
        EXPECT_EQ(f.controller.navigation().page(), p.page);
        EXPECT_EQ(fields.first()->text(), p.typed.first() + QStringLiteral("-2"));
        EXPECT_EQ(stored(), p.stored);

        // The user's quit names the keys and, answered "保存", quits once the keyring has
        // them; nothing asks again at the window's close after that.
        int quits = 0;
        UnsavedEdits::confirmQuit([&] {
            ++quits;
            UnsavedEdits::setEnding(true);
            window->close();
        });
        QMessageBox *quitQuestion = UnsavedEdits::quitQuestion();
        ASSERT_NE(quitQuestion, nullptr);
        EXPECT_TRUE(quitQuestion->informativeText().contains(p.title)) << quitQuestion->informativeText().toStdString();
        answer(quitQuestion, "saveChanges");
        EXPECT_TRUE(waitUntil([&] { return quits == 1 && !window->isVisible(); }));
        EXPECT_EQ(stored(), p.storedAgain);
        EXPECT_EQ(f.keysQuestion(200), nullptr);

        // An end nobody is asked about: the keys stay in no file.
        UnsavedEdits::setEnding(false);
        open();
        fields.first()->setText(QStringLiteral("never-in-a-file"));
        EXPECT_TRUE(UnsavedEdits::keepDrafts().isEmpty());
        QDirIterator files(TestEnvironment::home(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("never-in-a-file")) << file.fileName().toStdString();
        }
        UnsavedEdits::setEnding(false);
    }
}
