#include "history/WelcomeView.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "appearance/VastelBrandStyle.h"
#include "settings/Localization.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

using Colour = std::function<QColor(const QPalette &)>;

// Arrows and the lock: marks that carry no words, quieter than the notes.
QColor tertiary(const QPalette &palette)
{
    return SystemColor::faded(SystemColor::secondaryText(palette), 0.7);
}

// A text in `colour` of the palette it stands in (the palette's own text colour when
// none is given), again after every switch between light and dark.
QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const Colour &colour, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    shown->setFont(font);
    if (colour)
        SystemColor::tint(shown, QPalette::WindowText, colour);
    return shown;
}

QLabel *symbol(const char *name, int edge, const Colour &colour, QWidget *parent)
{
    auto *shown = new QLabel(parent);
    shown->setFixedSize(edge, edge);
    SystemColor::follow(shown, [shown, symbolName = QString::fromLatin1(name), edge, colour] {
        shown->setPixmap(SymbolIcon::tinted(symbolName, edge, colour(shown->palette()), shown->devicePixelRatioF()));
    });
    return shown;
}

QColor brandBlue(const QPalette &)
{
    return VastelBrandStyle::blue();
}

// The faint blue disc a step's number stands on.
QColor stepDisc()
{
    QColor disc = VastelBrandStyle::blue();
    disc.setAlphaF(0.12);
    return disc;
}

// The step's number in the brand blue, made readable on its disc over the window (the
// blue itself stood at 2.9 : 1 there in the dark).
QColor stepDigit(const QPalette &palette)
{
    const QColor ground = SystemColor::over(stepDisc(), SystemColor::over(palette.color(QPalette::Window), Qt::white));
    return SystemColor::legibleOn(VastelBrandStyle::blue(), ground, SystemColor::readableContrast);
}

// A step's number on its disc, drawn here rather than by a style sheet, which kept the
// label from following the palette it stands in.
class StepNumber final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(stepDisc());
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        QLabel::paintEvent(event);
    }
};

// One step: its number on a faint blue disc, its title, and its keys.
QWidget *step(const QString &number, const QString &title, QLabel *subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedWidth(WelcomeView::stepWidth);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *digit = new StepNumber(number, box);
    digit->setTextFormat(Qt::PlainText);
    QFont digitFont = digit->font();
    digitFont.setPixelSize(11);
    digitFont.setWeight(QFont::DemiBold);
    digit->setFont(digitFont);
    SystemColor::tint(digit, QPalette::WindowText, &stepDigit);
    digit->setObjectName(QStringLiteral("welcomeStepNumber"));
    digit->setAlignment(Qt::AlignCenter);
    digit->setFixedSize(23, 23);
    layout->addWidget(digit, 0, Qt::AlignHCenter);
    QLabel *heading = label(title, 12, QFont::Medium, {}, box);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    subtitle->setParent(box);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    return box;
}

} // namespace

WelcomeView::WelcomeView(const QString &shortcut, const QString &shelfShortcut, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomeView"));
    const Colour secondary = &SystemColor::secondaryText;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 36, 36, 36);
    layout->setSpacing(22);
    layout->addStretch(1);

    layout->addWidget(symbol("doc.on.clipboard", 54, &brandBlue, this), 0, Qt::AlignHCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(10);
    QLabel *title = label(Localization::text("复制以后，好好排版"), 26, QFont::DemiBold, {}, this);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    titles->addWidget(title);
    QLabel *lead = label(Localization::text("AI 写好的 Markdown，一次快捷键就能粘进 Word。"), 14, QFont::Normal, secondary, this);
    lead->setAlignment(Qt::AlignCenter);
    lead->setWordWrap(true);
    titles->addWidget(lead);
    layout->addLayout(titles);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    const auto keys = [&](const QString &text) {
        QLabel *shown = label(text, 12, QFont::Normal, secondary, this);
        shown->setFont(mono);
        return shown;
    };
    m_shortcut = keys(QString());
    m_shortcut->setObjectName(QStringLiteral("welcomeShortcut"));
    setShortcut(shortcut);
    auto *steps = new QHBoxLayout;
    steps->setSpacing(14);
    steps->setContentsMargins(0, 15, 0, 15);
    steps->addStretch(1);
    steps->addWidget(step(QStringLiteral("1"), Localization::text("在 AI 中复制"), keys(QStringLiteral("Ctrl+C")), this));
    steps->addWidget(symbol("arrow.right", 14, &tertiary, this), 0, Qt::AlignVCenter);
    steps->addWidget(step(QStringLiteral("2"), Localization::text("转换排版"), m_shortcut, this));
    steps->addWidget(symbol("arrow.right", 14, &tertiary, this), 0, Qt::AlignVCenter);
    steps->addWidget(step(QStringLiteral("3"), Localization::text("粘贴到 Word"), keys(QStringLiteral("Ctrl+V")), this));
    steps->addStretch(1);
    layout->addLayout(steps);

    m_description = label(QString(), 12, QFont::Normal, secondary, this);
    m_description->setObjectName(QStringLiteral("welcomeDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    setShelfShortcut(shelfShortcut);
    layout->addWidget(m_description);

    auto *privacy = new QHBoxLayout;
    privacy->setSpacing(6);
    privacy->addStretch(1);
    privacy->addWidget(symbol("lock.shield", 12, &tertiary, this), 0, Qt::AlignVCenter);
    // Words people read: as readable as the notes, quieter only by their size.
    QLabel *line = label(Localization::text("完全本地 · 仅本人可读 · 无账号"), 11, QFont::Normal, secondary, this);
    privacy->addWidget(line);
    privacy->addStretch(1);
    layout->addLayout(privacy);
    layout->addStretch(1);
}

QString WelcomeView::shortcut() const
{
    return m_shortcut->text().remove(QChar(0x200b));
}

std::optional<int> WelcomeView::keysPixelSize(const QString &keys, QFont font, int width)
{
    for (int size = 12; size >= 9; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(keys) <= width)
            return size;
    }
    return std::nullopt;
}

void WelcomeView::setShortcut(const QString &shortcut)
{
    // A key combination is read as one: it stays on one line, drawn smaller when long.
    // Only one too long for the step even then breaks, after a "+".
    QFont font = m_shortcut->font();
    const std::optional<int> size = keysPixelSize(shortcut, font, stepWidth);
    font.setPixelSize(size.value_or(9));
    m_shortcut->setFont(font);
    QString shown = shortcut;
    if (!size)
        shown.replace(QLatin1Char('+'), QStringLiteral("+\u200b"));
    m_shortcut->setText(shown);
}

void WelcomeView::setShelfShortcut(const QString &shelfShortcut)
{
    m_shelfShortcut = shelfShortcut;
    showDescription();
}

void WelcomeView::setTrayShown(bool shown)
{
    m_trayShown = shown;
    showDescription();
}

void WelcomeView::showDescription()
{
    // The shelf shows through its hot key, and through the tray icon's menu only where
    // there is a tray icon; it does not hang at the top of the screen waiting for the
    // pointer.
    m_description->setText(Localization::format(
        m_trayShown ? QT_TRANSLATE_NOOP("Vastel", "复制的内容会挂在晾衣架上：按 %@，或点击托盘图标并选择“显示晾衣架”即可查看。\n"
                                                  "在这里预览内容、固定常用条目，或导出为 Word 文档。")
                    : QT_TRANSLATE_NOOP("Vastel", "复制的内容会挂在晾衣架上：按 %@ 即可查看。\n"
                                                  "在这里预览内容、固定常用条目，或导出为 Word 文档。"),
        m_shelfShortcut));
}

QString WelcomeView::description() const
{
    return m_description->text();
}
