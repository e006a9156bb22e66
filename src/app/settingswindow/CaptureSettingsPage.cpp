/*
 * Shows a row with icon, title and switch for each capture type and keeps the switches in step
 * with the stored set of types. A flipped switch goes to store(), which writes the changed set to
 * the preferences; their change signal leads to showStoredTypes(), which sets the switches from
 * that set. The map from type to switch is filled while the rows are built and ties the two
 * directions together. Signals are blocked during the refresh, so it never turns into another
 * write.
 */
#include "settingswindow/CaptureSettingsPage.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/PreferenceNote.h"
#include "views/RoundedListBox.h"
#include "views/SettingsPageParts.h"
#include "views/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 36;
constexpr int rowPadding = 14;
constexpr int iconSide = 26;
// Not derived from the values above: the icon spans 14 to 40 pixels and the title starts at 52, so
// a change to the padding or the icon calls for a new number here.
constexpr int dividerInset = 50;

// The type's symbol on a faint square of its own colour.
class TypeIcon final : public QWidget {
public:
    TypeIcon(CaptureType type, QWidget *parent) : QWidget(parent), m_type(type) { setFixedSize(iconSide, iconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up at each paint, so that a changed palette shows with the next repaint.
        const QColor colour = CaptureSettingsPage::typeColour(m_type, palette());
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(square, SystemColor::faded(colour, 0.1));
        const int edge = 15;
        const QPixmap symbol = SymbolIcon::tinted(m_type.symbol(), edge, colour, devicePixelRatioF());
        // A 15-pixel symbol in a 26-pixel square starts at 5.5 on both axes, hence the division by
        // 2.0 and the floating-point position.
        painter.drawPixmap(QPointF((width() - edge) / 2.0, (height() - edge) / 2.0), symbol);
    }

private:
    CaptureType m_type;
};

} // namespace

CaptureSettingsPage::CaptureSettingsPage(AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);

    auto *header = new QVBoxLayout;
    header->setSpacing(5);
    header->addWidget(SettingsPageParts::headline(Localization::text("捕获类型"), QStringLiteral("tray.and.arrow.down"),
                                                 SystemColor::purple, this));
    header->addWidget(new PreferenceNote(Localization::text("选择自动记录到晾衣架的内容类型。"), this));
    page->addLayout(header);

    auto *list = new RoundedListBox(12, true, this);
    list->setObjectName(QStringLiteral("captureTypeList"));
    for (const CaptureType type : CaptureType::allCases()) {
        // A divider goes in front of each row except the first, so none is left at the top or the
        // bottom of the list.
        if (type != CaptureType::allCases().front())
            list->addDivider(dividerInset, rowPadding);
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("captureType.") + type.rawValue());
        row->setFixedHeight(rowHeight);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(rowPadding, 0, rowPadding, 0);
        line->setSpacing(12);
        line->addWidget(new TypeIcon(type, row));
        auto *title = new QLabel(type.title(), row);
        QFont titleFont = title->font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::Medium);
        title->setFont(titleFont);
        line->addWidget(title);
        line->addStretch(1);
        line->addSpacing(16);
        auto *toggle = new ToggleSwitch(Localization::format("捕获%@", type.title()), row);
        toggle->setObjectName(QStringLiteral("captureSwitch.") + type.rawValue());
        line->addWidget(toggle);
        m_switches.insert(type, toggle);
        // The type is captured by value, since the loop variable is gone by the time a switch is
        // flipped.
        connect(toggle, &ToggleSwitch::toggled, this, [this, type](bool on) { store(type, on); });
        list->rows()->addWidget(row);
    }
    page->addWidget(list);

    page->addWidget(new PreferenceNote(
        Localization::text("Markdown 计入文本；媒体和文件保存原文件位置。\n关闭类型不影响已有记录与手动转换、导出。"), this));
    page->addStretch(1);

    // The switches are already connected to store() at this point; only the signal blocker in
    // showStoredTypes() keeps this first fill from writing to the preferences.
    showStoredTypes();
    connect(&m_preferences, &AppPreferences::captureTypesChanged, this, &CaptureSettingsPage::showStoredTypes);
}

QColor CaptureSettingsPage::typeColour(CaptureType type, const QPalette &palette)
{
    switch (type) {
    case CaptureType::text: return SystemColor::color(SystemColor::blue, palette);
    case CaptureType::link: return SystemColor::color(SystemColor::purple, palette);
    case CaptureType::image: return SystemColor::color(SystemColor::pink, palette);
    case CaptureType::video:
    case CaptureType::pdf: return SystemColor::color(SystemColor::red, palette);
    case CaptureType::files: return SystemColor::color(SystemColor::gray, palette);
    case CaptureType::audio: return SystemColor::color(SystemColor::blue, palette);
    }
    // Reached by a type that has no case above, which then gets the primary colour instead of
    // none.
    return SystemColor::primary(palette);
}

void CaptureSettingsPage::showStoredTypes()
{
    const QSet<CaptureType> stored = m_preferences.captureTypes();
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        // Without this, setChecked() would emit toggled and run store() in the middle of the loop.
        // The switch still repaints, since blocking signals does not hold back its update.
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(stored.contains(it.key()));
    }
}

void CaptureSettingsPage::store(CaptureType type, bool captured)
{
    // Starts from the stored set rather than from the switches, so exactly one type changes and
    // the others stay as stored. Inserting a type that is there, or removing one that is not,
    // leaves the set as it was.
    QSet<CaptureType> types = m_preferences.captureTypes();
    if (captured)
        types.insert(type);
    else
        types.remove(type);
    m_preferences.setCaptureTypes(types);
}
