/*
 * Puts a toolbar button in step with the shelf filter and opens a popup holding the filter panel.
 * Filter signals run follow(), which redraws the symbol, while a click runs toggle(), which builds
 * a new popup or closes the current one. The popup deletes itself on close and m_popup, a
 * QPointer, then reads null, so that pointer alone records whether the popover is open.
 */
#include "shelf/ShelfFilterButton.h"

#include "appearance/AppIconLookup.h"
#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "shelf/ShelfChip.h"
#include "shelf/ShelfFilterPanel.h"
#include "shelf/ShelfToolButton.h"
#include "shelfcards/ShelfFilter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QScreen>

namespace {
// The threshold is info, so the debug output in toggle() stays off until a logging rule turns it
// on.
Q_LOGGING_CATEGORY(lcShelfFilters, "app.vastel.clipboard.shelf", QtInfoMsg)
} // namespace

ShelfFilterButton::ShelfFilterButton(ShelfFilter &filter, QWidget *parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_iconOf([](const QString &name) { return AppIconLookup::icon(name); })
{
    setObjectName(QStringLiteral("filter button"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new ShelfToolButton(QStringLiteral("line.3.horizontal.decrease.circle"), QSize(26, 24), this);
    m_button->setToolTip(Localization::text("筛选"));
    m_button->setAccessibleName(Localization::text("筛选"));
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &ShelfFilterButton::toggle);
    connect(&filter, &ShelfFilter::shelfGroupFilterChanged, this, &ShelfFilterButton::follow);
    connect(&filter, &ShelfFilter::shelfTypeFilterChanged, this, &ShelfFilterButton::follow);
    connect(&filter, &ShelfFilter::shelfSourceFilterChanged, this, &ShelfFilterButton::follow);
    // The active colour is read from the palette at the moment follow() runs, so it is registered
    // here as well as for the filter's signals.
    SystemColor::follow(m_button, [this] { follow(); });
}

void ShelfFilterButton::follow()
{
    const bool active = m_filter.shelfFilterActive();
    m_button->setSymbol(active ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                               : QStringLiteral("line.3.horizontal.decrease.circle"));
    m_button->setForeground(active ? SystemColor::color(SystemColor::teal, palette()) : QColor());
}

ShelfFilterPanel *ShelfFilterButton::panel() const
{
    return m_popup ? m_popup->findChild<ShelfFilterPanel *>() : nullptr;
}

void ShelfFilterButton::toggle()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    // The button owns the popup, yet Qt::Popup makes it a window of its own. The panel climbs
    // through this parent to find the shelf's window when it asks about deleting a group.
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setWindowTitle(Localization::text("筛选"));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The panel gets its own copy of the lookup, so setIconLookup() takes effect from the next
    // opening.
    auto *panel = new ShelfFilterPanel(m_filter, m_iconOf, popup);
    layout->addWidget(panel);
    // Hangs below the button, kept on the button's screen.
    const auto place = [this, popup] {
        popup->adjustSize();
        const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height()));
        QPoint at(below.x() - popup->width() / 2, below.y() + 4);
        if (const QScreen *screen = QGuiApplication::screenAt(below)) {
            const QRect area = screen->availableGeometry();
            // With an area from 0 to 1919 and a popup 400 wide, a wanted x of 1663 becomes 1519.
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires; a popup wider than the area starts at its left edge.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        }
        popup->move(at);
    };
    connect(panel, &ShelfFilterPanel::contentChanged, popup, place);
    m_popup = popup;
    // The panel's first contentChanged went out in its constructor, before the connection above,
    // so the first placing is done by hand.
    place();
    popup->show();
    // Where the chips landed, for whoever drives the shelf from outside (tests, scripts).
    if (lcShelfFilters().isDebugEnabled()) {
        // With the popup as context the timer dies with it, so the captured panel still exists
        // whenever this runs.
        QTimer::singleShot(100, popup, [panel] {
            for (const QList<ShelfChip *> &row : {panel->groupChips(), panel->typeChips(), panel->sourceChips()})
                for (const ShelfChip *chip : row)
                    qCDebug(lcShelfFilters).noquote()
                        << "filter chip" << chip->text() << QRect(chip->mapToGlobal(QPoint(0, 0)), chip->size());
        });
    }
}

void ShelfFilterButton::hideEvent(QHideEvent *event)
{
    // The popup is a separate window, so hiding this widget does not hide it.
    if (m_popup)
        m_popup->close();
    QWidget::hideEvent(event);
}
