// The four pages as the settings window shows them: each in a 660×440 window, inside a
// scroll area with the window's padding, light and dark, in Chinese and English. With
// VASTEL_SCREENSHOT_DIR set the pictures are kept there to be looked at (the visible
// part and the whole page).
#include "ColourTestSupport.h"
#include "LoopbackTestClient.h"
#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "TextFitTestSupport.h"
#include "aisettings/AISettingsPage.h"
#include "aisettings/MCPPortDialog.h"
#include "aisettings/PromptEditorView.h"
#include "appchooser/ApplicationChooserDialog.h"
#include "appchooser/IgnoredApplicationsModel.h"
#include "appchooser/InstalledApplications.h"
#include "appearance/AppAppearance.h"
#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "historysync/ICloudSyncService.h"
#include "mcpserver/MCPAgentConnections.h"
#include "mcpserver/MCPServer.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSyncFolder.h"
#include "platform/freedesktop/DesktopEntries.h"
#include "settings/Localization.h"
#include "settingswindow/CaptureSettingsPage.h"
#include "settingswindow/PrivacySettingsPage.h"
#include "settingswindow/ShortcutSettingsPage.h"
#include "settingswindow/SyncSettingsPage.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/ExportTemplateStore.h"
#include "store/ImageExportTemplateStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace storetest;

// The share of pixels that differ from the window's background: the page draws
// something, not an empty frame.
double drawnShare(const QImage &image, const QColor &background)
{
    // Samples every second pixel of every second row, a quarter of the picture: at 660×440 that is
    // 330 × 220 = 72,600 samples, so a share above 0.02 takes more than 1,452 drawn ones.
    int drawn = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Lightness runs from 0 to 255 and the distance counts both ways, so one test serves
            // dark on light and light on dark. Against a ground of 239 a pixel of 215 is still
            // ground (24 apart) and one of 214 is drawn; faint shading stays out of the share.
            drawn += qAbs(c.lightness() - background.lightness()) > 24 ? 1 : 0;
            ++count;
        }
    }
    // An empty picture gives 0, which fails the callers' lower bound instead of dividing by zero.
    return count ? double(drawn) / count : 0;
}

// Every text a page shows or tells assistive tools that holds a Chinese character:
// none may be left in the English interface but the user's own data.
bool holdsChinese(const QString &text)
{
    // The range takes in CJK punctuation and kana as well as the ideographs up to U+9FFF.
    // Full-width forms such as （ at U+FF08 and the ellipsis at U+2026 lie outside it, so a text
    // made of these alone passes.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF; });
}

// Walks the descendants of `page`, hidden ones included, but not `page` itself. A text found in
// two places, such as a tool tip repeated as the accessible name, is listed twice, so callers have
// to remove every occurrence of an allowed text.
QStringList chineseTexts(const QWidget *page)
{
    QStringList texts;
    const auto take = [&texts](const QString &text) {
        if (holdsChinese(text))
            texts << text;
    };
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        take(widget->toolTip());
        take(widget->accessibleName());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            take(label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            take(button->text());
        // The placeholder belongs to the interface; what the field holds is data and is left out.
        if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            take(field->placeholderText());
        if (const auto *picker = qobject_cast<const QComboBox *>(widget)) {
            // Takes each entry, not just the current one: the others would be seen only with the
            // list open.
            for (int i = 0; i < picker->count(); ++i)
                take(picker->itemText(i));
        }
    }
    return texts;
}

// The settings window's page area: a 660×440 window, a scroll area, 32 px left and right
// and 20 px above and below the page.
class PageWindow {
public:
    // Takes over a page made with new: the layout puts it under `content`, the scroll area owns
    // `content` and `window` owns the scroll area, so the page is deleted with this object. A page
    // on the stack or with another owner would be deleted twice.
    explicit PageWindow(QWidget *page)
    {
        window.resize(660, 440);
        auto *scroll = new QScrollArea(&window);
        scroll->setFrameShape(QFrame::NoFrame);
        // The content follows the width of the viewport, so the page is laid out at the width it
        // really gets and only its height scrolls.
        scroll->setWidgetResizable(true);
        // With no horizontal bar a page that is too wide would simply lose its right edge;
        // fitsTheWidth() is the check that notices.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // Left and right make the 64 px that fitsTheWidth() takes off the viewport: a viewport of
        // 660 leaves the page 596, and less when a vertical scroll bar takes its share. Change
        // both together.
        column->setContentsMargins(32, 20, 32, 20);
        column->addWidget(page);
        scroll->setWidget(content);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        area = scroll;
        this->page = page;
        window.show();
        // Showing only queues the layout and paint events; they have to run before a picture or a
        // measurement means anything.
        runEventLoopFor(60);
    }

    QImage visible() { return window.grab().toImage(); }
    // The whole page as it would scroll by, in one picture as wide as the window.
    QImage whole()
    {
        // heightForWidth() is -1 for a layout whose height does not depend on its width, and the
        // size hint wins then; with wrapped labels the larger of the two leaves room for all
        // lines. The content keeps this size afterwards, so visible() has to be called first.
        QWidget *content = area->widget();
        const int height = content->heightForWidth(area->viewport()->width());
        content->resize(area->viewport()->width(), qMax(height, content->sizeHint().height()));
        return content->grab().toImage();
    }
    // The page needs no more width than the window gives it.
    bool fitsTheWidth() const { return page->minimumSizeHint().width() <= area->viewport()->width() - 64; }

    // Held by value and owner of the whole tree: `area` and `page` point into it and are valid as
    // long as this object lives.
    QWidget window;
    QScrollArea *area = nullptr;
    QWidget *page = nullptr;
};

class SettingsPagesLookTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Fusion paints its controls from the application palette, so the dark palette set in a
        // test reaches them; a native style may keep colours of its own.
        QApplication::setStyle(QStringLiteral("Fusion"));
        ASSERT_TRUE(apps.isValid());
        const QString applications = apps.filePath(QStringLiteral("applications"));
        // The applications come from these entries in a temporary folder, so the pictures do not
        // depend on what the machine has installed.
        const struct {
            const char *id;
            const char *name;
            QColor colour;
        } entries[] = {
            {"org.keepassxc.KeePassXC", "KeePassXC", QColor(0x6c, 0xac, 0x4d)},
            {"org.gnome.World.Secrets", "Secrets", QColor(0x3d, 0x84, 0xe6)},
        };
        for (const auto &e : entries) {
            const QString icon = apps.filePath(QString::fromLatin1(e.id) + QStringLiteral(".png"));
            // An alpha channel and a transparent fill keep the area outside the rounded corners
            // clear, on a light page as on a dark one.
            QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(e.colour);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(22, 18, 20, 20));
            // The bar starts at y 34, inside the circle that reaches down to 38, so the two white
            // shapes join into a keyhole.
            painter.drawRect(QRectF(29, 34, 6, 16));
            // Painting is finished before the picture is saved.
            painter.end();
            picture.save(icon);
            // The file name without .desktop is the application's id, the same string as in the
            // ignored list below. The icon is given by its full path, so no icon theme is needed.
            writeTestFile(applications + u'/' + QString::fromLatin1(e.id) + QStringLiteral(".desktop"),
                          "[Desktop Entry]\nType=Application\nName=" + QByteArray(e.name) + "\nExec=x\nIcon=" + icon.toUtf8()
                              + "\n");
        }
        // Made only now that the desktop files and their icons are on disk.
        desktopEntries = std::make_unique<DesktopEntries>(QStringList{applications});
        installed = std::make_unique<InstalledApplications>(*desktopEntries);
        // One id per line. The first two are the desktop files written above; the last two match
        // neither file name, so the list also holds entries without a desktop file in this folder.
        preferences.setIgnoredApps(QStringLiteral("org.keepassxc.KeePassXC\norg.gnome.World.Secrets\nkeepassxc\n1password"));
        PromptTemplate weekly;
        weekly.id = QStringLiteral("custom.weekly");
        weekly.icon = QStringLiteral("sparkles");
        // A Chinese title the user typed: it stays Chinese in the English interface, and drawAll()
        // removes exactly this string from its findings. Change it in both places.
        weekly.title = QStringLiteral("周报润色");
        weekly.prompt = QStringLiteral("…");
        weekly.enabled = true;
        weekly.shortcut = KeyboardShortcut{40, KeyboardShortcut::control | KeyboardShortcut::option | KeyboardShortcut::command,
                                           QStringLiteral("k")};
        // Stored before syncTemplates() below, which gets the templates read back from the
        // preferences.
        preferences.setPromptTemplates({weekly});
        shortcuts.start({});
        shortcuts.syncTemplates(preferences.promptTemplates());

        ASSERT_TRUE(syncDir.isValid());
        preferences.setSyncFolder(syncDir.path());
        // Only built here, not started; the Sync test starts it with its store.
        sync = std::make_unique<ICloudSyncService>(preferences, sharedFolder, folder.filePath(QStringLiteral("deletions.json")));
    }
    void TearDown() override
    {
        // The pointer is null when an assertion ended SetUp() early, since TearDown() runs even
        // then. Otherwise a sync still under way gets up to two seconds to finish before the
        // service is destroyed.
        if (sync)
            waitUntil([this] { return !sync->syncing(); }, 2000);
        sync.reset();
        // Palette and language belong to the whole process and would carry over into the tests
        // that run next.
        QApplication::setPalette(QPalette());
        Localization::install(Localization::sourceLanguage);
    }

    using Builder = std::function<QWidget *()>;

    // Draws the page in the four looks and checks each picture.
    // `ownNames`: names the user's data brings (a template's), which stay as stored.
    void drawAll(const QString &name, const Builder &build, const QStringList &ownNames = {})
    {
        // The light picture of each language is kept for the comparison after the loops.
        QImage chineseLight;
        QImage englishLight;
        for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
            for (const bool dark : {false, true}) {
                // Language and palette are set before build(), so every look gets a new page made
                // under them. This checks how a page is built, not how an open one changes.
                Localization::install(language);
                QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
                PageWindow view(build());
                // The applications load in their own time; without the wait the picture could show
                // the list before their names and icons are there.
                if (name == QStringLiteral("privacy"))
                    waitUntil([this] { return installed->isLoaded(); });
                runEventLoopFor(40);
                // Taken before whole(), which stretches the content and leaves it stretched.
                const QImage visible = view.visible();
                const QImage whole = view.whole();
                // For the capture page in English and dark this gives "capture-en-dark", kept as
                // "settings-capture-en-dark" and the same with "-whole".
                const QString look = QStringLiteral("%1-%2-%3").arg(name, language == QStringLiteral("en") ? QStringLiteral("en") : QStringLiteral("zh"),
                                                                    dark ? QStringLiteral("dark") : QStringLiteral("light"));
                keepScreenshot(visible, QStringLiteral("settings-") + look);
                keepScreenshot(whole, QStringLiteral("settings-") + look + QStringLiteral("-whole"));
                // The picture is in device pixels: at a ratio of 2 it must be 1320×880. A failure
                // leaves drawAll() at once, so the remaining looks are not drawn.
                ASSERT_EQ(visible.size(), QSize(660, 440) * visible.devicePixelRatio()) << look.toStdString();
                // The two bounds lie far apart, so a page that kept the ground of the other theme
                // fails on either side.
                if (dark)
                    EXPECT_LT(meanLightness(visible), 0.3) << look.toStdString();
                else
                    EXPECT_GT(meanLightness(visible), 0.75) << look.toStdString();
                EXPECT_GT(drawnShare(visible, QApplication::palette().color(QPalette::Window)), 0.02) << look.toStdString();
                EXPECT_TRUE(view.fitsTheWidth()) << look.toStdString() << " needs "
                                                 << view.page->minimumSizeHint().width();
                // Runs after whole() has given the content its full height, so a text is not
                // reported just because the small window made the page scroll.
                const QStringList cut = cutTexts(view.page);
                EXPECT_TRUE(cut.isEmpty()) << look.toStdString() << ": " << cut.join(QStringLiteral(" | ")).toStdString();
                if (!dark)
                    (language == QStringLiteral("en") ? englishLight : chineseLight) = visible;
                if (language == QStringLiteral("en")) {
                    // What may stay is taken away in steps: the template's title as a whole text,
                    // texts that begin with one of `ownNames`, then language names inside longer
                    // texts. Anything Chinese still left is an untranslated text.
                    QStringList left = chineseTexts(view.page);
                    left.removeAll(QStringLiteral("周报润色")); // a template's title as the user typed it
                    // Matching the beginning also lets through a text that adds something after
                    // the name. `ownNames` must hold no empty string, since every text starts with
                    // that and the check would find nothing.
                    for (const QString &own : ownNames)
                        left.removeIf([&own](const QString &text) { return text.startsWith(own); });
                    // The languages by their own names, also inside a text (an example of them).
                    for (QString &text : left) {
                        // `name` is a language here and hides the page's name from the parameter.
                        for (const QString &name : AISettingsPage::languages())
                            text.remove(name);
                    }
                    // Cutting out the language names leaves the shortened texts in the list, so
                    // those without Chinese are dropped only now.
                    left.removeIf([](const QString &text) { return !holdsChinese(text); });
                    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
                }
            }
        }
        // Equal pictures would mean that the change of language did not reach the page.
        EXPECT_NE(chineseLight, englishLight) << name.toStdString();
    }

    QTemporaryDir apps;
    QTemporaryDir syncDir;
    // Declared before `installed`, which is built on it, and so destroyed after it.
    std::unique_ptr<DesktopEntries> desktopEntries;
    std::unique_ptr<InstalledApplications> installed;
    FakeGlobalHotKeys hotKeys;
    // Built with `hotKeys`, which therefore has to stay declared above.
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakeSyncFolder sharedFolder;
    FakeFileChooser chooser;
    std::unique_ptr<ICloudSyncService> sync;
};

TEST_F(SettingsPagesLookTest, Capture)
{
    // Set once before the pages are built, so the four looks show the same choice.
    QSet<CaptureType> types{CaptureType::text, CaptureType::link, CaptureType::image, CaptureType::files};
    preferences.setCaptureTypes(types);
    drawAll(QStringLiteral("capture"), [this] { return new CaptureSettingsPage(preferences); });
}

TEST_F(SettingsPagesLookTest, Shortcuts)
{
    // The key of convert is given to the table slot as well, a duplicate. This happens in the
    // builder, not once beforehand, so it runs after the look's language is installed.
    drawAll(QStringLiteral("shortcuts"), [this] {
        // A refused key leaves its message at the foot of the page.
        shortcuts.update(shortcuts.convert(), ShortcutSlot::table);
        return new ShortcutSettingsPage(shortcuts, preferences);
    });
}

TEST_F(SettingsPagesLookTest, Privacy)
{
    drawAll(QStringLiteral("privacy"), [this] {
        auto *page = new PrivacySettingsPage(preferences, *installed);
        page->model()->setSelectedID(QStringLiteral("org.gnome.World.Secrets"));
        return page;
    });
}

TEST_F(SettingsPagesLookTest, ApplicationChooser)
{
    // Two looks instead of four: Chinese goes with light and English with dark, so each language
    // and each theme is seen once.
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        const bool dark = language == QStringLiteral("en");
        Localization::install(language);
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        PrivacySettingsPage page(preferences, *installed);
        page.show();
        page.chooseApplicationToIgnore();
        ApplicationChooserDialog *chooser = page.chooser();
        ASSERT_NE(chooser, nullptr);
        // Both are needed: the dialog on screen for the picture, and the applications loaded for
        // the row chosen next.
        ASSERT_TRUE(waitUntil([&] { return chooser->isVisible() && installed->isLoaded(); }));
        // The second row; until the list holds two applications this index would be invalid and
        // nothing would be selected.
        chooser->list()->setCurrentIndex(chooser->list()->model()->index(1, 0));
        runEventLoopFor(40);
        const QImage picture = chooser->grab().toImage();
        keepScreenshot(picture, QStringLiteral("settings-chooser-") + (dark ? QStringLiteral("en-dark") : QStringLiteral("zh-light")));
        if (dark)
            EXPECT_LT(meanLightness(picture), 0.3);
        else
            EXPECT_GT(meanLightness(picture), 0.75);
        if (language == QStringLiteral("en")) {
            const QStringList left = chineseTexts(chooser);
            EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
        }
        // Closes the dialog before the page that opened it goes out of scope.
        chooser->reject();
    }
}

TEST_F(SettingsPagesLookTest, Sync)
{
    ClipboardStore &clips = storeWith({storedTextClip(QStringLiteral("one"))});
    preferences.setICloudSync(true);
    sync->start(clips);
    // Waits until one sync is complete and none is running, so the pages show a finished sync
    // rather than a passing state.
    ASSERT_TRUE(waitUntil([this] { return sync->lastSync().has_value() && !sync->syncing(); }));
    drawAll(QStringLiteral("sync"), [this] { return new SyncSettingsPage(preferences, *sync, chooser); });
}

TEST_F(SettingsPagesLookTest, Export)
{
    // A local the pages are built with. That works because drawAll() deletes each page before it
    // returns.
    ImageExportTemplateStore styles(defaults);
    // The stores name their built-in entries in the language of their start.
    QStringList names;
    for (const ExportTemplateFile &file : preferences.templateStore().templates())
        names << file.name;
    for (const ImageExportTemplateFile &file : styles.templates())
        names << file.name;
    // The names collected above go in as `ownNames`: they are in the language the stores started
    // with and do not follow the switch to English.
    drawAll(QStringLiteral("export"), [&] { return new ExportSettingsPage(preferences, styles, {}); }, names);
}

// The Word template editor as the settings window's card holds it (628 x 408), and its
// whole form; the image style editor's sheet. In the four looks, nothing left in Chinese
// in English but the user's own names.
TEST_F(SettingsPagesLookTest, TemplateEditors)
{
    ImageExportTemplateStore styles(defaults);
    // A copy: the name, font and background changed below do not touch the stored template.
    ExportTemplateFile report = preferences.templateStore().activeTemplate();
    report.name = QStringLiteral("季度报告");
    report.style.headings[0].chineseFont = QStringLiteral("Noto Serif CJK SC");
    report.style.background.kind = PageBackground::Kind::solid;
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        for (const bool dark : {false, true}) {
            Localization::install(language);
            QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
            const QString look = QStringLiteral("%1-%2").arg(language == QStringLiteral("en") ? QStringLiteral("en") : QStringLiteral("zh"),
                                                             dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ExportTemplateEditor editor(report, true, false, chooser);
            editor.resize(628, 408);
            editor.show();
            // Clicked before the first picture, so both pictures and the width check see the form
            // after the toggle. The lookup goes by object name; if the editor renames the button,
            // this is a null pointer.
            editor.findChild<QToolButton *>(QStringLiteral("headingSpacingToggle"))->click();
            runEventLoopFor(60);
            const QImage card = editor.grab().toImage();
            keepScreenshot(card, QStringLiteral("settings-template-editor-") + look);
            auto *scroll = editor.findChild<QScrollArea *>(QStringLiteral("editorScroll"));
            QWidget *form = scroll->widget();
            // Stretches the form to its full height for the second picture; `card` was grabbed
            // before, at the size of the window's card.
            form->resize(scroll->viewport()->width(), form->sizeHint().height());
            keepScreenshot(form->grab().toImage(), QStringLiteral("settings-template-editor-") + look + QStringLiteral("-whole"));
            // The form needs no more width than the card gives it.
            EXPECT_LE(form->minimumSizeHint().width(), scroll->viewport()->width()) << look.toStdString();

            ImageStyleEditorSession session{QUuid::createUuid(), styles.activeTemplate(), false};
            ImageStyleEditor sheet(session, styles);
            sheet.show();
            runEventLoopFor(60);
            const QImage sheetPicture = sheet.grab().toImage();
            keepScreenshot(sheetPicture, QStringLiteral("settings-style-editor-") + look);
            auto *styleScroll = sheet.findChild<QScrollArea *>(QStringLiteral("editorScroll"));
            EXPECT_LE(styleScroll->widget()->minimumSizeHint().width(), styleScroll->viewport()->width()) << look.toStdString();

            // The form has its full height by now, so texts further down are measured with the
            // room they need.
            const QStringList cut = cutTexts(&editor) + cutTexts(&sheet);
            EXPECT_TRUE(cut.isEmpty()) << look.toStdString() << ": " << cut.join(QStringLiteral(" | ")).toStdString();
            for (const QImage &picture : {card, sheetPicture}) {
                if (dark)
                    EXPECT_LT(meanLightness(picture), 0.3) << look.toStdString();
                else
                    EXPECT_GT(meanLightness(picture), 0.75) << look.toStdString();
                EXPECT_GT(drawnShare(picture, QApplication::palette().color(QPalette::Window)), 0.02) << look.toStdString();
            }
            if (language == QStringLiteral("en")) {
                // Here the two names are removed only as whole texts, unlike the match by
                // beginning in drawAll(); a label that added something to a name would be
                // reported.
                QStringList left = chineseTexts(&editor) + chineseTexts(&sheet);
                left.removeAll(QStringLiteral("季度报告"));       // the template's own name
                left.removeAll(styles.activeTemplate().name);     // the style's own name
                EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
            }
        }
    }
}

TEST_F(SettingsPagesLookTest, AI)
{
    ClipboardStore &clips = storeWith({storedTextClip(QStringLiteral("one"))});
    preferences.setAiEnabled(true);
    preferences.setAiModel(QStringLiteral("gpt-4o-mini"));
    preferences.setAiTranslationLanguage(QStringLiteral("Italiano"));
    // The presets come first and the custom template from SetUp() after them, so the page lists
    // both kinds.
    QList<PromptTemplate> templates = PromptTemplate::presets();
    templates.append(preferences.promptTemplates());
    preferences.setPromptTemplates(templates);
    preferences.setMcpEnabled(true);
    // A port found free at run time keeps the server from meeting one already in use. It is
    // stored, like the switch above, before the server is made from these preferences.
    preferences.setMcpPort(LoopbackTest::freePort());
    preferences.setMcpClients({MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("t1")),
                               MCPClient::make(QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral("t2"))});
    FakeSecretStore secrets;
    // The key is in the store before any page is built, so each page has one to load.
    secrets.write(QStringLiteral("app.vastel.clipboard.ai"), QStringLiteral("api-key"), QStringLiteral("sk-look"), nullptr, {});
    MCPServer server(clips, preferences);
    MCPAgentConnections agents(preferences, server);
    // The pages are to show a running server; if it does not start, the test stops here instead of
    // drawing another state.
    ASSERT_TRUE(waitUntil([&] { return server.running(); }));
    drawAll(QStringLiteral("ai"), [&]() -> QWidget * {
        auto *page = new AISettingsPage(preferences, secrets, server, agents, *clipboard);
        // The page reads the key in its own time, so the builder hands it over only once that is
        // done, or after the wait runs out.
        waitUntil([page] { return page->keyLoaded(); });
        return page;
    });
}

TEST_F(SettingsPagesLookTest, PromptEditorAndPortDialog)
{
    PromptTemplate edited = PromptTemplate::presets().first();
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        const bool dark = language == QStringLiteral("en");
        Localization::install(language);
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        // Asked for again after the language is installed, so preset texts that depend on the
        // language are those of this round and not of the one before.
        edited = PromptTemplate::presets().first();
        PromptEditorView editor(preferences, edited, false);
        MCPPortDialog port(preferences);
        port.field()->setText(QStringLiteral("80"));
        // Submitted before the dialog is shown, so the picture holds its answer to port 80.
        port.change();
        // The casts give both widgets one type, which the initializer list needs.
        for (QWidget *shown : {static_cast<QWidget *>(&editor), static_cast<QWidget *>(&port)}) {
            shown->show();
            runEventLoopFor(40);
            const QImage picture = shown->grab().toImage();
            const QString name = shown == &editor ? QStringLiteral("prompt-editor") : QStringLiteral("port-dialog");
            keepScreenshot(picture, QStringLiteral("settings-") + name + (dark ? QStringLiteral("-en-dark") : QStringLiteral("-zh-light")));
            if (dark)
                EXPECT_LT(meanLightness(picture), 0.3) << name.toStdString();
            else
                EXPECT_GT(meanLightness(picture), 0.75) << name.toStdString();
            EXPECT_GT(drawnShare(picture, QApplication::palette().color(QPalette::Window)), 0.02) << name.toStdString();
            // Dark stands for English in this loop, so only that round looks for Chinese left
            // over.
            if (dark) {
                const QStringList left = chineseTexts(shown);
                EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
            }
        }
    }
}

} // namespace
