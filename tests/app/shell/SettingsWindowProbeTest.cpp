/*
 * Opens the real settings window over fake services and reads back the JSON state file that
 * SettingsWindowProbe writes for it. In both tests the probe is attached before the window is
 * shown, a page is selected, and the file is read again and again until it describes that page.
 * Only then are its entries compared with the live widgets or with the stored keys.
 */
#include "SettingsTestSupport.h"

#include "aiactions/AICredentials.h"
#include "desktop/WindowPresenter.h"
#include "imagetables/ImageTableExporter.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"
#include "shell/SettingsWindowProbe.h"
#include "tables/BaiduKeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

// The state file the settings window writes for end-to-end tests holds what the page
// shows, but of the key fields only how long their text is: no secret reaches a file.
TEST(SettingsWindowProbe, TheStateFileSaysHowLongAKeyIsNeverWhatItIs)
{
    SettingsFixture f;
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    SettingsWindowController controller{f.services, f.router, presenter};
    const QString aiKey = QStringLiteral("sk-probe-0123456789");
    const BaiduKeys ocrKeys{QStringLiteral("ocr-api-4567"), QStringLiteral("ocr-secret-89ab")};
    // The keys are stored before the window is opened, so the pages have to fetch them from the
    // secret store and nothing is typed into the fields.
    f.secrets.write(AICredentials::service, AICredentials::account, aiKey, &controller, {});
    f.secrets.write(BaiduKeys::secretService, BaiduKeys::secretAccount, ocrKeys.json(), &controller, {});
    f.defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    const QString path = TestEnvironment::home() + QStringLiteral("/settings-state.json");
    SettingsWindowProbe probe(&controller, path);
    controller.showSettings();

    const struct {
        SettingsPage page;
        QList<std::pair<QString, QString>> fields; // object name, the key it shows
    } cases[] = {
        {SettingsPage::ai, {{QStringLiteral("aiKeyField"), aiKey}}},
        {SettingsPage::ocr, {{QStringLiteral("ocrApiKey"), ocrKeys.apiKey}, {QStringLiteral("ocrSecretKey"), ocrKeys.secretKey}}},
    };
    for (const auto &c : cases) {
        controller.selectPage(c.page);
        QWidget *page = controller.view()->page();
        ASSERT_NE(page, nullptr);
        // The keys read from the store into their fields.
        ASSERT_TRUE(waitUntil([&] {
            // Every field of the page must show its key and be enabled before the file is looked
            // at. An empty field would make the search for the key in the file meaningless.
            for (const auto &[name, key] : c.fields) {
                auto *field = page->findChild<QLineEdit *>(name);
                if (!field || field->text() != key || !field->isEnabled())
                    return false;
            }
            return true;
        })) << SettingsPages::rawValue(c.page).toStdString();
        // What the file holds once written after that.
        QByteArray written;
        // The file may still describe the previous page or a moment before the keys had arrived,
        // so it is read until the first field is listed as enabled. The bytes are kept outside the
        // lambda, so the checks below use the very reading that met the condition.
        ASSERT_TRUE(waitUntil([&] {
            QFile file(path);
            written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            const QJsonObject controls = QJsonDocument::fromJson(written).object().value(QLatin1String("controls")).toObject();
            return controls.contains(c.fields.first().first)
                   && controls.value(c.fields.first().first).toObject().value(QLatin1String("enabled")).toBool();
        }));
        const QJsonObject controls = QJsonDocument::fromJson(written).object().value(QLatin1String("controls")).toObject();
        for (const auto &[name, key] : c.fields) {
            // Searches the raw bytes of the whole file, so a key would be found under any entry
            // and not just under its own field.
            EXPECT_FALSE(written.contains(key.toUtf8())) << name.toStdString();
            const QJsonObject field = controls.value(name).toObject();
            EXPECT_FALSE(field.contains(QLatin1String("text"))) << name.toStdString();
            // The length is that of the key itself: 19 for the AI key above and 12 for the OCR API
            // key.
            EXPECT_EQ(field.value(QLatin1String("length")).toInt(), key.size()) << name.toStdString();
        }
    }
}

// The state names the page's scroll bar while the page is longer than the window, and
// only then: end-to-end tests turn the wheel over it, where no control takes the turn.
TEST(SettingsWindowProbe, TheStateNamesThePageScrollBarWhereThePageScrolls)
{
    SettingsFixture f;
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    SettingsWindowController controller{f.services, f.router, presenter};
    const QString path = TestEnvironment::home() + QStringLiteral("/settings-scroll-state.json");
    SettingsWindowProbe probe(&controller, path);
    controller.showSettings();

    const struct {
        SettingsPage page;
        bool scrolls;
    } cases[] = {{SettingsPage::ai, true}, {SettingsPage::about, false}, {SettingsPage::exportPage, true}};
    // The page without a scroll bar stands between two that have one, so the entry has to vanish
    // from the file and then come back.
    for (const auto &c : cases) {
        SCOPED_TRACE(SettingsPages::rawValue(c.page).toStdString());
        controller.selectPage(c.page);
        QJsonObject content;
        // Waits until the file names the selected page. The content is taken from the same
        // reading, so the two belong together.
        ASSERT_TRUE(waitUntil([&] {
            QFile file(path);
            const QJsonObject state = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                                                     : QJsonObject();
            content = state.value(QLatin1String("content")).toObject();
            return state.value(QLatin1String("page")).toString() == SettingsPages::rawValue(c.page);
        }));
        const QScrollBar *bar = controller.view()->scrollArea()->verticalScrollBar();
        // Checks the case's own assumption against the live scroll bar. If a page grows or shrinks
        // past the window's height, the test stops here and not at the file's entry.
        ASSERT_EQ(bar->isVisible(), c.scrolls) << "the page's length is what the case says";
        ASSERT_EQ(content.contains(QLatin1String("scrollBar")), c.scrolls);
        if (!c.scrolls)
            continue;
        const QJsonObject named = content.value(QLatin1String("scrollBar")).toObject();
        // The file gives positions on the screen, so the bar's corner is converted to global
        // coordinates before the two are compared.
        const QPoint corner = bar->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(named.value(QLatin1String("x")).toInt(), corner.x());
        EXPECT_EQ(named.value(QLatin1String("y")).toInt(), corner.y());
        EXPECT_EQ(named.value(QLatin1String("h")).toInt(), bar->height());
        // Inside the content, at its right edge.
        EXPECT_EQ(named.value(QLatin1String("x")).toInt() + named.value(QLatin1String("w")).toInt(),
                  content.value(QLatin1String("x")).toInt() + content.value(QLatin1String("w")).toInt());
    }
}
