// The OCR settings section with secrets in memory and the on-device engine played by a
// fake: the engine picker and its note, and loading, saving, deleting and re-reading
// the key pair, with every outcome shown under the buttons. Set VASTEL_SHOTS_DIR to keep
// a picture of the section in each look (they are checked here too).
#include "FakeLocalTableEngine.h"
#include "PlatformTestSupport.h"

#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "imagetables/ImageTableExporter.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "platform/fake/FakeSecretStore.h"
#include "settings/UserDefaults.h"
#include "settingswindow/OCRSettingsSection.h"
#include "tables/BaiduKeys.h"
#include "views/PreferenceNote.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks straight into the fake store without going through the section, so a test sees what was
// really kept. The result is empty when no entry exists, which is not the same as an entry holding
// an empty string.
std::optional<QString> storedKeys(const FakeSecretStore &secrets)
{
    return secrets.stored(BaiduKeys::secretService, BaiduKeys::secretAccount);
}

// Each test gets a fresh fixture, so preferences and secrets don't carry over between tests.
// `loader` holds the address of `engine`, so `engine` must stay declared before it. Sections are
// built on references to these members and must be destroyed before the fixture, which holds as
// long as they are locals of a test body.
class OCRSettingsSectionTest : public ::testing::Test {
protected:
    UserDefaults defaults;
    FakeSecretStore secrets;
    FakeLocalTableEngine engine;
    LocalTableEngineLoader loader{&engine};

    // Style and palette belong to the whole application, not to the fixture. Without this reset,
    // the dark palette set by the theme test would carry over into tests run later in the same
    // process.
    void TearDown() override
    {
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // Puts a value in the store before a section reads it. The write reports through a callback,
    // so the helper waits for it; that also keeps `context` and `done` alive until the callback
    // has run. A failed ASSERT leaves only this helper, not the calling test.
    void storeKeys(const QString &value)
    {
        QObject context;
        bool done = false;
        secrets.write(BaiduKeys::secretService, BaiduKeys::secretAccount, value, &context, [&](const auto &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // A section as the settings window shows it: shown, its keys read.
    std::unique_ptr<OCRSettingsSection> shown()
    {
        auto section = std::make_unique<OCRSettingsSection>(defaults, secrets, loader);
        section->resize(640, 360);
        // Visibility checks depend on this: Qt reports a child as visible only when its ancestors
        // are shown too.
        section->show();
        // EXPECT and not ASSERT, because ASSERT macros can only be used in functions returning
        // void.
        EXPECT_TRUE(waitUntil([&] { return !section->busy(); }));
        return section;
    }
    static void save(OCRSettingsSection &section)
    {
        // Works for a refused save as well: if the section never becomes busy, the wait ends at
        // once.
        section.saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !section.busy(); }));
    }
    static void type(QLineEdit *field, const QString &text)
    {
        // Clearing first makes `text` the whole content, so an empty `text` just leaves the field
        // empty.
        field->clear();
        QTest::keyClicks(field, text);
    }
    static void shoot(QWidget &section, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VASTEL_SHOTS_DIR");
        // With the variable unset or empty nothing is written. `mkpath` also succeeds when the
        // directory already exists.
        if (!dir.isEmpty() && QDir().mkpath(dir))
            section.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // How many pixels of the picture are near `colour`.
    static int pixelsNear(const QImage &picture, const QColor &colour)
    {
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QColor c = QColor::fromRgb(pixels.pixel(x, y));
                // The three channel differences are summed and the comparison adds 0 or 1 to the
                // count. Against black, (20, 20, 19) gives 59 and counts, while (20, 20, 20) gives
                // 60 and does not. The margin lets in slightly blended pixels, such as the edges
                // of smoothed text.
                count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                             + std::abs(c.blue() - colour.blue()) < 60;
            }
        }
        return count;
    }
};

} // namespace

TEST_F(OCRSettingsSectionTest, ThePickerShowsTheChoiceAndWhetherThisMachineCanRecognise)
{
    // With nothing stored, the status of the local engine decides: ready gives entry 0, a missing
    // language pack gives entry 1. A stored choice wins over the status, so the last case stays on
    // entry 0 although that entry is disabled, and the note explains why.
    const struct Case {
        const char *what;
        LocalTableEngine::Status local;
        std::optional<QString> stored;
        int shown; // 0 this machine, 1 the cloud
        const char *localEntry;
        const char *note;
    } cases[] = {
        {"nothing stored, this machine ready", {}, std::nullopt, 0, "本地识别（本机）", "在本机识别图片，不会上传。"},
        {"nothing stored, a language pack missing", {{QStringLiteral("chi_sim")}, {}}, std::nullopt, 1,
         "本地识别（不可用）", "图片会发送到百度表格识别 V2，可能产生 API 费用。"},
        {"the cloud stored", {}, QStringLiteral("baidu"), 1, "本地识别（本机）",
         "图片会发送到百度表格识别 V2，可能产生 API 费用。"},
        {"this machine stored but unable", {{}, QStringLiteral("module missing")}, QStringLiteral("local"), 0,
         "本地识别（不可用）", "在本机识别图片，不会上传。本机现在无法识别：无法加载本地识别组件。"},
    };
    for (const Case &c : cases) {
        // Status and preference are set before the section is built, since each case checks what a
        // newly opened section shows.
        engine.ready = c.local;
        if (c.stored)
            defaults.setString(ImageTableExporter::engineKey, *c.stored);
        else
            defaults.remove(ImageTableExporter::engineKey);
        const std::unique_ptr<OCRSettingsSection> section = shown();
        EXPECT_EQ(section->engine()->currentIndex(), c.shown) << c.what;
        EXPECT_EQ(section->engine()->itemText(0), QString::fromUtf8(c.localEntry)) << c.what;
        EXPECT_EQ(section->engine()->itemText(1), QStringLiteral("百度云端识别")) << c.what;
        // The enabled state of a single entry is not offered by the combo box itself, so it is
        // read from the standard item model behind it.
        const auto *model = qobject_cast<QStandardItemModel *>(section->engine()->model());
        EXPECT_EQ(model->item(0)->isEnabled(), c.local.available()) << c.what;
        EXPECT_EQ(section->engineNote()->text(), QString::fromUtf8(c.note)) << c.what;
        EXPECT_EQ(section->keyGroup()->isVisible(), c.shown == 1) << c.what;
    }

    // Choosing writes the preference at once; the key group follows.
    engine.ready = {};
    // The last case left "local" stored. Removing it makes the section open on this machine by
    // default, so that choosing the cloud is a real change.
    defaults.remove(ImageTableExporter::engineKey);
    const std::unique_ptr<OCRSettingsSection> section = shown();
    section->engine()->setCurrentIndex(1);
    // `setCurrentIndex` does not emit `activated`, which Qt keeps for choices made by the user, so
    // the test emits it by hand.
    Q_EMIT section->engine()->activated(1);
    EXPECT_EQ(defaults.string(ImageTableExporter::engineKey), QStringLiteral("baidu"));
    EXPECT_TRUE(section->keyGroup()->isVisible());
    section->engine()->setCurrentIndex(0);
    Q_EMIT section->engine()->activated(0);
    EXPECT_EQ(defaults.string(ImageTableExporter::engineKey), QStringLiteral("local"));
    EXPECT_FALSE(section->keyGroup()->isVisible());
}

TEST_F(OCRSettingsSectionTest, SavesTrimmedKeysDeletesBothAndRefusesOne)
{
    defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    storeKeys(BaiduKeys{QStringLiteral("old-api"), QStringLiteral("old-secret")}.json());
    std::unique_ptr<OCRSettingsSection> section = shown();
    EXPECT_TRUE(section->loaded());
    EXPECT_EQ(section->apiKey()->text(), QStringLiteral("old-api"));
    EXPECT_EQ(section->secretKey()->text(), QStringLiteral("old-secret"));
    EXPECT_EQ(section->apiKey()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(section->saveButton()->isEnabled());
    EXPECT_FALSE(section->reloadButton()->isVisible());
    EXPECT_FALSE(section->message()->isVisible());

    // One key alone: nothing stored or deleted.
    const int writes = secrets.writes();
    // The API key still holds "old-api", so exactly one of the two fields is empty.
    type(section->secretKey(), QString());
    save(*section);
    EXPECT_EQ(section->message()->text(), QStringLiteral("请同时填写 API Key 和 Secret Key，或同时清空以删除。"));
    // The earlier count was taken after `storeKeys`, so the write made by the setup does not
    // disturb the comparison.
    EXPECT_EQ(secrets.writes(), writes);

    // Spaces around the keys are not stored; the fields keep what was typed.
    type(section->apiKey(), QStringLiteral("  new-api "));
    type(section->secretKey(), QStringLiteral("new-secret\t"));
    save(*section);
    EXPECT_EQ(section->message()->text(), QStringLiteral("OCR 密钥已保存到系统钥匙环。"));
    // The parentheses around the braces are needed: the preprocessor would otherwise take the
    // comma between the two keys as a separator of macro arguments.
    EXPECT_EQ(storedKeys(secrets), BaiduKeys({QStringLiteral("new-api"), QStringLiteral("new-secret")}).json());
    EXPECT_EQ(section->apiKey()->text(), QStringLiteral("  new-api "));
    shoot(*section, QStringLiteral("ocr-settings-saved"));

    // Both cleared: the pair is deleted, and the next showing has empty fields.
    type(section->apiKey(), QString());
    type(section->secretKey(), QString());
    save(*section);
    EXPECT_EQ(section->message()->text(), QStringLiteral("OCR 密钥已保存到系统钥匙环。"));
    // Checks that the entry itself is gone; a stored pair of empty keys would fail here.
    EXPECT_FALSE(storedKeys(secrets));
    section = shown();
    EXPECT_TRUE(section->apiKey()->text().isEmpty());
    // An empty store is a successful read, unlike a store that cannot be reached.
    EXPECT_TRUE(section->loaded());
}

TEST_F(OCRSettingsSectionTest, AFailedSaveKeepsTheOldPairAndSaysWhy)
{
    defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    const QString old = BaiduKeys{QStringLiteral("old-api"), QStringLiteral("old-secret")}.json();
    storeKeys(old);
    const std::unique_ptr<OCRSettingsSection> section = shown();
    type(section->apiKey(), QStringLiteral("new-api"));
    type(section->secretKey(), QStringLiteral("new-secret"));
    // Armed only after `shown()` has finished reading, so the failure hits the write of the save
    // and not the first read.
    secrets.failNext(SecretStore::Failure::denied);
    save(*section);
    EXPECT_EQ(storedKeys(secrets), old);
    EXPECT_EQ(section->message()->text(), QStringLiteral("密钥服务拒绝了访问：钥匙环已锁定或解锁被取消"));
    // The expected colour is derived from the label's own palette, so the check does not depend on
    // the theme in use.
    EXPECT_EQ(section->message()->palette().color(QPalette::WindowText),
              SystemColor::warningText(section->message()->palette()));
}

TEST_F(OCRSettingsSectionTest, AnUnreadableStoreLocksTheFieldsUntilReadAgain)
{
    defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    storeKeys(BaiduKeys{QStringLiteral("api"), QStringLiteral("secret")}.json());
    // Armed between the setup write and the first read, so the pair is in the store but the
    // section fails to get it.
    secrets.failNext(SecretStore::Failure::noService);
    const std::unique_ptr<OCRSettingsSection> section = shown();
    EXPECT_FALSE(section->loaded());
    // While the stored pair is unknown, neither typing nor saving is possible, so it cannot be
    // replaced unseen.
    EXPECT_FALSE(section->apiKey()->isEnabled());
    EXPECT_FALSE(section->saveButton()->isEnabled());
    EXPECT_TRUE(section->reloadButton()->isVisible());
    EXPECT_TRUE(section->message()->text().startsWith(QStringLiteral("未找到系统的密钥服务")));
    const QImage locked = section->grab().toImage();
    // Counts drawn pixels, which also catches a message that has the right text but is not painted
    // in the warning colour.
    EXPECT_GT(pixelsNear(locked, SystemColor::warningText(section->palette())), 50) << "the message in the warning colour";
    shoot(*section, QStringLiteral("ocr-settings-locked"));

    section->reloadButton()->click();
    // The failure was meant for one operation only, so this read succeeds. Waiting for `loaded()`
    // and not just for the end of `busy()` makes a second failure stop the test here.
    ASSERT_TRUE(waitUntil([&] { return section->loaded(); }));
    EXPECT_EQ(section->apiKey()->text(), QStringLiteral("api"));
    EXPECT_TRUE(section->saveButton()->isEnabled());
    EXPECT_FALSE(section->reloadButton()->isVisible());
    // The failure of the first read is over: it no longer stands under the buttons.
    EXPECT_TRUE(section->message()->text().isEmpty()) << section->message()->text().toStdString();
    EXPECT_FALSE(section->message()->isVisible());
}

TEST_F(OCRSettingsSectionTest, KeysStoredInAnotherFormCanBeReplaced)
{
    defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    storeKeys(QStringLiteral("not the JSON of a key pair"));
    const std::unique_ptr<OCRSettingsSection> section = shown();
    EXPECT_EQ(section->message()->text(), QStringLiteral("已保存的 OCR 密钥无法识别，请重新填写两项后保存。"));
    // The store answered, so this counts as loaded although the value could not be parsed. The
    // fields therefore stay open and a new pair can overwrite the old value.
    EXPECT_TRUE(section->loaded());
    type(section->apiKey(), QStringLiteral("api"));
    type(section->secretKey(), QStringLiteral("secret"));
    save(*section);
    EXPECT_EQ(storedKeys(secrets), BaiduKeys({QStringLiteral("api"), QStringLiteral("secret")}).json());
}

TEST_F(OCRSettingsSectionTest, LooksRightInTheLightAndTheDarkTheme)
{
    // The key group is shown only for the cloud engine, and its fields must be visible to be
    // measured in the picture.
    defaults.setString(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    storeKeys(BaiduKeys{QStringLiteral("api-key-value"), QStringLiteral("secret")}.json());
    for (const bool dark : {false, true}) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        // Set before the section is built, so that it is created and drawn under the palette being
        // tested.
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        const std::unique_ptr<OCRSettingsSection> section = shown();
        const QImage picture = section->grab().toImage();
        shoot(*section, dark ? QStringLiteral("ocr-settings-dark") : QStringLiteral("ocr-settings-light"));
        const QColor window = section->palette().color(QPalette::Window);
        const QColor text = section->palette().color(QPalette::WindowText);
        // The page's own ground, with text drawn on it in the text colour.
        EXPECT_GT(pixelsNear(picture, window), picture.width() * picture.height() / 2);
        // Guards against text that blends into the ground, which the check of the window colour
        // alone would let through.
        EXPECT_GT(pixelsNear(picture, text), 100);
        // Every control inside the picture.
        for (QWidget *control : std::initializer_list<QWidget *>{section->engine(), section->apiKey(), section->secretKey(),
                                                                 section->saveButton()}) {
            // Maps the control's corner into the section's coordinates. In a picture 640 wide, a
            // control at x = 600 with a width of 50 would reach past the right edge and fail.
            EXPECT_TRUE(QRect(QPoint(), picture.size()).contains(QRect(control->mapTo(section.get(), QPoint()), control->size())))
                << control->objectName().toStdString();
        }
    }
}
