/*
 * Draws a summary of the clip history: a line of tiles, a bar for each capture type, a status line
 * and notes. The constructor builds the widgets once and appends the changing ones to lists;
 * refresh() then recomputes the figures from the store and the preferences and writes them into
 * those widgets by index, so build order and fill order must agree. Change signals go through
 * refreshSoon(), which refreshes a visible page and marks a hidden one stale for showEvent() to
 * catch up. The small widgets in the unnamed namespace paint themselves and fit their own text.
 */
#include "settingswindow/OverviewSettingsPage.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "clips/ClipItem.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/PathText.h"
#include "views/PreferenceNote.h"
#include "views/SettingsPageParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What is fixed about a tile. `name` is the key tileValue() looks up and the end of the tile's
// object name, so it is not translated; `title` is the source text, translated when the page is
// built.
struct TileKind {
    const char *name;
    const char *title;
    const char *symbol;
    SystemColor::Name tint;
};

// The order here is the order on screen and also the order of `values` in refresh(). A tile added,
// removed or moved here needs the same change there, or numbers appear under the wrong titles.
constexpr TileKind tiles[] = {
    {"total", QT_TRANSLATE_NOOP("Vastel", "记录总数"), "doc.on.clipboard", SystemColor::blue},
    {"pinned", QT_TRANSLATE_NOOP("Vastel", "固定记录"), "pin.fill", SystemColor::orange},
    {"favorites", QT_TRANSLATE_NOOP("Vastel", "收藏记录"), "star.fill", SystemColor::yellow},
    {"synced", QT_TRANSLATE_NOOP("Vastel", "同步项目"), "icloud.fill", SystemColor::blue},
    {"storage", QT_TRANSLATE_NOOP("Vastel", "存储占用"), "internaldrive", SystemColor::purple},
    {"ordinary", QT_TRANSLATE_NOOP("Vastel", "普通历史"), "clock.fill", SystemColor::green},
};

// The switch has no default, so a compiler can warn when a new type lacks a colour; the return
// after it covers a value that matches no case.
SystemColor::Name typeColour(CaptureType type)
{
    switch (type) {
    case CaptureType::text: return SystemColor::blue;
    case CaptureType::link: return SystemColor::purple;
    case CaptureType::image: return SystemColor::pink;
    case CaptureType::video: return SystemColor::indigo;
    case CaptureType::pdf: return SystemColor::orange;
    case CaptureType::files: return SystemColor::gray;
    case CaptureType::audio: return SystemColor::green;
    }
    return SystemColor::gray;
}

QColor quaternary(const QPalette &palette)
{
    return SystemColor::faded(SystemColor::primary(palette), 0.12);
}

// A box in the window colour with a thin outline, around tiles and the chart.
class Card : public QWidget {
public:
    Card(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on the path. Moving the box in by half a pixel keeps the
        // whole outline inside the widget; otherwise its outer half would be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(quaternary(palette()), 1));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    qreal m_radius;
};

// One line of text that shrinks, down to `minimumScale` of its size, before it is cut.
class FittingLabel : public QLabel {
public:
    FittingLabel(int pixelSize, qreal minimumScale, QWidget *parent)
        : QLabel(parent), m_pixelSize(pixelSize), m_minimumScale(minimumScale)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        // The horizontal policy ignores the text's own width, so a long text cannot widen the
        // tile. The layout sets the width and fit() adapts the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // The whole text is kept apart from the label's own text, which may be a cut version. Setting
    // the text through QLabel directly would be undone by the next resize.
    void setFull(const QString &text)
    {
        m_full = text;
        fit();
    }
    QString full() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Chooses the largest pixel size at which the whole text fits. With size 15 and scale 0.6 the
    // smallest is 9: sizes 15 down to 10 are tried, and if none fits, 9 is used and the text is
    // cut with an ellipsis there. Each run starts from the full size again, so the text grows back
    // when the label gets wider. Only the size of the current font is replaced, so a weight set
    // from outside survives.
    void fit()
    {
        QFont shown = font();
        const int smallest = std::max(1, int(m_pixelSize * m_minimumScale));
        int size = m_pixelSize;
        // Fitting is decided by the cut itself: a text whose rounded advance equals the
        // width can still be a fraction too wide for it, and was then cut at full size.
        const auto cut = [this](const QFont &font) {
            return QFontMetrics(font).elidedText(m_full, Qt::ElideRight, std::max(0, width()));
        };
        for (; size > smallest; --size) {
            shown.setPixelSize(size);
            if (cut(shown) == m_full)
                break;
        }
        shown.setPixelSize(size);
        QLabel::setFont(shown);
        setText(cut(shown));
        // The height depends on the chosen font alone. Running again at the same width therefore
        // sets the same height, and the resize this call may cause settles instead of repeating.
        setFixedHeight(QFontMetrics(shown).height() + 1);
    }

    int m_pixelSize;
    qreal m_minimumScale;
    QString m_full;
};

// The symbol on a tinted rounded square.
class SymbolBadge : public QWidget {
public:
    SymbolBadge(const QString &symbol, SystemColor::Name tint, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_tint(tint)
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = SystemColor::color(m_tint, palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColor::faded(tint, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        // The symbol is rendered for the screen's pixel ratio to stay sharp, while its place is
        // worked out in logical pixels: (24 - 13) / 2 leaves 5.5 on each side.
        const QPixmap symbol = SymbolIcon::tinted(m_symbol, 13, tint, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - 13) / 2.0, (height() - 13) / 2.0), symbol);
    }

private:
    QString m_symbol;
    SystemColor::Name m_tint;
};

// A capsule track in the type's colour with the type's share over it.
class TypeBar : public QWidget {
public:
    TypeBar(SystemColor::Name tint, QWidget *parent) : QWidget(parent), m_tint(tint)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Only the two counts are stored. The filled length is worked out from the current width at
    // each paint, so a resized bar stays right without another call.
    void setShare(int count, int total)
    {
        m_count = count;
        m_total = total;
        update();
    }
    int barWidth() const { return OverviewFigures::barWidth(width(), m_count, m_total); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor tint = SystemColor::color(m_tint, palette());
        // A radius of half the height makes the ends half circles: 4 for the fixed height of 8.
        const qreal r = height() / 2.0;
        painter.setBrush(SystemColor::faded(tint, 0.1));
        painter.drawRoundedRect(QRectF(rect()), r, r);
        const int filled = barWidth();
        // A very small share can round to nothing: 1 clip of 1000 on a track 300 wide is 0.3, so
        // the bare track shows although the count is not zero.
        if (filled > 0) {
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(0, 0, filled, height()), r, r);
        }
    }

private:
    SystemColor::Name m_tint;
    int m_count = 0;
    int m_total = 0;
};

// Works on a copy and returns it. The weight is always overwritten, so a font that was bold before
// becomes normal unless a weight is passed.
QFont pixelFont(QFont font, int size, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace

OverviewSettingsPage::OverviewSettingsPage(ClipboardStore &store, AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_preferences(preferences)
{
    QVBoxLayout *column = SettingsPageParts::pageColumn(this, Qt::AlignTop);
    column->setSpacing(22);

    // 1. The six tiles, sharing the width equally.
    auto *tileLine = new QHBoxLayout;
    tileLine->setSpacing(8);
    for (const TileKind &kind : tiles) {
        auto *tile = new Card(10, this);
        tile->setObjectName(QStringLiteral("tile.") + QLatin1String(kind.name));
        auto *layout = new QVBoxLayout(tile);
        layout->setContentsMargins(4, 10, 4, 10);
        layout->setSpacing(5);
        layout->addWidget(new SymbolBadge(QString::fromLatin1(kind.symbol), kind.tint, tile), 0, Qt::AlignHCenter);
        auto *value = new FittingLabel(15, 0.6, tile);
        value->setObjectName(QStringLiteral("value"));
        // The weight is what matters in this call, since fit() sets the size again from the
        // label's own 15.
        value->setFont(pixelFont(value->font(), 15, QFont::DemiBold));
        layout->addWidget(value);
        auto *title = new FittingLabel(SettingsPageParts::captionPixelSize, 0.7, tile);
        title->setFont(pixelFont(title->font(), SettingsPageParts::captionPixelSize));
        PreferenceNote::useSecondaryColour(title);
        title->setFull(Localization::text(kind.title));
        layout->addWidget(title);
        // With the tile's own width ignored and the same stretch of 1 for each, the tiles share
        // the line equally whatever their texts are.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tileLine->addWidget(tile, 1);
        // Only the value labels are kept, in the order of `tiles`; the titles are set once and do
        // not change afterwards.
        m_tileValues.append(value);
    }
    column->addLayout(tileLine);

    // 2. The clips per capture type.
    auto *chart = new Card(12, this);
    chart->setObjectName(QStringLiteral("typeChart"));
    auto *chartLayout = new QVBoxLayout(chart);
    chartLayout->setContentsMargins(18, 18, 18, 18);
    chartLayout->setSpacing(14);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(SettingsPageParts::tintedSymbol(QStringLiteral("chart.bar.fill"), 15, SystemColor::blue, chart));
    auto *headingText = new QLabel(Localization::text("内容分布"), chart);
    headingText->setFont(pixelFont(headingText->font(), 13, QFont::Bold));
    SystemColor::tint(headingText, QPalette::WindowText, SystemColor::blue);
    heading->addWidget(headingText);
    heading->addStretch(1);
    chartLayout->addLayout(heading);
    chartLayout->addWidget(SettingsPageParts::caption(Localization::text("当前记录按类型统计，包含固定内容。"), chart));
    auto *divider = new QFrame(chart);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    SystemColor::tint(divider, QPalette::WindowText, &quaternary);
    chartLayout->addWidget(divider);
    // Builds one row per type and appends its row, bar and count together, so one index reaches
    // all three. refresh() walks allCases() in the same order, while typeCount() uses the Case
    // value as the index, so allCases() must list the types in the order of their Case values.
    for (CaptureType type : CaptureType::allCases()) {
        auto *row = new QWidget(chart);
        row->setObjectName(QStringLiteral("type.") + type.rawValue());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        auto *label = new QWidget(row);
        label->setFixedWidth(80);
        auto *labelLayout = new QHBoxLayout(label);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(5);
        labelLayout->addWidget(SettingsPageParts::tintedSymbol(type.symbol(), 13, typeColour(type), label));
        auto *typeTitle = new QLabel(type.title(), label);
        typeTitle->setFont(pixelFont(typeTitle->font(), PreferenceNote::calloutPixelSize));
        labelLayout->addWidget(typeTitle);
        labelLayout->addStretch(1);
        rowLayout->addWidget(label);
        auto *bar = new TypeBar(typeColour(type), row);
        // The bar takes all the width left between the fixed label and the fixed count. The tracks
        // thus start at the same place and have the same length in each row, so the filled parts
        // can be compared by eye.
        rowLayout->addWidget(bar, 1);
        auto *count = new QLabel(row);
        count->setObjectName(QStringLiteral("count"));
        count->setFixedWidth(38);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont digits = pixelFont(count->font(), PreferenceNote::calloutPixelSize);
        count->setFont(digits);
        PreferenceNote::useSecondaryColour(count);
        rowLayout->addWidget(count);
        chartLayout->addWidget(row);
        m_rows.append(row);
        m_bars.append(bar);
        m_counts.append(count);
    }
    column->addWidget(chart);

    // 3. Watching the clipboard, and how many types are captured.
    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(5);
    m_statusSymbol = new QLabel(this);
    m_statusSymbol->setFixedSize(13, 13);
    statusLine->addWidget(m_statusSymbol);
    m_status = SettingsPageParts::caption(QString(), this);
    m_status->setObjectName(QStringLiteral("recordingStatus"));
    statusLine->addWidget(m_status);
    statusLine->addStretch(1);
    m_types = SettingsPageParts::caption(QString(), this);
    m_types->setObjectName(QStringLiteral("capturedTypes"));
    statusLine->addWidget(m_types);
    column->addLayout(statusLine);

    // 4. How storage is measured, and where the history lies: the file is private to
    // the user but not encrypted.
    auto *notes = new QVBoxLayout;
    notes->setSpacing(8);
    notes->addWidget(new PreferenceNote(
        Localization::text(
            "存储占用为本机已保存的历史文件 history.json 的大小（未加密，仅本人可读），保存完成后更新。文件类记录只保存位置，不包含原文件大小。Markdown 计入文本；混合类型的文件记录计入文件。"),
        this));
    // The sync note and the error below start without text; refresh() fills them and decides
    // whether they are shown.
    m_syncNote = new PreferenceNote(QString(), this);
    m_syncNote->setObjectName(QStringLiteral("syncNote"));
    notes->addWidget(m_syncNote);
    // 5. The history file's error.
    m_error = SettingsPageParts::warningNote(QString(), this);
    m_error->setObjectName(QStringLiteral("persistenceError"));
    notes->addWidget(m_error);
    column->addLayout(notes);

    // The braced list gives one type to all its entries, so only signals with the same signature
    // can share this loop. One with other parameters needs its own connect, as the preference
    // signals below have.
    for (auto signal : {&ClipboardStore::itemsChanged, &ClipboardStore::storedHistoryBytesChanged,
                        &ClipboardStore::persistenceErrorChanged})
        connect(&store, signal, this, &OverviewSettingsPage::refreshSoon);
    connect(&preferences, &AppPreferences::iCloudSyncChanged, this, &OverviewSettingsPage::refreshSoon);
    connect(&preferences, &AppPreferences::syncFolderChanged, this, &OverviewSettingsPage::refreshSoon);
    connect(&preferences, &AppPreferences::recordingChanged, this, &OverviewSettingsPage::refreshSoon);
    connect(&preferences, &AppPreferences::captureTypesChanged, this, &OverviewSettingsPage::refreshSoon);
    // Called directly because the page is not visible yet, and refreshSoon() would only mark it
    // stale. This way figures() and the text getters have values before the page is first shown.
    refresh();
}

// A visible page is redrawn at once, not later. Any number of changes while it is hidden set the
// same flag and cost a single refresh on the next show.
void OverviewSettingsPage::refreshSoon()
{
    // A hidden page (the window closed on it) catches up when it is shown again.
    if (isVisible())
        refresh();
    else
        m_stale = true;
}

void OverviewSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the page again without a change in between skips the recount.
    if (m_stale)
        refresh();
}

void OverviewSettingsPage::refresh()
{
    m_stale = false;
    m_figures = OverviewFigures::of(m_store.items(), m_preferences.iCloudSync());
    const OverviewFigures &f = m_figures;
    // One entry per tile, in the order of `tiles`. The loop below runs over the labels, not over
    // this array, so an entry too few would be read past its end.
    const QString values[] = {QString::number(f.total), QString::number(f.pinned), QString::number(f.favorites),
                              QString::number(f.synced), OverviewFigures::storageText(m_store.storedHistoryBytes()),
                              QString::number(f.ordinary)};
    for (qsizetype i = 0; i < m_tileValues.size(); ++i)
        static_cast<FittingLabel *>(m_tileValues[i])->setFull(values[i]);

    const auto &types = CaptureType::allCases();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int n = f.count(types[i]);
        // Shares are taken of all clips, not of the largest type: 5 texts among 20 clips fill a
        // quarter of the track, even when no type has more.
        static_cast<TypeBar *>(m_bars[qsizetype(i)])->setShare(n, f.total);
        m_counts[qsizetype(i)]->setText(QString::number(n));
        // The row carries type and count in one phrase for screen readers, since the painted bar
        // has no text of its own.
        m_rows[qsizetype(i)]->setAccessibleName(
            Localization::substitute(Localization::text("%@，%@ 条"), {types[i].title(), QString::number(n)}));
    }

    const bool recording = m_preferences.recording();
    const SystemColor::Name tint = recording ? SystemColor::green : SystemColor::orange;
    const QString symbol = recording ? QStringLiteral("record.circle") : QStringLiteral("pause.circle");
    // Symbol and tint are captured by copy, so the function does not refer to locals of this call
    // after refresh() returns. The colour is looked up inside it, from the label's palette at the
    // time it runs.
    SystemColor::follow(m_statusSymbol, [this, symbol, tint] {
        m_statusSymbol->setPixmap(SymbolIcon::tinted(symbol, 13, SystemColor::color(tint, m_statusSymbol->palette()),
                                                     m_statusSymbol->devicePixelRatioF()));
    });
    m_status->setText(Localization::text(recording ? "剪贴板监控中" : "剪贴板监控已停止"));
    SystemColor::tint(m_status, QPalette::WindowText,
                      [tint](const QPalette &palette) { return SystemColor::readableText(tint, palette); });
    m_types->setText(Localization::substitute(
        Localization::text("已启用 %@ / %@ 种类型"),
        {QString::number(m_preferences.captureTypes().size()), QString::number(CaptureType::allCases().size())}));

    // The note needs both the switch and a chosen folder, because its text names the folder. The
    // synced tile depends on the switch alone.
    const bool syncing = m_preferences.iCloudSync() && !m_preferences.syncFolder().isEmpty();
    m_syncNote->setText(syncing ? Localization::format("同步已开启：历史也以同样的文件（未加密，仅本人可读）保存在同步文件夹 %@ 中。",
                                                       PathText::shown(m_preferences.syncFolder()))
                                : QString());
    // Hidden rather than just emptied, so that the layout keeps no room for a blank note. The
    // error below is treated the same way.
    m_syncNote->setVisible(syncing);
    const std::optional<QString> error = m_store.persistenceError();
    m_error->setText(error.value_or(QString()));
    // A missing error and an empty one both hide the note.
    m_error->setVisible(error.has_value() && !error->isEmpty());
}

QString OverviewSettingsPage::tileValue(const QString &name) const
{
    for (qsizetype i = 0; i < m_tileValues.size(); ++i) {
        // m_tileValues was filled from `tiles`, so the index of the matching name is also the
        // index of its label. An unknown name gives an empty string.
        if (QLatin1String(tiles[i].name) == name)
            return static_cast<const FittingLabel *>(m_tileValues[i])->full();
    }
    return {};
}

QString OverviewSettingsPage::typeCount(CaptureType type) const
{
    return m_counts.value(qsizetype(CaptureType::Case(type)))->text();
}

QString OverviewSettingsPage::statusText() const
{
    return m_status->text();
}

QString OverviewSettingsPage::typesText() const
{
    return m_types->text();
}

QString OverviewSettingsPage::persistenceErrorText() const
{
    // Asks whether the note would show if this page were shown. A plain isVisible() would be
    // false, and the error would read as empty, while the window is closed or another page is in
    // front.
    return m_error->isVisibleTo(const_cast<OverviewSettingsPage *>(this)) ? m_error->text() : QString();
}
