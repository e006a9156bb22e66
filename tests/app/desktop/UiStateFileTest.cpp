#include "desktop/UiStateFile.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

// The state file names where a control is once what waits to be laid out has been: an
// end-to-end test clicks at the place it reads, after the event loop has moved the
// control on.
namespace {

// A title cut into as many lines as its width needs, set again when it is resized (as
// the detail's title is): the first layout of a page shown gives it its width, and only
// the layout after that its height.
class RewrappingTitle final : public QLabel {
public:
    explicit RewrappingTitle(QWidget *parent) : QLabel(parent) { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }

    void setFullText(const QString &text)
    {
        m_full = text;
        rewrap();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        rewrap();
    }

private:
    void rewrap()
    {
        // One word a line where the whole does not fit.
        const bool fits = fontMetrics().horizontalAdvance(m_full) <= contentsRect().width();
        const QString shown = fits ? m_full : QString(m_full).replace(QLatin1Char(' '), QLatin1Char('\n'));
        if (shown != text())
            setText(shown);
    }

    QString m_full;
};

// A title with a badge beside it over a button, as the detail's header is.
struct Pane {
    QWidget window;
    RewrappingTitle *title = new RewrappingTitle(&window);
    QLabel *badge = new QLabel(QStringLiteral("text"), &window);
    QPushButton *button = new QPushButton(QStringLiteral("Export"), &window);

    Pane()
    {
        auto *column = new QVBoxLayout(&window);
        auto *top = new QHBoxLayout;
        top->addWidget(title, 1);
        top->addWidget(badge);
        column->addLayout(top);
        column->addWidget(button);
        column->addStretch();
        title->setFullText(QStringLiteral("数字表 Numbers"));
        window.resize(300, 200);
        window.show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

std::string text(const QJsonObject &place)
{
    return QJsonDocument(place).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject writtenButton(UiStateFile &file, const QString &path, const Pane &pane)
{
    file.write([&] { return QJsonObject{{QStringLiteral("button"), UiStateFile::control(pane.button)}}; });
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return {};
    QJsonObject place = QJsonDocument::fromJson(written.readAll()).object().value(QStringLiteral("button")).toObject();
    for (const char *key : {"visible", "enabled", "text", "checked", "toolTip"})
        place.remove(QLatin1String(key));
    return place;
}

} // namespace

TEST(UiStateFile, NamesAControlWhereTheLayoutWaitingPutsIt)
{
    const struct {
        const char *change;
        std::function<void(Pane &)> make;
    } cases[] = {
        {"a title grown by a line",
         [](Pane &p) { p.title->setFullText(QStringLiteral("a title far too long for one line of this pane, however it is drawn")); }},
        // The badge's new width is laid out first, and only the next layout gives the
        // title, cut again to its narrower width, its second line.
        {"a badge grown beside the title, which then takes two lines",
         [](Pane &p) { p.badge->setText(QStringLiteral("a badge so wide that the title beside it no longer fits")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("state.json"));
        UiStateFile file(path);
        Pane pane;
        const QJsonObject before = UiStateFile::rect(pane.button, pane.button->rect());

        c.make(pane);
        const QJsonObject written = writtenButton(file, path, pane);
        Pane::settle();
        const QJsonObject after = UiStateFile::rect(pane.button, pane.button->rect());

        EXPECT_NE(text(after), text(before)) << "the change moves the button";
        EXPECT_EQ(text(written), text(after));
    }
}

TEST(UiStateFile, NamesTheDialogOnTheScreenWithItsControlsButNoQuestion)
{
    // A question has its own entry; a save dialog is named with its name field, so that
    // a test types into it once it has the keyboard and sees what it holds.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Replace?"), QStringLiteral("Replace it?"));
    question.show();
    Pane::settle();
    ASSERT_TRUE(UiStateFile::isOnScreen(&question));
    EXPECT_EQ(UiStateFile::openDialog(), nullptr);
    EXPECT_TRUE(UiStateFile::dialog(nullptr).isEmpty());

    QFileDialog save(nullptr, QStringLiteral("Export Excel"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.show();
    Pane::settle();
    EXPECT_EQ(UiStateFile::openDialog(), &save);
    const QJsonObject named = UiStateFile::dialog(&save);
    EXPECT_EQ(named.value(QStringLiteral("title")).toString(), QStringLiteral("Export Excel"));
    EXPECT_EQ(named.value(QStringLiteral("window")).toString(), QString::number(save.winId()));
    const QJsonObject field = named.value(QStringLiteral("controls")).toObject().value(QStringLiteral("fileNameEdit")).toObject();
    EXPECT_TRUE(field.value(QStringLiteral("visible")).toBool()) << text(field);
    EXPECT_TRUE(field.contains(QStringLiteral("focus"))) << text(field);

    save.hide();
    Pane::settle();
    EXPECT_EQ(UiStateFile::openDialog(), nullptr);
}

TEST(UiStateFile, NamesTheWindowsShownButNoPopUpOrUntitledWindow)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("预览 HTML"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("导出 HTML"));
    QWidget popup(nullptr, Qt::Popup);
    popup.setWindowTitle(QStringLiteral("筛选"));
    QWidget untitled;
    for (QWidget *each : {&window, static_cast<QWidget *>(&dialog), &popup, &untitled})
        each->show();
    EXPECT_EQ(UiStateFile::shownWindows(), QJsonArray({QStringLiteral("导出 HTML"), QStringLiteral("预览 HTML")}));

    dialog.hide();
    EXPECT_EQ(UiStateFile::shownWindows(), QJsonArray({QStringLiteral("预览 HTML")}));
}
