/*
 * Tests the page that switches the kinds of clip to capture on and off. Each test works on a
 * preferences file below the test's own config folder and compares three views of one set: the
 * switches on the page, the AppPreferences object and the JSON array on disk. A click has to reach
 * all three, and a change made through the preferences has to reach the switches. The last test
 * checks the order, titles and measures of the rows in two languages.
 */
#include "settingswindow/CaptureSettingsPage.h"

#include "TestEnvironment.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/ToggleSwitch.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets a table row name its types in braces. QSet ignores order and repeats, so comparisons are
// about membership alone.
QSet<CaptureType> typesOf(std::initializer_list<CaptureType> types)
{
    return QSet<CaptureType>(types.begin(), types.end());
}

class CaptureSettingsPageTest : public ::testing::Test {
protected:
    // The folders are reset before UserDefaults is made on the path, so that no test begins with
    // the file another one left.
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        path = QDir(TestEnvironment::configHome()).filePath(QStringLiteral("Vastel/preferences.json"));
        defaults = std::make_unique<UserDefaults>(path);
        preferences = std::make_unique<AppPreferences>(*defaults);
    }
    // The installed language outlives a test. It is put back here and not at the end of the test
    // that changes it, since a failed ASSERT leaves that test early and later ones would run in
    // English.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // The "captureTypes" array as the preferences file holds it.
    QStringList storedTypes() const
    {
        QFile file(path);
        // The marker is no type's name, so a missing file cannot pass for an empty array, which
        // one of the cases expects.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        QStringList types;
        for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object().value(u"captureTypes").toArray())
            types.append(value.toString());
        return types;
    }

    // Collects the state from the switches themselves and not from the preferences, so the two can
    // be compared.
    QSet<CaptureType> switchedOn(const CaptureSettingsPage &page) const
    {
        QSet<CaptureType> on;
        for (const CaptureType type : CaptureType::allCases()) {
            if (page.typeSwitch(type)->isChecked())
                on.insert(type);
        }
        return on;
    }

    // Members are destroyed in reverse order, so preferences goes before the defaults it was made
    // from. Keep this order.
    QString path;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppPreferences> preferences;
};

TEST_F(CaptureSettingsPageTest, EachSwitchShowsAndStoresItsTypeInTheSet)
{
    const struct {
        const char *name;
        QSet<CaptureType> before;
        CaptureType clicked;
        QSet<CaptureType> after;
        QStringList stored; // sorted raw values in the file
    } cases[] = {
        {"turning one type off", typesOf({CaptureType::text, CaptureType::link, CaptureType::pdf}), CaptureType::link,
         typesOf({CaptureType::text, CaptureType::pdf}), {QStringLiteral("pdf"), QStringLiteral("text")}},
        {"turning one type on", typesOf({CaptureType::text}), CaptureType::audio,
         typesOf({CaptureType::text, CaptureType::audio}), {QStringLiteral("audio"), QStringLiteral("text")}},
        {"the last one off leaves an empty set, stored as such", typesOf({CaptureType::pdf}), CaptureType::pdf, {}, {}},
        {"from nothing", {}, CaptureType::video, typesOf({CaptureType::video}), {QStringLiteral("video")}},
    };
    for (const auto &c : cases) {
        // Set before the page is made, so the first comparison is about the state a new page
        // starts in. Changes under an open page have a test of their own below.
        preferences->setCaptureTypes(c.before);
        CaptureSettingsPage page(*preferences);
        page.show();
        EXPECT_EQ(switchedOn(page), c.before) << c.name;

        QTest::mouseClick(page.typeSwitch(c.clicked), Qt::LeftButton);
        EXPECT_EQ(preferences->captureTypes(), c.after) << c.name;
        EXPECT_EQ(storedTypes(), c.stored) << c.name;
        EXPECT_EQ(switchedOn(page), c.after) << c.name;

        // Back again: the set is as it was, with no type twice.
        QTest::mouseClick(page.typeSwitch(c.clicked), Qt::LeftButton);
        EXPECT_EQ(preferences->captureTypes(), c.before) << c.name;
        EXPECT_EQ(storedTypes().size(), c.before.size()) << c.name;
    }
}

TEST_F(CaptureSettingsPageTest, TheSwitchesFollowChangesMadeElsewhere)
{
    // The page exists before the set is changed, so its switches can be right only if it listens
    // for the change.
    CaptureSettingsPage page(*preferences);
    preferences->setCaptureTypes(typesOf({CaptureType::image, CaptureType::files}));
    EXPECT_EQ(switchedOn(page), typesOf({CaptureType::image, CaptureType::files}));
    // Showing a change writes nothing back.
    EXPECT_EQ(storedTypes(), (QStringList{QStringLiteral("files"), QStringLiteral("image")}));
}

TEST_F(CaptureSettingsPageTest, RowsInDeclarationOrderDividedBetweenNeverAboveTheFirst)
{
    // The language is installed before the page is made, so that its labels are looked up in that
    // language.
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        Localization::install(language);
        CaptureSettingsPage page(*preferences);
        page.resize(596, 600);
        page.show();
        auto *list = page.findChild<QWidget *>(QStringLiteral("captureTypeList"));
        ASSERT_NE(list, nullptr);
        QStringList order;
        QStringList titles;
        // The layout holds rows and dividers as items of equal standing. Writing both into one
        // list makes a divider above the first row or below the last visible in the joined string:
        // seven rows have six dividers between them.
        for (int i = 0; i < list->layout()->count(); ++i) {
            QWidget *item = list->layout()->itemAt(i)->widget();
            if (item->objectName() == QStringLiteral("divider")) {
                order << QStringLiteral("—");
                continue;
            }
            // section() with only a start index returns everything after the first dot, which
            // leaves the type's raw name.
            order << item->objectName().section(u'.', 1);
            for (QLabel *label : item->findChildren<QLabel *>())
                titles << label->text();
        }
        EXPECT_EQ(order.join(u' '), QStringLiteral("text — link — image — video — pdf — files — audio"));
        const QStringList expected = language == QStringLiteral("en")
            ? QStringList{QStringLiteral("Text"), QStringLiteral("Link"), QStringLiteral("Image"), QStringLiteral("Video"),
                          QStringLiteral("PDF"), QStringLiteral("Files"), QStringLiteral("Audio")}
            : QStringList{QStringLiteral("文本"), QStringLiteral("链接"), QStringLiteral("图片"), QStringLiteral("视频"),
                          QStringLiteral("PDF"), QStringLiteral("文件"), QStringLiteral("音频")};
        EXPECT_EQ(titles, expected) << language.toStdString();
        // "PDF" is never translated, and the switch's label puts it into the looked-up text.
        EXPECT_EQ(page.typeSwitch(CaptureType::pdf)->accessibleName(),
                  language == QStringLiteral("en") ? QStringLiteral("Capture PDF") : QStringLiteral("捕获PDF"));

        // Each divider starts 50 px in from the list's leading edge and stops 14 short of its end.
        QWidget *divider = list->layout()->itemAt(1)->widget()->findChildren<QWidget *>().value(0);
        // Item 1 is the holder between the first two rows, and the line itself is its first child;
        // value(0) gives null when there is none. The insets are therefore measured on the child,
        // mapped into the list's coordinates.
        ASSERT_NE(divider, nullptr);
        EXPECT_EQ(divider->mapTo(list, QPoint(0, 0)).x(), 50);
        EXPECT_EQ(list->width() - divider->mapTo(list, QPoint(divider->width(), 0)).x(), 14);
        EXPECT_EQ(page.typeSwitch(CaptureType::text)->parentWidget()->height(), 36);
    }
}

} // namespace
