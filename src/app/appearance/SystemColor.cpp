/*
 * Turns named colours and palette roles into concrete colours, and keeps widgets supplied with
 * them as palettes change. The colour functions hold no state; those for readable text, focus
 * rings and destructive buttons all end in legibleOn(), which shifts a colour until its contrast
 * suffices. tint() and follow() instead hand a callback to the widget's single PaletteFollower,
 * which runs it at once and again on each palette or parent change it sees. Tints are computed
 * from the inherited palette, never from the widget's already tinted one.
 */
#include "appearance/SystemColor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cmath>
#include <map>

namespace {
struct Shades {
    QRgb light;
    QRgb dark;
};

// Indexed directly by SystemColor::Name, so the rows must stay in the order of that enum, and a
// new name needs its row at the same position.
constexpr Shades shades[] = {
    {0xFF3B30, 0xFF453A}, // red
    {0xFF9500, 0xFF9F0A}, // orange
    {0xFFCC00, 0xFFD60A}, // yellow
    {0x34C759, 0x30D158}, // green
    {0x30B0C7, 0x40C8E0}, // teal
    {0x32ADE6, 0x64D2FF}, // cyan
    {0x007AFF, 0x0A84FF}, // blue
    {0xAF52DE, 0xBF5AF2}, // purple
    {0xFF2D55, 0xFF375F}, // pink
    {0xA2845E, 0xAC8E68}, // brown
    {0x8E8E93, 0x98989D}, // gray
    {0x5856D6, 0x5E5CE6}, // indigo
};
} // namespace

bool SystemColor::isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255; a window at exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor SystemColor::color(Name name, bool dark)
{
    const Shades &shade = shades[name];
    return QColor::fromRgb(dark ? shade.dark : shade.light);
}

QColor SystemColor::primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor SystemColor::secondary(const QPalette &palette)
{
    return faded(primary(palette), 0.55);
}

QColor SystemColor::faded(QColor colour, qreal opacity)
{
    // Multiplies instead of replacing, so a colour that is already see-through gets fainter still:
    // alpha 0.5 faded by 0.55 ends at 0.275.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor SystemColor::material(const QPalette &palette)
{
    QColor fill = palette.color(QPalette::Window);
    // The factors are percentages of the HSV value: 125 makes a dark window a quarter brighter,
    // while a white one stays white at 104.
    fill = isDark(palette) ? fill.lighter(125) : fill.lighter(104);
    fill.setAlphaF(0.92f);
    return fill;
}


namespace {

qreal channel(qreal value)
{
    // Undoes the sRGB transfer curve, which is a straight line near black, because the weights in
    // luminance() apply to linear light.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor &from, const QColor &to, qreal share)
{
    const auto mix = [share](float a, float b) { return a + (b - a) * float(share); };
    // Alpha is left out, so the result is opaque. A share of 0 gives `from`, 1 gives `to`.
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()));
}

// The face of a push button as Fusion paints it: the palette's button colour, lightened
// the more the darker it is, in a gradient from 24 % lighter at the top to 2 % at the
// bottom (a dark button's face is a good deal lighter than its colour).
struct ButtonFace {
    QColor top;
    QColor bottom;
};

ButtonFace buttonFace(const QPalette &palette)
{
    QColor button = palette.color(QPalette::Button);
    // A button of grey value 60 gets (180 - 60) / 6 = 20, so lighter(120). From about 180 upwards
    // the quotient drops to zero or below and the minimum of 1 holds, giving lighter(101).
    button = button.lighter(100 + std::max(1, (180 - qGray(button.rgb())) / 6));
    button.setHsv(button.hue(), int(button.saturation() * 0.75), button.value());
    button = button.darker(104);
    return {button.lighter(124), button.lighter(102)};
}

// Keeps the colours of one widget right across changes of its palette. Lives as the
// widget's child, so it goes with it.
class PaletteFollower final : public QObject {
public:
    explicit PaletteFollower(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        setObjectName(QStringLiteral("vastel-palette-follower"));
        // The filter sees the widget's events before the widget does, without the widget's class
        // having to cooperate.
        widget->installEventFilter(this);
    }

    static PaletteFollower *of(QWidget *widget)
    {
        // The object name does the identifying, since the class declares no meta-object of its
        // own. Only direct children are searched, so the follower of a nested widget is not taken
        // for this one's.
        if (auto *known = widget->findChild<PaletteFollower *>(QStringLiteral("vastel-palette-follower"),
                                                               Qt::FindDirectChildrenOnly))
            return known;
        return new PaletteFollower(widget);
    }

    void tint(QPalette::ColorRole role, SystemColor::Resolver colour)
    {
        m_tints.insert_or_assign(role, std::move(colour));
        apply();
    }

    void follow(std::function<void()> apply)
    {
        m_follower = std::move(apply);
        m_follower();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // setPalette() in apply() sends a PaletteChange straight back to this filter; without
        // m_applying that would recurse. A new parent counts too, because it can bring another
        // inherited palette.
        if (watched == m_widget && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            && !m_applying) {
            // Tints go first, so the follower's callback already finds them in the widget's
            // palette.
            apply();
            if (m_follower)
                m_follower();
        }
        return false;
    }

private:
    // The palette the widget would have without the roles tinted here, so that a colour
    // made from the text colour is not made again from itself.
    QPalette inherited() const
    {
        QWidget *parent = m_widget->parentWidget();
        // A window takes the application's palette for its class even when it has a parent, such
        // as a dialog.
        return parent && !m_widget->isWindow() ? parent->palette() : QApplication::palette(m_widget);
    }

    void apply()
    {
        // A widget that only uses follow() has no tints, and its palette is left untouched.
        if (m_tints.empty())
            return;
        m_applying = true;
        // Resolvers read this palette while the results go into the widget's own, which keeps its
        // other roles. Reading the widget's own would compound: text faded to 0.55 would be at
        // 0.30 after the next change.
        const QPalette base = inherited();
        QPalette palette = m_widget->palette();
        for (const auto &[role, colour] : m_tints)
            palette.setColor(role, colour(base));
        m_widget->setPalette(palette);
        m_applying = false;
    }

    QWidget *m_widget;
    std::map<QPalette::ColorRole, SystemColor::Resolver> m_tints;
    std::function<void()> m_follower;
    bool m_applying = false;
};

} // namespace

qreal SystemColor::contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. White on black
    // gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor SystemColor::legibleOn(const QColor &colour, const QColor &background, qreal ratio)
{
    // Near luminance 0.18 white and black stand out about equally (1.05 / 0.23 and 0.23 / 0.05,
    // both about 4.6), so the chosen direction can reach 4.5 on any opaque background.
    const QColor towards = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor shown = colour.toRgb();
    // Each step mixes from the original colour, 5 % further each time, and the first that suffices
    // wins. A colour with enough contrast stays as it is; step 20 is pure white or black, where
    // the search ends even if `ratio` is out of reach.
    for (int step = 1; step <= 20 && contrast(shown, background) < ratio; ++step)
        shown = mixed(colour, towards, step / 20.0);
    return shown;
}

QColor SystemColor::over(const QColor &colour, const QColor &background)
{
    QColor ground = background.toRgb();
    ground.setAlpha(255);
    // The colour's opacity is its share of the mix: black at alpha 0.55 over white becomes a grey
    // of 0.45.
    return mixed(ground, colour.toRgb(), colour.alphaF());
}

QColor SystemColor::secondaryText(const QPalette &palette)
{
    // contrast() ignores alpha, so a see-through window colour is first laid on white to get the
    // opaque colour to measure against.
    const QColor window = over(palette.color(QPalette::Window), Qt::white);
    return legibleOn(over(palette.color(QPalette::PlaceholderText), window), window, readableContrast);
}

QColor SystemColor::readableText(Name name, const QPalette &palette, QPalette::ColorRole ground)
{
    const QColor background = over(palette.color(ground), Qt::white);
    return legibleOn(color(name, palette), background, readableContrast);
}

QColor SystemColor::focusRing(const QPalette &palette, QPalette::ColorRole ground)
{
    return legibleOn(palette.color(QPalette::Highlight), over(palette.color(ground), Qt::white), focusRingContrast);
}

QColor SystemColor::destructive(const QPalette &palette)
{
    const ButtonFace face = buttonFace(palette);
    // The label lies across the gradient, so it is checked against both ends. The second pass
    // starts from the first one's result and changes it only if the bottom needs more.
    return legibleOn(legibleOn(color(red, palette), face.top, 4.5), face.bottom, 4.5);
}

void SystemColor::tint(QWidget *widget, QPalette::ColorRole role, Resolver colour)
{
    PaletteFollower::of(widget)->tint(role, std::move(colour));
}

void SystemColor::tint(QWidget *widget, QPalette::ColorRole role, Name name)
{
    // Each text role stands on its own ground.
    const QPalette::ColorRole ground = role == QPalette::Text ? QPalette::Base
        : role == QPalette::ButtonText                         ? QPalette::Button
                                                               : QPalette::Window;
    // Captures the name and not a colour, so light or dark shade and contrast are worked out anew
    // from whichever palette the follower passes in.
    tint(widget, role, [name, ground](const QPalette &palette) { return readableText(name, palette, ground); });
}

void SystemColor::follow(QWidget *widget, std::function<void()> apply)
{
    PaletteFollower::of(widget)->follow(std::move(apply));
}
