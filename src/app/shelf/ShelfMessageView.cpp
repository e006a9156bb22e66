/*
 * Shows a centred message card whose symbol and background are painted by the card itself, while
 * title, detail and button are child widgets in its column layout. The layout's top margin keeps
 * the painted symbol's area free, so the two have to be changed together. The detail line and the
 * button are optional: the first stays hidden while empty, the second is created when first asked
 * for.
 */
#include "shelf/ShelfMessageView.h"

#include "appearance/SystemColor.h"
#include "shelfcards/ShelfGlyphs.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
class Card final : public QWidget {
public:
    Card(const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(shape, SystemColor::material(palette()));
        painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.08), 1));
        painter.drawPath(shape);
        // The 30-unit symbol is centred by starting 15 left of the middle: on a card 200 wide it
        // spans 85 to 115.
        ShelfGlyphs::draw(painter, m_symbol, QRectF(width() / 2.0 - 15, 24, 30, 30),
                          SystemColor::color(SystemColor::teal, palette()), 1.2);
    }

private:
    QString m_symbol;
};
} // namespace

ShelfMessageView::ShelfMessageView(const QString &symbol, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new Card(symbol, this);
    // The top alignment and the stretch below keep the card at its natural height, with spare room
    // left underneath.
    outer->addWidget(m_card, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);

    auto *column = new QVBoxLayout(m_card);
    // The top margin is 24 above the symbol, 30 for the symbol and 9 below it, 63 in all, matching
    // the rectangle used in Card::paintEvent().
    column->setContentsMargins(24, 24 + 30 + 9, 24, 24);
    column->setSpacing(9);
    m_title = new QLabel(title, m_card);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_detail = new QLabel(m_card);
    QFont detailFont = m_detail->font();
    detailFont.setPixelSize(12);
    m_detail->setFont(detailFont);
    m_detail->setAlignment(Qt::AlignHCenter);
    SystemColor::tint(m_detail, QPalette::WindowText, &SystemColor::secondary);
    // A hidden label takes no room in the layout, so a message without detail has no blank line.
    m_detail->hide();
    column->addWidget(m_detail);
}

void ShelfMessageView::setDetail(const QString &text)
{
    m_detail->setText(text);
    m_detail->setVisible(!text.isEmpty());
}

QPushButton *ShelfMessageView::setButton(const QString &title)
{
    // Later calls reuse the button and change only its title, so connections made to it earlier
    // stay in force and a caller should not connect again.
    if (!m_button) {
        m_button = new QPushButton(title, m_card);
        m_button->setFocusPolicy(Qt::NoFocus);
        QFont small = m_button->font();
        small.setPixelSize(11);
        m_button->setFont(small);
        static_cast<QVBoxLayout *>(m_card->layout())->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    m_button->setText(title);
    return m_button;
}

void ShelfMessageView::setTopOffset(int offset)
{
    layout()->setContentsMargins(0, offset, 0, 0);
}

QString ShelfMessageView::title() const
{
    return m_title->text();
}

QString ShelfMessageView::detail() const
{
    return m_detail->text();
}
