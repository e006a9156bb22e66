/*
 * Builds the row of shelf controls and keeps their look in step with the preferences and the
 * clipboard writer. A click on a mode or on the pin only writes the preference; the button changes
 * when the preference's signal comes back through followMode or followPin, so a change made
 * elsewhere shows in the same way. The history, settings and close buttons only emit signals. The
 * capsule and the well under the mode switch are painted here, behind the child widgets.
 */
#include "shelf/ShelfToolbar.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "shelf/ShelfGroupTabs.h"
#include "shelf/ShelfModeGlyph.h"
#include "shelf/ShelfSearchControl.h"
#include "shelf/ShelfToolButton.h"
#include "shelfcards/ShelfGlyphs.h"
#include "store/AppPreferences.h"
#include "store/ClipboardWriter.h"
#include "views/BusyIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// A symbol that only marks something (the program, the paused recording).
class SymbolMark final : public QWidget {
public:
    // The colour is kept by name and looked up at each paint, so the mark takes the palette in
    // force at that moment.
    SymbolMark(const QString &symbol, SystemColor::Name colour, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_colour(colour)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        ShelfGlyphs::draw(painter, m_symbol, QRectF(rect()), SystemColor::color(m_colour, palette()), 1.8);
    }

private:
    QString m_symbol;
    SystemColor::Name m_colour;
};

// These buttons show a glyph and no text, so the one string serves both as the tooltip and as the
// name a screen reader gets.
void tip(QWidget *widget, const char *text)
{
    widget->setToolTip(Localization::text(text));
    widget->setAccessibleName(Localization::text(text));
}
} // namespace

ShelfToolbar::ShelfToolbar(ShelfFilter &filter, ClipboardWriter &clipboard, AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_clipboard(clipboard)
    , m_preferences(preferences)
{
    setMaximumWidth(maximumWidth);
    // The margins of 10 above and below leave 24 for the controls, which just fits the 24-high
    // buttons and the mode switch (20 plus its own margins of 2 and 2). ShelfView's toolbar row
    // counts on the same 44.
    setFixedHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);

    layout->addWidget(new SymbolMark(QStringLiteral("paperclip"), SystemColor::teal, this));
    auto *programName = new QLabel(QStringLiteral("Vastel"), this);
    QFont nameFont = programName->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    programName->setFont(nameFont);
    layout->addWidget(programName);
    m_recordingBadge = new SymbolMark(QStringLiteral("pause.circle"), SystemColor::orange, this);
    m_recordingBadge->setToolTip(Localization::text("剪贴板监控已停止"));
    layout->addWidget(m_recordingBadge);

    m_groupTabs = new ShelfGroupTabs(filter, this);
    // The tabs alone have a stretch factor, so they take the width the other controls leave over.
    layout->addWidget(m_groupTabs, 1);
    m_search = new ShelfSearchControl(filter, this);
    layout->addWidget(m_search);

    m_modeSwitch = new QWidget(this);
    auto *modes = new QHBoxLayout(m_modeSwitch);
    modes->setContentsMargins(2, 2, 2, 2);
    modes->setSpacing(2);
    for (ShelfMode mode : allCases<ShelfMode>()) {
        auto *button = new ShelfToolButton(QString(), QSize(26, 20), m_modeSwitch);
        // The mode is captured by value because the painter runs long after the loop variable is
        // gone; the empty symbol above is not drawn while a painter is set.
        button->setGlyphPainter([mode](QPainter &painter, const QRectF &box, const QColor &colour) {
            ShelfModeGlyph::draw(painter, mode, box, colour, 1.4);
        });
        const QString name = Localization::format("%@模式", title(mode));
        button->setToolTip(name);
        button->setAccessibleName(name);
        connect(button, &QAbstractButton::clicked, this, [this, mode] { m_preferences.setShelfMode(mode); });
        modes->addWidget(button);
        m_modeButtons.insert(mode, button);
    }
    layout->addWidget(m_modeSwitch);

    m_converting = new BusyIndicator(16, this);
    layout->addWidget(m_converting);

    m_pin = new ShelfToolButton(QStringLiteral("pin"), QSize(26, 24), this);
    // Flips the stored preference as it is at the click; the button keeps no pinned state of its
    // own that could drift from it.
    connect(m_pin, &QAbstractButton::clicked, this, [this] { m_preferences.setShelfPinned(!m_preferences.shelfPinned()); });
    layout->addWidget(m_pin);
    m_history = new ShelfToolButton(QStringLiteral("arrow.up.forward.app"), QSize(24, 24), this);
    tip(m_history, "打开主窗口");
    connect(m_history, &QAbstractButton::clicked, this, &ShelfToolbar::openHistoryRequested);
    layout->addWidget(m_history);
    m_settings = new ShelfToolButton(QStringLiteral("gearshape"), QSize(26, 24), this);
    tip(m_settings, "设置…");
    connect(m_settings, &QAbstractButton::clicked, this, &ShelfToolbar::openSettingsRequested);
    layout->addWidget(m_settings);
    m_close = new ShelfToolButton(QStringLiteral("xmark"), QSize(24, 24), this);
    tip(m_close, "收起晾衣架");
    connect(m_close, &QAbstractButton::clicked, this, &ShelfToolbar::dismissRequested);
    layout->addWidget(m_close);

    const auto followRecording = [this] { m_recordingBadge->setVisible(!m_preferences.recording()); };
    const auto followConverting = [this] { m_converting->setVisible(m_clipboard.converting()); };
    connect(&m_preferences, &AppPreferences::recordingChanged, this, followRecording);
    connect(&m_clipboard, &ClipboardWriter::convertingChanged, this, followConverting);
    connect(&m_preferences, &AppPreferences::shelfPinnedChanged, this, &ShelfToolbar::followPin);
    connect(&m_preferences, &AppPreferences::shelfModeChanged, this, &ShelfToolbar::followMode);
    // The signals only report later changes, so both are run once by hand for the state at
    // construction.
    followRecording();
    followConverting();
    // The selected buttons' teal is the light or the dark one: drawn again at a switch.
    SystemColor::follow(this, [this] {
        followPin();
        followMode();
    });
}

// The cast holds because the constructor installs a QHBoxLayout. The switch's index is looked up
// at each call, so a second button would land between the first one and the switch.
void ShelfToolbar::insertFilterButton(QWidget *button)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(row->indexOf(m_modeSwitch), button);
}

// An invalid QColor puts the button back to its default foreground and no fill. The accessible
// name stays the same in both states, and the description tells whether the shelf is pinned.
void ShelfToolbar::followPin()
{
    const bool pinned = m_preferences.shelfPinned();
    const QColor teal = SystemColor::color(SystemColor::teal, palette());
    m_pin->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pin->setForeground(pinned ? teal : QColor());
    m_pin->setBackground(pinned ? SystemColor::faded(teal, 0.14) : QColor());
    m_pin->setToolTip(Localization::text(pinned ? "取消钉住晾衣架" : "钉住晾衣架，保持显示"));
    m_pin->setAccessibleName(Localization::text("钉住晾衣架"));
    m_pin->setAccessibleDescription(Localization::text(pinned ? "已钉住" : "未钉住"));
}

// Goes over every mode button, so the one selected before is reset without having to be
// remembered.
void ShelfToolbar::followMode()
{
    const QColor teal = SystemColor::color(SystemColor::teal, palette());
    for (auto it = m_modeButtons.cbegin(); it != m_modeButtons.cend(); ++it) {
        const bool current = it.key() == m_preferences.shelfMode();
        it.value()->setForeground(current ? teal : QColor());
        it.value()->setBackground(current ? SystemColor::faded(teal, 0.14) : QColor());
        it.value()->setAccessibleDescription(current ? Localization::text("已选择") : QString());
    }
}

void ShelfToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline's pen is 1 wide and centred on the path, so the half-pixel inset keeps it inside
    // the widget. At a height of 44 the box is 43 high and its ends have a radius of 21.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, SystemColor::material(palette()));
    painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.08), 1));
    painter.drawPath(capsule);
    // The mode switch sits in a faint rounded well.
    QPainterPath well;
    // The switch is a direct child, so its geometry is already in the toolbar's coordinates.
    well.addRoundedRect(QRectF(m_modeSwitch->geometry()), 8, 8);
    painter.fillPath(well, SystemColor::faded(SystemColor::primary(palette()), 0.06));
}
