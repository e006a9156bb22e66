/*
 * Splits a text into chips and keeps the state around them: the chosen chips, the composition, the
 * status line and the chip that flashes. A change of unit or punctuation goes through recompute(),
 * which splits the text anew and drops the rest of that state. The other actions change single
 * fields; both ways end in refresh(), which brings the widgets in line with the fields. The
 * widgets' signals call the same public methods that code can call, so a setter returns early when
 * its value is already in place. Copies leave through the callback given at construction.
 */
#include "splitter/BangSplitView.h"

#include "settings/Localization.h"
#include "splitter/BangChipArea.h"
#include "support/TextCut.h"
#include "text/TextSplitter.h"
#include "views/Divider.h"
#include "views/SegmentedPicker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One line of text, cut in the middle when it does not fit; a text whose end is already
// cut off (it ends in "…") is cut at its end, so that it never shows two ellipses.
class ElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // The full text is kept apart from the label's own, which holds just the cut form, so that a
    // label made wider can show more of it again.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }
    // With no minimum width the layout may make the label narrower than its text; otherwise the
    // text would hold the label, and with it the window, at its own width.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // Line ends would make a second line.
        QString line = m_full;
        line.replace(u'\n', u' ').replace(u'\r', u' ');
        const Qt::TextElideMode mode = line.endsWith(u'…') ? Qt::ElideRight : Qt::ElideMiddle;
        const QString shown = fontMetrics().elidedText(line, mode, std::max(0, width()));
        // This also runs inside resizeEvent(), where a needless setText() could ask for another
        // layout pass.
        if (text() != shown)
            setText(shown);
    }
    QString m_full;
};

// Family and style come from `base`, but its weight does not: without a third argument a bold base
// turns normal.
QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The caption style: small text in the secondary colour.
void makeCaption(QLabel *label)
{
    label->setFont(pixelFont(label->font(), 11));
    // A palette role, not a fixed colour, so that captions follow a change of the palette.
    label->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace

QString BangSplitView::shownPiece(const QString &piece)
{
    // A whole sentence in a menu title or a tooltip would run off the screen.
    const QString line = QString(piece).replace(u'\n', u' ').replace(u'\t', u' ');
    const QString shown = TextCut::prefix(line, shownPieceCharacters);
    // A shorter prefix means that something was cut: a piece of 41 plain letters is cut to 40 and
    // marked with an ellipsis, one of 40 is shown whole.
    return shown.size() < line.size() ? TextCut::ellipsized(shown) : shown;
}

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

BangSplitView::BangSplitView(const QString &text, const QString &title, const QString &source, Copier copier,
                             QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_title(title)
    , m_source(source)
    , m_copier(std::move(copier))
    , m_clearCopied(new QTimer(this))
{
    setWindowTitle(Localization::text("大爆炸分词"));
    setMinimumSize(560, 340);
    resize(680, 540);

    m_clearCopied->setSingleShot(true);
    m_clearCopied->setInterval(flashMilliseconds);
    // Just the flash ends with the timer; the message about the copy stays in the status line.
    connect(m_clearCopied, &QTimer::timeout, this, [this] {
        m_copiedIndex.reset();
        m_chips->setFlashing(std::nullopt);
    });

    // The header: title, source and count, the unit picker and the punctuation box.
    auto *titleLabel = new ElidedLabel;
    titleLabel->setFont(pixelFont(titleLabel->font(), 14, QFont::DemiBold));
    titleLabel->setFullText(m_title);
    m_titleLabel = titleLabel;
    m_sourceLabel = new QLabel;
    makeCaption(m_sourceLabel);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(3);
    titleColumn->addWidget(m_titleLabel);
    titleColumn->addWidget(m_sourceLabel);

    m_granularityPicker = new SegmentedPicker;
    m_granularityPicker->setAccessibleName(Localization::text("粒度"));
    // The labels are marked for translation here and looked up in the loop below. The enum value
    // doubles as the segment's id and is cast back when a segment is chosen.
    const std::pair<SplitGranularity, const char *> units[] = {
        {SplitGranularity::word, QT_TRANSLATE_NOOP("Vastel", "按词")},
        {SplitGranularity::character, QT_TRANSLATE_NOOP("Vastel", "按字")},
        {SplitGranularity::sentence, QT_TRANSLATE_NOOP("Vastel", "按句")},
    };
    for (const auto &[unit, label] : units)
        m_granularityPicker->addSegment(Localization::text(label), int(unit));
    m_granularityPicker->setSelected(int(m_granularity));
    connect(m_granularityPicker, &SegmentedPicker::chosen, this, [this](int id) { setGranularity(SplitGranularity(id)); });
    m_punctuationBox = new QCheckBox(Localization::text("保留标点"));
    connect(m_punctuationBox, &QCheckBox::toggled, this, &BangSplitView::setKeepPunctuation);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    controls->addWidget(m_granularityPicker, 0, Qt::AlignVCenter);
    controls->addWidget(m_punctuationBox, 0, Qt::AlignVCenter);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(12);
    headerRow->addLayout(titleColumn, 1);
    headerRow->addLayout(controls);
    auto *hint = new QLabel(Localization::text("点一下词块即复制；Ctrl 点一下可多选，在下面拼好再复制。"));
    m_hintLabel = hint;
    hint->setWordWrap(true);
    makeCaption(hint);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(10);
    header->addLayout(headerRow);
    header->addWidget(hint);

    // The chips.
    m_chips = new BangChipArea;
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_chips);
    // Gives the chips the width of the viewport, so that they wrap to it; the horizontal scroll
    // bar is off, and wider chips could not be reached.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_chips, &BangChipArea::chipClicked, this, &BangSplitView::clickChip);
    connect(m_chips, &BangChipArea::chipMenuRequested, this, &BangSplitView::showChipMenu);
    // The chips are the one Tab stop of the area, which scrolls to the chip the keyboard is on.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    connect(m_chips, &BangChipArea::currentMoved, this, [this](const QRect &chip) {
        const QPoint middle = chip.center();
        // ensureVisible() takes a point and margins around it, so half the chip's size covers the
        // whole chip and the inset adds some room. A chip of 60 by 28 pixels gets margins of 46
        // and 30.
        m_scroll->ensureVisible(middle.x(), middle.y(), chip.width() / 2 + BangChipArea::inset,
                                chip.height() / 2 + BangChipArea::inset);
    });

    // The compose bar.
    m_composeField = new QLineEdit;
    m_composeField->setPlaceholderText(Localization::text("拼接结果，可直接修改"));
    m_composeField->setFont(pixelFont(m_composeField->font(), 13));
    m_composeField->setClearButtonEnabled(false);
    // textEdited comes from the user's edits and not from setText(), so refresh() can write to the
    // field without calling setComposed() again.
    connect(m_composeField, &QLineEdit::textEdited, this, &BangSplitView::setComposed);
    m_copyButton = new QPushButton(Localization::text("复制"));
    m_clearButton = new QPushButton(Localization::text("清空"));
    m_copyOriginalButton = new QPushButton(Localization::text("复制原文"));
    // The composition follows the field at each edit, so this copies what the field shows. No
    // single chip stands for it, hence no flash.
    connect(m_copyButton, &QPushButton::clicked, this, [this] { copy(m_composed, std::nullopt); });
    connect(m_clearButton, &QPushButton::clicked, this, &BangSplitView::clearComposition);
    connect(m_copyOriginalButton, &QPushButton::clicked, this, [this] { copy(m_text, std::nullopt); });
    auto *composeRow = new QHBoxLayout;
    composeRow->setSpacing(8);
    composeRow->addWidget(m_composeField, 1);
    composeRow->addWidget(m_copyButton);
    composeRow->addWidget(m_clearButton);
    composeRow->addWidget(m_copyOriginalButton);
    m_statusLabel = new QLabel;
    makeCaption(m_statusLabel);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *composeBar = new QVBoxLayout;
    composeBar->setContentsMargins(16, 12, 16, 12);
    composeBar->setSpacing(8);
    composeBar->addLayout(composeRow);
    composeBar->addWidget(m_statusLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(Divider::firm());
    layout->addWidget(m_scroll, 1);
    layout->addWidget(Divider::firm());
    layout->addLayout(composeBar);

    // Comes after all widgets are built, since recompute() and refresh() write to the chips, the
    // labels, the field and the buttons.
    recompute();
    // The window opens with the keyboard on the first chip: the chips are what it is for.
    m_chips->setFocus(Qt::OtherFocusReason);
}

void BangSplitView::setGranularity(SplitGranularity granularity)
{
    // The picker is set even when the unit stays the same, so that it agrees with the field after
    // a call from code as well.
    m_granularityPicker->setSelected(int(granularity));
    if (m_granularity == granularity)
        return;
    m_granularity = granularity;
    recompute();
}

void BangSplitView::setKeepPunctuation(bool keep)
{
    // setChecked() emits toggled, which calls this method again before it returns. That inner call
    // stores the value and splits the text; the outer one then finds the value in place and
    // leaves, so the text is split once.
    if (m_punctuationBox->isChecked() != keep)
        m_punctuationBox->setChecked(keep);
    if (m_keepPunctuation == keep)
        return;
    m_keepPunctuation = keep;
    recompute();
}

void BangSplitView::recompute()
{
    m_sections = TextSplitter::sections(m_text, m_granularity, m_keepPunctuation);
    // The sections laid end to end: an index into this list names the same chip as in the chip
    // area, which gets the same sections.
    m_pieces.clear();
    for (const QStringList &section : std::as_const(m_sections))
        m_pieces.append(section);
    // Indexes into the old pieces mean nothing among the new ones, so the selection and all that
    // was built from it go too.
    m_selection.clear();
    m_composed.clear();
    m_status.clear();
    // The flash timer may still be running; it would then clear a flash that is already gone, and
    // a new flash starts it afresh.
    m_copiedIndex.reset();
    m_chips->setSections(m_sections);
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
}

void BangSplitView::refresh()
{
    m_sourceLabel->setText(m_source + QStringLiteral(" · ") + Localization::format("共 %@ 块", qint64(m_pieces.size())));
    m_chips->setSelection(m_selection);
    m_chips->setFlashing(m_copiedIndex);
    // A composition of many chips may pass a line field's 32,767 characters, which would
    // cut it without a word, and the field's next edit would then drop the rest.
    if (m_composed.size() > m_composeField->maxLength())
        m_composeField->setMaxLength(int(m_composed.size()));
    // While the user types, setComposed() brings the field's own text back here; setting it again
    // would send the cursor to the end and lose the undo history.
    if (m_composeField->text() != m_composed)
        m_composeField->setText(m_composed);
    // A composition of nothing but white space cannot be copied from here, though copy() itself
    // turns away just an empty text.
    m_copyButton->setEnabled(!isBlank(m_composed));
    // Text typed into the field with no chip chosen can be cleared as well.
    m_clearButton->setEnabled(!m_selection.isEmpty() || !m_composed.isEmpty());
    const QString line = statusLine();
    m_statusLabel->setText(line);
    m_statusLabel->setVisible(!line.isEmpty());
}

QString BangSplitView::statusLine() const
{
    // The count of chosen chips goes first; m_status shows only while nothing is chosen.
    if (!m_selection.isEmpty())
        return Localization::format("已选 %@ 块", qint64(m_selection.size()));
    return m_status;
}

void BangSplitView::clickChip(int index, Qt::KeyboardModifiers modifiers)
{
    if (index < 0 || index >= m_pieces.size())
        return;
    // Command-click on the Mac is Ctrl-click here.
    if (modifiers.testFlag(Qt::ControlModifier))
        toggleSelection(index);
    else
        copy(m_pieces.at(index), index);
}

void BangSplitView::toggleSelection(int index)
{
    if (index < 0 || index >= m_pieces.size())
        return;
    // remove() tells whether the chip was chosen: if so it is now taken out, if not it is added.
    if (!m_selection.remove(index))
        m_selection.insert(index);
    // A QSet keeps no order, so the indexes are sorted: chips clicked as 7, 2, 5 are joined as 2,
    // 5, 7.
    QList<int> order(m_selection.begin(), m_selection.end());
    std::sort(order.begin(), order.end());
    QStringList chosen;
    chosen.reserve(order.size());
    for (const int i : std::as_const(order))
        chosen.append(m_pieces.at(i));
    // Rebuilt in text order every time: an edit of the field gives way.
    m_composed = TextSplitter::joined(chosen);
    // Otherwise an old message about a copy would come back once the last chip is taken out.
    m_status.clear();
    refresh();
}

void BangSplitView::copy(const QString &text, std::optional<int> flashing)
{
    if (text.isEmpty())
        return;
    // The write comes before any change of state, so a failed one starts no flash. Without a
    // callback the copy counts as done.
    if (m_copier && !m_copier(text)) {
        m_status = Localization::text("无法写入剪贴板，请再试一次");
        refresh();
        return;
    }
    QString preview = TextCut::prefix(text, previewCharacters);
    if (preview.size() < text.size())
        preview = TextCut::ellipsized(preview);
    m_status = Localization::format("已复制「%@」", preview);
    // A copy from one of the buttons leaves a chip's flash, if one is running, to end by itself.
    if (flashing) {
        m_copiedIndex = flashing;
        // Starting a running timer begins its time anew, so a second chip copied after 500 ms
        // still flashes for the full 900.
        m_clearCopied->start();
    }
    refresh();
}

void BangSplitView::setComposed(const QString &text)
{
    // The chosen chips stay chosen, so the text may differ from them until the next
    // toggleSelection() builds it again.
    m_composed = text;
    refresh();
}

void BangSplitView::clearComposition()
{
    m_selection.clear();
    m_composed.clear();
    m_status.clear();
    refresh();
}

void BangSplitView::showChipMenu(int index, const QPoint &globalPosition)
{
    if (index < 0 || index >= m_pieces.size())
        return;
    const QString piece = m_pieces.at(index);
    auto *menu = new QMenu(this);
    // The window is the menu's parent, so without this each menu opened would stay in memory until
    // the window goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, and the pieces may have been replaced by the time an action runs.
    // The copy therefore holds its own piece, and toggleSelection() checks its index again.
    menu->addAction(Localization::format("复制「%@」", shownPiece(piece)), this, [this, piece, index] { copy(piece, index); });
    menu->addAction(Localization::text(m_selection.contains(index) ? "从拼接中移除" : "加入拼接"), this,
                    [this, index] { toggleSelection(index); });
    menu->popup(globalPosition);
}

void BangSplitView::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Sent only when the close goes through, since the controller deletes the window on this
    // signal.
    if (event->isAccepted())
        Q_EMIT closed();
}
