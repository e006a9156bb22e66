/*
 * Sets the application's style and palette from the theme preference. start() connects the signals
 * and applies once; from then on apply() does the work, choosing the style through useStyle() and
 * then the palette. For the system theme it first restores the desktop's look and measures the
 * palette that results, and puts its own over it if that disagrees with the scheme the desktop
 * states.
 */
#include "appearance/AppAppearance.h"

#include "appearance/ControlOutlineStyle.h"
#include "appearance/VastelBrandStyle.h"
#include "platform/DesktopAppearance.h"
#include "store/AppPreferences.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

Q_LOGGING_CATEGORY(lcTheme, "app.vastel.clipboard.theme")

namespace {

const QString fusion = QStringLiteral("Fusion");

bool isDarkPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255; the dark palette's window, 0x30 or 48, falls well below the
    // middle.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

// The style's name is taken here, so this must be constructed before anything replaces the style
// the program started with. A name is kept rather than the pointer because QApplication deletes
// the old style when a new one is set.
AppAppearance::AppAppearance(AppPreferences &preferences, DesktopAppearance &desktop, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_desktop(desktop)
    , m_desktopStyle(QApplication::style() ? QApplication::style()->name() : fusion)
{
}

void AppAppearance::start()
{
    // A second call would connect the signals again and apply each change twice.
    if (m_started)
        return;
    m_started = true;
    connect(&m_preferences, &AppPreferences::themeChanged, this, &AppAppearance::apply);
    // An explicit light or dark choice does not depend on the desktop, so its changes matter under
    // the system theme alone.
    connect(&m_desktop, &DesktopAppearance::schemeChanged, this, [this] {
        if (m_preferences.theme() == AppTheme::system)
            apply();
    });
    apply();
}

bool AppAppearance::isDark() const
{
    return isDarkPalette(QApplication::palette());
}

QPalette AppAppearance::lightPalette()
{
    // Created just to read its palette and deleted on return. The factory may give null, in which
    // case the default palette is the starting point.
    std::unique_ptr<QStyle> style(QStyleFactory::create(fusion));
    QPalette palette = style ? style->standardPalette() : QPalette();
    palette.setColor(QPalette::Highlight, VastelBrandStyle::blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, VastelBrandStyle::blue());
    return palette;
}

QPalette AppAppearance::darkPalette()
{
    const QColor window(0x30, 0x30, 0x30);
    const QColor base(0x24, 0x24, 0x24);
    const QColor button(0x3a, 0x3a, 0x3a);
    const QColor text(0xec, 0xec, 0xec);
    const QColor dimmed(0x80, 0x80, 0x80);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2c));
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Highlight, VastelBrandStyle::blue());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    // setColor() without a group sets the role for all groups, so these disabled colours have to
    // come after the general ones or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    // A disabled field takes the window's colour and so blends into its surroundings.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

void AppAppearance::useStyle(const QString &name)
{
    // Also true when the desktop's own style is Fusion, so the system theme then gets the outlined
    // variant too.
    const bool ours = name.compare(fusion, Qt::CaseInsensitive) == 0;
    QStyle *current = QApplication::style();
    // Returns when the wanted style is already in place, which spares every widget being polished
    // again. A ControlOutlineStyle is recognised by its class and does not count as a desktop
    // style, whatever name it reports.
    if (ours ? qobject_cast<ControlOutlineStyle *>(current) != nullptr
             : current && !qobject_cast<ControlOutlineStyle *>(current)
                   && current->name().compare(name, Qt::CaseInsensitive) == 0)
        return;
    // Our light and dark draw with Fusion, its outlines made visible on dark windows.
    if (QStyle *style = ours ? new ControlOutlineStyle : QStyleFactory::create(name))
        QApplication::setStyle(style); // the application takes it over
}

void AppAppearance::apply()
{
    const AppTheme theme = m_preferences.theme();
    bool dark = theme == AppTheme::dark;
    if (theme == AppTheme::system) {
        // The desktop's own look, as far as it has one.
        useStyle(m_desktopStyle);
        // An empty palette drops the one set by an earlier theme. Without this the comparison
        // below would measure our own colours instead of the desktop's.
        QApplication::setPalette(QPalette());
        const DesktopAppearance::Scheme scheme = m_desktop.scheme();
        // With the scheme dark and a window lightness of 239, false is compared with true, so the
        // code goes on to draw its own dark palette. With no stated scheme the desktop's palette
        // is left as it is.
        if (scheme == DesktopAppearance::Scheme::unknown || isDarkPalette(QApplication::palette()) == (scheme == DesktopAppearance::Scheme::dark)) {
            qCInfo(lcTheme) << "appearance: the desktop's";
            return;
        }
        dark = scheme == DesktopAppearance::Scheme::dark;
    }
    // Reached for light and dark, and for a system theme whose palette did not match; in that case
    // it replaces the desktop style set above.
    useStyle(fusion);
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    qCInfo(lcTheme) << "appearance:" << (dark ? "dark" : "light");
}
