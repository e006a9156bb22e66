/*
 * Keeps the search button and field in step with the filter object, which holds the real state.
 * Clicks and typing only write to the filter; its signals then come back to follow() and the query
 * handler, which update the widgets. A change made elsewhere therefore takes the same path as one
 * made here. The capsule around the open field is painted by this widget, beneath the transparent
 * field.
 */
#include "shelf/ShelfSearchControl.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "shelf/ShelfToolButton.h"
#include "shelfcards/ShelfGlyphs.h"
#include "shelfcards/ShelfFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {
// The magnifier in front of the open field.
class MagnifierMark final : public QWidget {
public:
    explicit MagnifierMark(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("searchMagnifier"));
        // As large as the end button's mark, so that it reads on the field.
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        ShelfGlyphs::draw(painter, QStringLiteral("magnifyingglass"), QRectF(rect()), SystemColor::secondary(palette()),
                          2.6);
    }
};
} // namespace

ShelfSearchControl::ShelfSearchControl(ShelfFilter &filter, QWidget *parent)
    : QWidget(parent)
    , m_filter(filter)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QString searchText = Localization::text("搜索剪贴板内容");
    m_open = new ShelfToolButton(QStringLiteral("magnifyingglass"), QSize(26, 24), this);
    m_open->setToolTip(searchText);
    m_open->setAccessibleName(searchText);
    connect(m_open, &QAbstractButton::clicked, this, [this] { m_filter.setShelfSearchActive(true); });
    layout->addWidget(m_open);

    // Holds everything seen while searching, so it can be shown or hidden as one, and its geometry
    // gives paintEvent() the capsule's place.
    m_active = new QWidget(this);
    auto *row = new QHBoxLayout(m_active);
    row->setContentsMargins(9, 4, 9, 4);
    row->setSpacing(5);
    row->addWidget(new MagnifierMark(m_active));
    m_field = new QLineEdit(m_active);
    m_field->setPlaceholderText(searchText);
    m_field->setAccessibleName(searchText);
    m_field->setFrame(false);
    m_field->setFixedWidth(148);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(12);
    m_field->setFont(fieldFont);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    // A transparent base lets the painted capsule show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    // textEdited is sent for the user's edits but not for setText(), so text copied from the
    // filter is not written back to it.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_filter.setShelfQuery(text); });
    row->addWidget(m_field);
    const QString endText = Localization::text("结束搜索");
    m_end = new ShelfToolButton(QStringLiteral("xmark.circle.fill"), QSize(14, 14), m_active);
    m_end->setGlyphSide(12);
    // Half of the 14-unit side, which makes the button's outline a circle.
    m_end->setCornerRadius(7);
    m_end->setToolTip(endText);
    m_end->setAccessibleName(endText);
    connect(m_end, &QAbstractButton::clicked, this, [this] {
        // The query is emptied explicitly, so ending a search also removes its effect on the list.
        m_filter.setShelfQuery(QString());
        m_filter.setShelfSearchActive(false);
    });
    row->addWidget(m_end);
    layout->addWidget(m_active);

    connect(&m_filter, &ShelfFilter::shelfSearchActiveChanged, this, &ShelfSearchControl::follow);
    connect(&m_filter, &ShelfFilter::shelfQueryChanged, this, [this] {
        // While the user types, the field already holds the new query. Setting it again would move
        // the caret to the end and discard the undo history.
        if (m_field->text() != m_filter.shelfQuery())
            m_field->setText(m_filter.shelfQuery());
        // The outline's strength depends on the query, so it needs repainting even when the text
        // already matches.
        update();
    });
    // No signal has arrived yet, so this call sets the initial visibility and picks up a search
    // already in progress.
    follow();
}

// Safe to repeat: everything is derived from the filter's present state, not from the previous
// one.
void ShelfSearchControl::follow()
{
    const bool active = m_filter.shelfSearchActive();
    m_open->setVisible(!active);
    m_active->setVisible(active);
    if (m_field->text() != m_filter.shelfQuery())
        m_field->setText(m_filter.shelfQuery());
    // The caret goes into the field as it opens, and leaves with it.
    if (active)
        m_field->setFocus(Qt::OtherFocusReason);
    else if (m_field->hasFocus())
        m_field->clearFocus();
    update();
}

void ShelfSearchControl::paintEvent(QPaintEvent *)
{
    if (!m_filter.shelfSearchActive())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset centres the one-wide outline on pixels. A row 28 high gives a box of 27
    // and end radii of 13.5.
    const QRectF box = QRectF(m_active->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, SystemColor::faded(SystemColor::primary(palette()), 0.06));
    const qreal strength = m_filter.shelfQueryActive() ? 0.55 : 0.2;
    painter.setPen(QPen(SystemColor::faded(SystemColor::color(SystemColor::teal, palette()), strength), 1));
    painter.drawPath(capsule);
}
