#include "SettingsTestSupport.h"

#include "desktop/WindowPresenter.h"
#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"
#include "store/AppPreferences.h"
#include "store/ExportTemplateStore.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int clipCount = 150;

// The settings window over a history that a lower limit or a shorter retention would
// cut, a second Word template and the built-in image styles, so that a turned picker
// has somewhere to go. A question to restart (the language) is answered "稍后" and
// counted, so that a turned language picker fails the test instead of holding it.
struct WheelFixture : SettingsFixture {
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    SettingsWindowController controller{services, router, presenter};
    int restartQuestions = 0;
    QTimer answering;

    WheelFixture()
    {
        preferences.setHistoryLimit(200);
        preferences.setHistoryRetentionDays(365);
        QList<ClipItem> clips;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < clipCount; ++i) {
            ClipItem clip = textClip(QStringLiteral("clip %1").arg(i));
            clip.createdAt = now.addSecs(-3600 * 24 * (i + 1));
            clips.append(clip);
        }
        setHistory(clips);
        preferences.templateStore().create(QStringLiteral("报告"));
        preferences.selectExportTemplate(preferences.templateStore().defaultTemplate().id);
        QObject::connect(&answering, &QTimer::timeout, [this] {
            if (QMessageBox *box = openAlert(QStringLiteral("restartAlert"))) {
                ++restartQuestions;
                box->reject();
            }
        });
        answering.start(20);
        controller.showSettings();
        controller.window()->activateWindow();
    }
};

// What a control shows: a wheel that turned it shows something else.
QString shown(const QWidget *control)
{
    if (const auto *box = qobject_cast<const QComboBox *>(control))
        return QString::number(box->currentIndex()) + QLatin1Char(' ') + box->currentText();
    if (const auto *stepper = qobject_cast<const QAbstractSpinBox *>(control))
        return stepper->text();
    if (const auto *slider = qobject_cast<const QAbstractSlider *>(control))
        return QString::number(slider->value()) + QLatin1Char('@') + QString::number(slider->sliderPosition());
    return {};
}

// The pop-ups, steppers and sliders of `root` on screen.
QList<QWidget *> valueControls(QWidget *root)
{
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool turns = qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
                           || qobject_cast<QSlider *>(widget);
        if (turns && widget->isVisible())
            found.append(widget);
    }
    return found;
}

QString nameOf(const QWidget *control)
{
    const QString name = control->objectName().isEmpty() ? control->accessibleName() : control->objectName();
    return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') + name;
}

bool centreInSight(QWidget *control, QScrollArea *scroll)
{
    if (!scroll)
        return true;
    const QPoint centre = control->mapTo(scroll->viewport(), control->rect().center());
    return scroll->viewport()->rect().contains(centre);
}

// Turns the wheel a notch down and a notch up over each pop-up, stepper and slider of
// `root`, first with the keyboard elsewhere, then with the control holding it: the
// control shows what it showed, the keyboard stays where it was, and the scroll area
// around (where there is one) scrolls where it has room. Returns the controls turned.
int turnOverEachControl(QWidget *root, QScrollArea *scroll)
{
    const QList<QWidget *> controls = valueControls(root);
    for (QWidget *control : controls) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(nameOf(control).toStdString() + (focused ? " with the keyboard" : ""));
            if (scroll) {
                scroll->verticalScrollBar()->setValue(0);
                scroll->ensureWidgetVisible(control, 0, scroll->viewport()->height() / 3);
            }
            if (QWidget *keyboard = QApplication::focusWidget())
                keyboard->clearFocus();
            if (focused)
                control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QWidget *keyboard = QApplication::focusWidget();
            const QString before = shown(control);
            QScrollBar *bar = scroll ? scroll->verticalScrollBar() : nullptr;

            const int top = bar ? bar->value() : 0;
            turnWheel(control, -1);
            QCoreApplication::processEvents();
            EXPECT_EQ(shown(control), before);
            EXPECT_EQ(QApplication::focusWidget(), keyboard);
            if (bar && top < bar->maximum()) {
                EXPECT_GT(bar->value(), top) << "the page did not scroll";
            }

            const int down = bar ? bar->value() : 0;
            if (!centreInSight(control, scroll))
                continue;
            turnWheel(control, 1);
            QCoreApplication::processEvents();
            EXPECT_EQ(shown(control), before);
            EXPECT_EQ(QApplication::focusWidget(), keyboard);
            if (bar && down > 0) {
                EXPECT_LT(bar->value(), down) << "the page did not scroll back";
            }
        }
    }
    return int(controls.size());
}

// Scrolling a page, an editor or a dialog of the settings window with the pointer over a
// pop-up, stepper or slider scrolls it and changes nothing: turning the history limit
// removed clips, the retention slider removed more, the language asked to restart, the
// focused template picker chose another template and copied its table settings into
// the preferences, and the AI page's language took the keyboard for its own field.
TEST(WheelScrollsPageTest, TheWheelOverAPickerSliderOrStepperScrollsAndChangesNothing)
{
    WheelFixture f;
    QMainWindow *window = f.controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    SettingsView *view = f.controller.view();
    int turned = 0;
    for (SettingsPage page : SettingsPages::all()) {
        SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
        f.controller.selectPage(page);
        QCoreApplication::processEvents();
        const QJsonObject stored = f.defaults.persistentDomain();
        turned += turnOverEachControl(view->page(), view->scrollArea());
        QCoreApplication::processEvents();
        EXPECT_EQ(QJsonDocument(f.defaults.persistentDomain()), QJsonDocument(stored));
    }
    // The general, export, shortcut, AI and OCR pages have some.
    EXPECT_GE(turned, 10);

    // The Word template editor on its card, and the image style editor's dialog.
    f.controller.selectPage(SettingsPage::exportPage);
    auto *page = qobject_cast<ExportSettingsPage *>(view->page());
    ASSERT_NE(page, nullptr);
    page->findChild<QPushButton *>(QStringLiteral("editTemplateButton"))->click();
    auto *editor = qobject_cast<ExportTemplateEditor *>(view->editor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    const ExportTemplateFile draft = editor->draft();
    EXPECT_GE(turnOverEachControl(editor, editor->findChild<QScrollArea *>(QStringLiteral("editorScroll"))), 10);
    EXPECT_EQ(editor->draft(), draft);
    view->closeEditor();

    page->findChild<QPushButton *>(QStringLiteral("editStyleButton"))->click();
    ImageStyleEditor *styles = page->imageStyleEditor();
    ASSERT_NE(styles, nullptr);
    ASSERT_TRUE(waitUntil([&] { return styles->isVisible(); }));
    styles->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(styles));
    const ImageExportTemplateFile profile = styles->profile();
    EXPECT_GE(turnOverEachControl(styles, styles->findChild<QScrollArea *>(QStringLiteral("editorScroll"))), 2);
    EXPECT_EQ(styles->profile(), profile);
    styles->reject();

    EXPECT_EQ(f.restartQuestions, 0);
    EXPECT_EQ(f.store.items().size(), clipCount);
    EXPECT_EQ(f.preferences.historyLimit(), 200);
    EXPECT_EQ(f.preferences.historyRetentionDays(), 365);
}

// The rule holds for controls made after the window: a pop-up added to a page later
// and a dialog opened over the window later.
TEST(WheelScrollsPageTest, ControlsMadeLaterFollowTheRuleToo)
{
    WheelFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.controller.window()));
    f.controller.selectPage(SettingsPage::general);
    SettingsView *view = f.controller.view();
    auto *late = new QComboBox(view->page());
    late->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    late->move(0, 0);
    late->show();
    QDialog dialog(f.controller.window());
    auto *stepper = new QSpinBox(&dialog);
    stepper->setValue(5);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.isVisible(); }));
    for (QWidget *control : {static_cast<QWidget *>(late), static_cast<QWidget *>(stepper)}) {
        SCOPED_TRACE(nameOf(control).toStdString());
        const QString before = shown(control);
        turnWheel(control, -1);
        EXPECT_NE(QApplication::focusWidget(), control);
        control->setFocus();
        turnWheel(control, 1);
        EXPECT_EQ(shown(control), before);
    }
    // Outside the settings window nothing changes: another window's pop-up turns as Qt
    // lets it.
    QComboBox elsewhere;
    elsewhere.addItems({QStringLiteral("一"), QStringLiteral("二")});
    elsewhere.show();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isVisible(); }));
    elsewhere.setFocus();
    turnWheel(&elsewhere, -1);
    EXPECT_EQ(elsewhere.currentIndex(), 1);
}

} // namespace
