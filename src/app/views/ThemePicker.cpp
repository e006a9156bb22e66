#include "views/ThemePicker.h"

#include "settings/Localization.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// One theme's button: its glyph over its title, framed by a rounded rectangle that is
// tinted and outlined in the accent colour when selected.
class ThemeButton final : public QAbstractButton {
public:
    ThemeButton(AppTheme theme, QWidget *parent)
        : QAbstractButton(parent)
        , m_theme(theme)
    {
        setCheckable(true);
        setFixedHeight(ThemePicker::buttonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        const QString name = title(theme);
        setText(name);
        setAccessibleName(name);
        setToolTip(Localization::format("使用%@外观", name));
    }

    QSize sizeHint() const override { return {96, ThemePicker::buttonHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        const QColor primary = palette().color(QPalette::WindowText);
        const bool selected = isChecked();

        const qreal border = selected ? 2 : 1;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
        QColor fill = accent;
        fill.setAlphaF(0.06f);
        painter.fillPath(shape, selected ? fill : palette().color(QPalette::Button));
        QColor outline = primary;
        outline.setAlphaF(0.12f);
        painter.setPen(QPen(selected ? accent : outline, border));
        painter.drawPath(shape);

        const QColor foreground = selected ? accent : primary;
        QFont titleFont = font();
        titleFont.setPixelSize(12);
        titleFont.setWeight(QFont::DemiBold);
        const int titleHeight = QFontMetrics(titleFont).height();
        constexpr int glyph = 23;
        const int top = (height() - glyph - 9 - titleHeight) / 2;
        drawGlyph(painter, QRectF(width() / 2.0 - glyph / 2.0, top, glyph, glyph), foreground);
        painter.setFont(titleFont);
        painter.setPen(foreground);
        painter.drawText(QRect(0, top + glyph + 9, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, text());
    }

private:
    // A half-filled circle (system), a sun (light) or a crescent moon (dark).
    void drawGlyph(QPainter &painter, const QRectF &box, const QColor &colour) const
    {
        painter.save();
        painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const QPointF c = box.center();
        const qreal r = box.width() / 2;
        switch (m_theme) {
        case AppTheme::system: {
            painter.drawEllipse(c, r - 1.5, r - 1.5);
            QPainterPath half;
            half.moveTo(c.x(), c.y() - (r - 1.5));
            half.arcTo(QRectF(c.x() - (r - 1.5), c.y() - (r - 1.5), 2 * (r - 1.5), 2 * (r - 1.5)), 90, 180);
            half.closeSubpath();
            painter.fillPath(half, colour);
            break;
        }
        case AppTheme::light:
            painter.setBrush(colour);
            painter.drawEllipse(c, r * 0.38, r * 0.38);
            for (int i = 0; i < 8; ++i) {
                QTransform turn;
                turn.translate(c.x(), c.y());
                turn.rotate(i * 45);
                painter.drawLine(turn.map(QPointF(0, -r * 0.62)), turn.map(QPointF(0, -r * 0.92)));
            }
            break;
        case AppTheme::dark: {
            QPainterPath moon;
            moon.addEllipse(c, r * 0.8, r * 0.8);
            QPainterPath bite;
            bite.addEllipse(QPointF(c.x() + r * 0.45, c.y() - r * 0.35), r * 0.62, r * 0.62);
            painter.fillPath(moon.subtracted(bite), colour);
            break;
        }
        }
        painter.restore();
    }

    AppTheme m_theme;
};
} // namespace

ThemePicker::ThemePicker(AppTheme selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (AppTheme theme : allCases<AppTheme>()) {
        auto *button = new ThemeButton(theme, this);
        connect(button, &QAbstractButton::clicked, this, [this, theme] {
            setSelection(theme);
            Q_EMIT chosen(theme);
        });
        layout->addWidget(button, 1);
        m_buttons.append(button);
    }
    setSelection(selection);
}

QAbstractButton *ThemePicker::button(AppTheme theme) const
{
    return m_buttons.value(allCases<AppTheme>().indexOf(theme));
}

void ThemePicker::setSelection(AppTheme selection)
{
    m_selection = selection;
    for (AppTheme theme : allCases<AppTheme>()) {
        QAbstractButton *b = button(theme);
        b->setChecked(theme == selection);
        b->setAccessibleDescription(Localization::text(theme == selection ? "已选择" : "未选择"));
        b->update();
    }
}
