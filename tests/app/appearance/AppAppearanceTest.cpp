// The theme preference in the look of open windows, with the desktop's preference
// played by a fake. Set VASTEL_SHOTS_DIR to keep a picture of the window in each look.
#include "platform/fake/FakeDesktopAppearance.h"
#include "appearance/AppAppearance.h"
#include "settings/UserDefaults.h"
#include "settingswindow/AboutView.h"
#include "store/AppPreferences.h"
#include "views/ThemePicker.h"

#include "PlatformTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Scheme = DesktopAppearance::Scheme;

// A settings-like window: the theme picker over the usual controls.
class SampleWindow : public QWidget {
public:
    // The window takes the theme from the preferences once, for the picker's first state. After
    // that it only sends choices back, and nothing here tells the picker of a change made
    // elsewhere.
    explicit SampleWindow(AppPreferences &preferences)
    {
        auto *layout = new QVBoxLayout(this);
        picker = new ThemePicker(preferences.theme(), this);
        // The picker writes the preference and touches no palette. The look changes only because
        // an AppAppearance follows the same preferences, so without a started one a click leaves
        // the window as it is.
        QObject::connect(picker, &ThemePicker::chosen, &preferences, &AppPreferences::setTheme);
        layout->addWidget(picker);
        field = new QLineEdit(QStringLiteral("剪贴板历史 Clipboard history"), this);
        layout->addWidget(field);
        auto *list = new QListWidget(this);
        list->addItems({QStringLiteral("第一条记录"), QStringLiteral("Second clip"), QStringLiteral("https://example.com")});
        // A selected row puts the highlight colour into the kept pictures.
        list->setCurrentRow(1);
        layout->addWidget(list);
        layout->addWidget(new QCheckBox(QStringLiteral("记录剪贴板"), this));
        layout->addWidget(new QPushButton(QStringLiteral("确定"), this));
        resize(420, 360);
    }

    // Both are children of the window, which deletes them; the tests only borrow the pointers.
    ThemePicker *picker;
    QLineEdit *field;
};

class AppAppearanceTest : public ::testing::Test {
protected:
    // The copy must be taken before an AppAppearance starts, since later checks use it as the
    // desktop's own palette.
    void SetUp() override { desktopPalette = QApplication::palette(); }
    // Runs after the test body, when the test's local AppAppearance is already gone and can no
    // longer react to these changes.
    void TearDown() override
    {
        // Later tests in this program see the desktop's look again.
        QApplication::setPalette(QPalette());
        // Setting the style by name replaces the proxy style that AppAppearance leaves on the
        // application.
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // Lightness runs from 0 to 255, so a #303030 window, at 48, counts as dark. Asking the widget
    // and not the application shows whether a change has really arrived there.
    static bool dark(const QWidget &widget)
    {
        return widget.palette().color(QPalette::Window).lightness() < 128;
    }

    static void shoot(QWidget &window, const QString &name)
    {
        // Without the variable no picture is taken. A picture that can't be saved doesn't fail the
        // test, because the result of save() is ignored.
        const QString dir = qEnvironmentVariable("VASTEL_SHOTS_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    UserDefaults defaults;
    // Built from the defaults, so it has to be declared after them.
    AppPreferences preferences{defaults};
    FakeDesktopAppearance desktop;
    QPalette desktopPalette;
};

} // namespace

TEST_F(AppAppearanceTest, TheThemeReachesEveryOpenWindowAtOnceAndAtEveryChange)
{
    preferences.setTheme(AppTheme::dark);
    SampleWindow window(preferences);
    window.show();
    std::unique_ptr<QWidget> about(AboutView::makeWindow(QStringLiteral("1.0")));
    about->show();
    // This also proves that the test starts from a light palette; from a dark one, the checks
    // after start() would pass without any change.
    ASSERT_FALSE(dark(window)); // nothing is applied before the launch step

    AppAppearance appearance(preferences, desktop);
    appearance.start();
    // Open windows get time to handle the new palette and style before they are examined.
    runEventLoopFor(50);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_TRUE(dark(window));
    EXPECT_TRUE(dark(*about));
    EXPECT_TRUE(dark(*window.field));
    // dark() looks at the Window role alone, so the field's own background is compared separately,
    // with the exact colour.
    EXPECT_EQ(window.field->palette().color(QPalette::Base), AppAppearance::darkPalette().color(QPalette::Base));
    // Must be an ASSERT: the next line dereferences the same cast, which would be null for any
    // other style.
    ASSERT_TRUE(qobject_cast<QProxyStyle *>(QApplication::style()));
    EXPECT_EQ(qobject_cast<QProxyStyle *>(QApplication::style())->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    shoot(window, QStringLiteral("theme-dark"));
    shoot(*about, QStringLiteral("about-dark"));

    // The picker in the window changes the preference, and the window follows.
    window.picker->button(AppTheme::light)->click();
    // Read before the event loop runs again, so the click has to reach the preference directly.
    EXPECT_EQ(preferences.theme(), AppTheme::light);
    runEventLoopFor(50);
    EXPECT_FALSE(dark(window));
    EXPECT_FALSE(dark(*about));
    // Any light palette would pass the two checks above; the highlight ties the window to the
    // program's own light palette.
    EXPECT_EQ(window.palette().color(QPalette::Highlight), AppAppearance::lightPalette().color(QPalette::Highlight));
    shoot(window, QStringLiteral("theme-light"));
    shoot(*about, QStringLiteral("about-light"));

    // A window opened later gets the current look from the start.
    preferences.setTheme(AppTheme::dark);
    SampleWindow later(preferences);
    later.show();
    runEventLoopFor(50);
    EXPECT_TRUE(dark(later));
}

TEST_F(AppAppearanceTest, SystemFollowsTheDesktopWhereItStatesAPreference)
{
    SampleWindow window(preferences);
    window.show();
    preferences.setTheme(AppTheme::system);
    AppAppearance appearance(preferences, desktop);
    appearance.start();

    // Cases in order: each step changes the desktop or the preference.
    const struct {
        const char *name;
        // An empty value leaves things as the step before left them, while Scheme::unknown is a
        // real change. Step four makes the desktop dark and the theme light; step five changes
        // only the theme, and is dark because the desktop still is.
        std::optional<Scheme> desktopBecomes;
        std::optional<AppTheme> themeBecomes;
        bool dark;
        bool desktopsOwnPalette; // the palette is the desktop's, untouched
    } steps[] = {
        {"no preference stated: the desktop's palette", std::nullopt, std::nullopt, false, true},
        {"the desktop turns dark", Scheme::dark, std::nullopt, true, false},
        {"the desktop turns light again: its light palette", Scheme::light, std::nullopt, false, true},
        {"the desktop dark, the user chose light", Scheme::dark, AppTheme::light, false, false},
        {"back to system: dark with the desktop", std::nullopt, AppTheme::system, true, false},
        {"the desktop states nothing again", Scheme::unknown, std::nullopt, false, true},
    };
    for (const auto &step : steps) {
        if (step.desktopBecomes)
            desktop.setScheme(*step.desktopBecomes);
        if (step.themeBecomes)
            preferences.setTheme(*step.themeBecomes);
        runEventLoopFor(50);
        EXPECT_EQ(dark(window), step.dark) << step.name;
        EXPECT_EQ(appearance.isDark(), step.dark) << step.name;
        // Only the Window and Highlight colours are compared. A false flag checks nothing: it
        // doesn't assert that the palettes differ.
        if (step.desktopsOwnPalette) {
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopPalette.color(QPalette::Window)) << step.name;
            EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), desktopPalette.color(QPalette::Highlight))
                << step.name;
        }
    }
}

// Check boxes, radio buttons and text fields stand out from a dark window, as they do
// from a light one: Fusion's own outline is a shade darker than the window.
TEST_F(AppAppearanceTest, ControlsAreOutlinedInBothLooks)
{
    AppAppearance appearance(preferences, desktop);
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        preferences.setTheme(theme);
        // The same object is started once for each theme, so start() has to bear being called
        // again.
        appearance.start();
        runEventLoopFor(20);
        const struct {
            const char *name;
            // A function and not a finished widget, so that each control is created under the look
            // being tested.
            std::function<QWidget *()> make;
        } controls[] = {
            {"check box", [] { return new QCheckBox; }},
            {"radio button", [] { return new QRadioButton; }},
            {"text field", [] { return new QLineEdit; }},
        };
        for (const auto &control : controls) {
            SCOPED_TRACE(std::string(control.name) + (theme == AppTheme::dark ? " dark" : " light"));
            std::unique_ptr<QWidget> widget(control.make());
            // Bare controls can be tiny. A hint of 18 by 18 becomes 24 by 24, and one of 120 by 22
            // becomes 120 by 24.
            widget->resize(widget->sizeHint().expandedTo(QSize(24, 24)));
            widget->show();
            const QImage image = widget->grab().toImage();
            const int window = widget->palette().color(QPalette::Window).lightness();
            int standingOut = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The difference counts in both directions, as an outline may be darker or
                    // lighter than the window. Against a window of 48, pixels up to 8 and from 88
                    // upwards stand out.
                    if (std::abs(QColor(image.pixel(x, y)).lightness() - window) >= 40)
                        ++standingOut;
                }
            }
            // A fixed count and not a share, since an outline is a small part of the picture: 12
            // pixels out of at least 576.
            EXPECT_GE(standingOut, 12) << "the control's outline is lost in the window";
        }
    }
}
