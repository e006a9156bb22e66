/*
 * A tool button that opens a popup with the theme picker beneath it. A choice goes from the picker
 * into the preferences, and their change signal brings it back to the picker, so the preferences
 * hold the one true selection. The popup is built anew at each opening and closed by a second
 * click or when the button is hidden.
 */
#include "clothesline/ClotheslineThemeButton.h"

#include "settings/Localization.h"
#include "clothesline/ClotheslineThemePicker.h"
#include "clothesline/ClotheslineThemeTile.h"
#include "shelf/ShelfToolButton.h"
#include "store/AppPreferences.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int popupWidth = 480;
Q_LOGGING_CATEGORY(lcShelfThemes, "app.vastel.clipboard.shelf", QtInfoMsg)
} // namespace

ClotheslineThemeButton::ClotheslineThemeButton(AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("theme button"));
    m_button = new ShelfToolButton(QStringLiteral("paintpalette"), QSize(26, 24), this);
    m_button->setToolTip(Localization::text("晾衣架主题"));
    m_button->setAccessibleName(Localization::text("晾衣架主题"));
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &ClotheslineThemeButton::toggle);
}

// Ties a picker to the preferences in both directions, so pickers made here follow each other's
// changes. Each connection names its receiver as context, and so ends when either object is
// destroyed. The picker belongs to `parent`.
ClotheslineThemePicker *ClotheslineThemeButton::boundPicker(AppPreferences &preferences, QWidget *parent)
{
    auto *picker = new ClotheslineThemePicker(preferences.clotheslineTheme(), parent);
    QObject::connect(picker, &ClotheslineThemePicker::chosen, &preferences,
                     [&preferences](ClotheslineTheme theme) { preferences.setClotheslineTheme(theme); });
    QObject::connect(&preferences, &AppPreferences::clotheslineThemeChanged, picker,
                     [picker, &preferences] { picker->setSelection(preferences.clotheslineTheme()); });
    return picker;
}

ClotheslineThemePicker *ClotheslineThemeButton::picker() const
{
    return m_popup ? m_popup->findChild<ClotheslineThemePicker *>() : nullptr;
}

void ClotheslineThemeButton::toggle()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto *popup = new QWidget(this, Qt::Popup);
    // Closing also deletes the popup, with the picker and heading it owns.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setWindowTitle(Localization::text("晾衣架主题"));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(Localization::text("晾衣架主题"), popup);
    QFont font = heading->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(boundPicker(m_preferences, popup));
    popup->setFixedWidth(popupWidth);
    // The size must be settled before the position, which is worked out from the popup's width.
    popup->adjustSize();
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height()));
    QPoint at(below.x() - popup->width() / 2, below.y() + 4);
    if (const QScreen *screen = QGuiApplication::screenAt(below)) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup on the screen: with an area of 0 to 1919 and a button centred at 1900,
        // the left edge moves from 1660 to 1439. The inner max() serves a screen narrower than the
        // popup, as std::clamp needs its lower bound not to exceed the upper.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    }
    popup->move(at);
    m_popup = popup;
    popup->show();
    // Where the tiles landed, for whoever drives the shelf from outside (tests, scripts).
    if (lcShelfThemes().isDebugEnabled()) {
        // The delay lets the layout settle first. With the popup as context, the call is dropped
        // if it is deleted before then.
        QTimer::singleShot(100, popup, [popup] {
            for (const auto *tile : popup->findChildren<ClotheslineThemeTile *>())
                qCDebug(lcShelfThemes).noquote()
                    << "theme tile" << rawValue(tile->theme())
                    << QRect(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        });
    }
}

void ClotheslineThemeButton::hideEvent(QHideEvent *event)
{
    // The popup is a window of its own, so it is closed here explicitly rather than left without
    // its button.
    if (m_popup)
        m_popup->close();
    QWidget::hideEvent(event);
}
