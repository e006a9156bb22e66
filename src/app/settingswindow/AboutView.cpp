/*
 * Builds the about panel as a fixed-width column and, on request, a window around it. The version
 * is handed in by whoever makes the panel, with currentVersion() as a source for it, while the
 * build number is fixed when the program is compiled. The texts are filled in once and do not
 * change afterwards.
 */
#include "settingswindow/AboutView.h"

#include "appearance/VastelBrandStyle.h"
#include "desktop/FixedSizeWindow.h"
#include "desktop/WindowCloseKeys.h"
#include "settings/Localization.h"
#include "settingswindow/LicenseWindow.h"
#include "views/PreferenceNote.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *secondaryLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    PreferenceNote::useSecondaryColour(label);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

AboutView::AboutView(const QString &version, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(viewWidth);
    auto *layout = new QVBoxLayout(this);
    // Leaves 340 - 2 * 28 = 284 pixels for the content; longer secondary text wraps within that.
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(VastelBrandStyle::appIcon().pixmap(QSize(96, 96), devicePixelRatioF()));
    icon->setFixedSize(96, 96);
    auto *shadow = new QGraphicsDropShadowEffect(icon);
    // An opacity of 15 % becomes alpha 38 of 255, as 38.25 is cut to a whole number.
    shadow->setColor(QColor(0, 0, 0, int(0.15 * 255)));
    shadow->setBlurRadius(16); // Qt's radius is the full blur extent, twice the spread
    shadow->setOffset(0, 3);
    // The label takes ownership of the effect and deletes it along with itself.
    icon->setGraphicsEffect(shadow);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *name = new QLabel(Localization::text("Vastel"), this);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);

    auto *versionLabel = secondaryLabel(
        Localization::substitute(Localization::text("版本 %@ (%@)"), {version, build()}), this);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    layout->addWidget(versionLabel);

    auto *copyright = new PreferenceNote(Localization::text("© Vastel 开发者，保留所有权利。"), this);
    copyright->setObjectName(QStringLiteral("aboutCopyright"));
    copyright->setAlignment(Qt::AlignHCenter);
    layout->addWidget(copyright);

    layout->addSpacing(8);
    auto *licenses = new QPushButton(Localization::text("开源许可…"), this);
    licenses->setObjectName(QStringLiteral("aboutLicenses"));
    connect(licenses, &QPushButton::clicked, this, [] { LicenseWindow::show(); });
    layout->addWidget(licenses, 0, Qt::AlignHCenter);
}

QString AboutView::currentVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.3") : version;
}

QString AboutView::build()
{
#ifdef VASTEL_BUILD_NUMBER
    // The macro has to expand to a quoted string: QStringLiteral does not compile with a bare
    // number.
    return QStringLiteral(VASTEL_BUILD_NUMBER);
#else
    return QStringLiteral("1");
#endif
}

QWidget *AboutView::makeWindow(const QString &version)
{
    // Made without a parent, so nothing else deletes the window: it belongs to the caller.
    auto *window = new QWidget(nullptr, FixedSizeWindow::flags(Qt::Window));
    window->setObjectName(QStringLiteral("aboutWindow"));
    // Closing this window must not count as closing the program's last one, which by Qt's default
    // would end the program.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(Localization::text("关于Vastel"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AboutView(version, window), 0, Qt::AlignTop | Qt::AlignHCenter);
    // Exactly as wide as the view, so no strip is left beside it.
    window->setFixedSize(viewWidth, 320);
    WindowCloseKeys::install(window, WindowCloseKeys::ctrlWAndEscape);
    return window;
}
