#include "history/ClipDetailHeader.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "appearance/VastelBrandStyle.h"
#include "clipmenu/CleanURLMenu.h"
#include "clipmenu/HistoryClipMenu.h"
#include "clips/ClipSourceName.h"
#include "commands/CommandRouter.h"
#include "groups/MoveToGroupMenu.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "views/FavoriteStarButton.h"
#include "views/FlowLayout.h"
#include "views/MenuAction.h"
#include "views/PreferenceNote.h"
#include "views/ShownTimes.h"
#include "views/ToolTipText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int titlePixelSize = 19;
constexpr int titleLines = 2;

// A title of at most two lines, the second cut with an ellipsis.
class TitleLabel final : public QLabel {
public:
    explicit TitleLabel(QWidget *parent)
        : QLabel(parent)
    {
        QFont font = this->font();
        font.setPixelSize(titlePixelSize);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text.size() > 80 ? ToolTipText::of(text) : QString());
        relayout();
    }

    // As tall as the lines the title takes at the width the layout gives it, asked in
    // the same pass: a height taken from the text cut at the width it had before (the
    // pane not yet laid out for the chosen clip) stood a line too tall or short for a
    // frame, and the header jumped by a line once the next pass fitted it.
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const int inner = width - margins.left() - margins.right() - 2 * margin();
        return textHeight(shownFor(inner)) + margins.top() + margins.bottom() + 2 * margin();
    }

    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        relayout();
    }

private:
    // The title cut into at most two lines of `width`, the second ending in an ellipsis
    // where more follows.
    QString shownFor(int width) const
    {
        width = qMax(40, width);
        // Only the beginning can show; a two-megabyte title is not laid out whole.
        const QString head = m_full.left(1000);
        QTextLayout layout(head, font());
        // A long link or a line without spaces breaks where it must instead of running
        // out of the pane.
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        QStringList lines;
        for (int i = 0; i < titleLines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The space a line breaks at stays outside the width.
            QString shown = head.mid(line.textStart(), line.textLength());
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            lines.append(shown);
        }
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        if (more && !lines.isEmpty())
            lines.last() = fontMetrics().elidedText(lines.last().trimmed() + QStringLiteral("…"), Qt::ElideRight, width);
        return lines.join(QLatin1Char('\n'));
    }

    // The height QLabel gives these lines: a selectable label lays its text out as a
    // document without margins (the font's line box is a pixel shorter than its spacing).
    int textHeight(const QString &shown) const
    {
        QTextDocument document;
        document.setDefaultFont(font());
        document.setDocumentMargin(0);
        document.setPlainText(shown);
        return qCeil(document.size().height());
    }

    void relayout()
    {
        const QString shown = shownFor(contentsRect().width() - 2 * margin());
        if (shown != text())
            setText(shown);
    }

    QString m_full;
};

QToolButton *iconButton(const char *objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

// The symbol in the button's text colour, drawn again whenever the button's palette
// changes (so it shows on a dark window too, and after a switch between light and dark),
// or the title for a symbol without a drawing.
void setFace(QToolButton *button, const QString &symbol, const QString &title)
{
    button->setText(title);
    button->setToolTip(title);
    button->setAccessibleName(title);
    SystemColor::follow(button, [button, symbol] {
        QIcon icon;
        const QPixmap tinted = SymbolIcon::tinted(symbol, button->iconSize().width(),
                                                  button->palette().color(QPalette::ButtonText),
                                                  button->devicePixelRatioF());
        if (!tinted.isNull())
            icon.addPixmap(tinted);
        button->setIcon(icon);
        button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    });
}

} // namespace

ClipDetailHeader::ClipDetailHeader(ClipboardStore &store, CommandRouter &router, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_clipboard(router.clipboard())
{
    setObjectName(QStringLiteral("clipDetailHeader"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    // Row 1: the title block and the clip's own controls.
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    auto *title = new TitleLabel(this);
    title->setObjectName(QStringLiteral("clipTitle"));
    m_title = title;
    titles->addWidget(m_title);
    m_metadata = new QLabel(this);
    m_metadata->setObjectName(QStringLiteral("clipMetadata"));
    m_metadata->setTextFormat(Qt::PlainText);
    // A narrow pane puts the date under the source rather than cutting it.
    m_metadata->setWordWrap(true);
    m_metadata->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont caption = m_metadata->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_metadata->setFont(caption);
    PreferenceNote::useSecondaryColour(m_metadata);
    titles->addWidget(m_metadata);
    // The date follows a time zone changed while the clip is shown.
    new ShownTimes(*m_metadata, [this] {
        if (m_item.createdAt.isValid())
            m_metadata->setText(metadata(m_item));
    });
    top->addLayout(titles, 1);

    m_moveButton = new QToolButton(this);
    m_moveButton->setObjectName(QStringLiteral("moveToGroupButton"));
    m_moveButton->setAutoRaise(true);
    m_moveButton->setPopupMode(QToolButton::InstantPopup);
    m_moveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_moveMenu = new MoveToGroupMenu(ClipItem(), store, m_moveButton);
    m_moveButton->setMenu(m_moveMenu);
    m_moveButton->setText(m_moveMenu->title());
    // The menu's symbol, drawn as on a button (a hovered button is not on the highlight).
    m_moveButton->setIcon(SymbolIcon::icon(m_moveMenu->icon().name()));
    top->addWidget(m_moveButton, 0, Qt::AlignTop);

    m_star = new FavoriteStarButton(ClipItem(), store, 14, this);
    m_star->setObjectName(QStringLiteral("favoriteStar"));
    top->addWidget(m_star, 0, Qt::AlignTop);

    m_pin = iconButton("pinButton", this);
    // Shown pressed while the clip is pinned, besides its filled pin.
    m_pin->setCheckable(true);
    connect(m_pin, &QToolButton::clicked, this, [this] {
        m_store.togglePin(m_item);
        // A pin the store refuses (too many, too large) leaves the button as it was.
        m_pin->setChecked(m_item.pinned);
    });
    top->addWidget(m_pin, 0, Qt::AlignTop);

    m_delete = iconButton("deleteButton", this);
    setFace(m_delete, QStringLiteral("trash"), Localization::text("删除记录"));
    // At once and without asking, as the clip menus do.
    connect(m_delete, &QToolButton::clicked, this, [this] { m_store.deleteItem(m_item); });
    top->addWidget(m_delete, 0, Qt::AlignTop);
    layout->addLayout(top);

    // Row 2, for text clips: what can be done with the (edited) text. The bar wraps
    // onto a second row when the pane is narrow.
    m_textBar = new QWidget(this);
    auto *bar = new FlowLayout(10, m_textBar);
    bar->setContentsMargins(0, 0, 0, 0);
    QPointer<CommandRouter> target(&router);
    m_copyWord = textButton("复制为 Word 格式", "copyWordButton", "doc.richtext");
    VastelBrandStyle::makeProminent(m_copyWord);
    connect(m_copyWord, &QPushButton::clicked, this, [this] { m_clipboard.convert(edited()); });
    m_copyPlain = textButton("复制为纯文本", "copyPlainButton");
    connect(m_copyPlain, &QPushButton::clicked, this, [this] { m_clipboard.copy(edited()); });
    m_cleanURL = textButton("清理 URL", "cleanURLButton", "link.badge.plus");
    connect(m_cleanURL, &QPushButton::clicked, this, [this] { CleanURLMenu{edited(), &m_clipboard, {}}.run(); });
    m_exportWord = textButton("导出 .docx", "exportDocxButton");
    connect(m_exportWord, &QPushButton::clicked, this, [this] { m_router.exportClip(edited(), ExportFormat::word); });
    m_exportPDF = textButton("导出 PDF", "exportPDFButton");
    connect(m_exportPDF, &QPushButton::clicked, this, [this] { m_router.exportClip(edited(), ExportFormat::pdf); });
    m_exportExcel = textButton("导出 Excel", "exportExcelButton");
    connect(m_exportExcel, &QPushButton::clicked, this, [this] { m_router.exportClip(edited(), ExportFormat::excel); });

    m_moreButton = new QToolButton(m_textBar);
    m_moreButton->setObjectName(QStringLiteral("moreExportButton"));
    m_moreButton->setText(Localization::text("更多导出"));
    m_moreButton->setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.up")));
    m_moreButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
    m_more = new QMenu(m_moreButton);
    m_more->setObjectName(QStringLiteral("moreExportMenu"));
    m_moreButton->setMenu(m_more);
    // Its entries follow the source and the image styles of the moment it opens.
    connect(m_more, &QMenu::aboutToShow, this, &ClipDetailHeader::buildMoreMenu);
    m_split = textButton("分词（大爆炸）…", "splitButton");
    connect(m_split, &QPushButton::clicked, this, [this] { m_router.splitWords(edited()); });
    m_copyTable = textButton("复制为表格", "copyTableButton");
    connect(m_copyTable, &QPushButton::clicked, this, &ClipDetailHeader::copyTable);
    for (QWidget *control : std::initializer_list<QWidget *>{m_copyWord, m_copyPlain, m_cleanURL, m_exportWord,
                                                             m_exportPDF, m_exportExcel, m_moreButton, m_split,
                                                             m_copyTable})
        bar->addWidget(control);
    layout->addWidget(m_textBar);

    // Row 2, for pictures and files.
    m_contentBar = new QWidget(this);
    auto *contentBar = new QHBoxLayout(m_contentBar);
    contentBar->setContentsMargins(0, 0, 0, 0);
    contentBar->setSpacing(10);
    m_imageTable = new QPushButton(m_contentBar);
    m_imageTable->setObjectName(QStringLiteral("imageTableButton"));
    m_imageTable->setAutoDefault(false);
    VastelBrandStyle::makeProminent(m_imageTable);
    connect(m_imageTable, &QPushButton::clicked, this, [this, target] {
        if (!target)
            return;
        if (target->recognizingClip() == m_item.id)
            target->cancelTableRecognition();
        else
            target->recognizeClipTable(m_item);
        refresh();
    });
    contentBar->addWidget(m_imageTable);
    m_copyContent = new QPushButton(Localization::text("复制内容"), m_contentBar);
    m_copyContent->setObjectName(QStringLiteral("copyContentButton"));
    m_copyContent->setAutoDefault(false);
    VastelBrandStyle::makeProminent(m_copyContent);
    connect(m_copyContent, &QPushButton::clicked, this, [this] { m_clipboard.copy(m_item); });
    contentBar->addWidget(m_copyContent);
    contentBar->addStretch(1);
    layout->addWidget(m_contentBar);

    connect(&m_clipboard, &ClipboardWriter::convertingChanged, this, &ClipDetailHeader::refresh);
    connect(&m_router, &CommandRouter::exportsChanged, this, &ClipDetailHeader::refresh);
    // The recognition of a picture ends with a notice.
    connect(&m_store, &ClipboardStore::noticeChanged, this, &ClipDetailHeader::refresh);
}

QPushButton *ClipDetailHeader::textButton(const char *title, const char *objectName, const char *symbol)
{
    auto *button = new QPushButton(MenuAction::actionText(Localization::text(title)), m_textBar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    if (symbol)
        button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    return button;
}

QWidget *ClipDetailHeader::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

ClipItem ClipDetailHeader::edited() const
{
    return editedItem ? editedItem() : m_item;
}

QString ClipDetailHeader::metadata(const ClipItem &item)
{
    const QDateTime local = item.createdAt.toLocalTime();
    const QLocale locale;
    const QString when = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
    return Localization::substitute(Localization::text("%@ · %@"), {ClipSourceName::shown(item.source), when});
}

void ClipDetailHeader::setItem(const ClipItem &item)
{
    m_item = item;
    static_cast<TitleLabel *>(m_title)->setFullText(item.title());
    m_metadata->setText(metadata(item));
    m_moveMenu->setItem(item);
    m_star->setItem(item);
    setFace(m_pin, item.pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
            Localization::text(item.pinned ? "取消固定" : "固定内容"));
    m_pin->setChecked(item.pinned);
    const bool text = item.kind == ClipItem::Kind::text;
    m_textBar->setVisible(text);
    m_contentBar->setVisible(!text);
    refresh();
}

void ClipDetailHeader::setSourceEmpty(bool empty)
{
    m_sourceEmpty = empty;
    refresh();
}

void ClipDetailHeader::setCleanOffer(const std::optional<QString> &cleaned)
{
    m_cleanOffer = cleaned;
    m_cleanURL->setVisible(cleaned.has_value() && m_item.kind == ClipItem::Kind::text);
    if (cleaned) {
        m_cleanURL->setToolTip(CleanURLMenu::toolTip(*cleaned));
        m_cleanURL->setAccessibleName(Localization::text("清理 URL 并复制"));
    }
}

void ClipDetailHeader::refresh()
{
    const bool converting = m_clipboard.converting();
    m_copyWord->setText(MenuAction::actionText(Localization::text(converting ? "转换中…" : "复制为 Word 格式")));
    m_copyWord->setEnabled(!converting && !m_sourceEmpty);
    m_copyPlain->setEnabled(!m_sourceEmpty);
    // A button waits while an export of its format runs.
    m_exportWord->setEnabled(!m_sourceEmpty && m_router.isAvailable(AppCommand::exportCurrentWord)
                             && !m_router.isExporting(ExportFormat::word));
    m_exportPDF->setEnabled(!m_sourceEmpty && m_router.isAvailable(AppCommand::exportCurrentPDF)
                            && !m_router.isExporting(ExportFormat::pdf));
    m_exportExcel->setEnabled(!m_sourceEmpty && m_router.isAvailable(AppCommand::exportCurrentExcel)
                              && !m_router.isExporting(ExportFormat::excel));
    m_split->setEnabled(!m_sourceEmpty && m_router.isAvailable(AppCommand::splitClipboardWords));
    m_copyTable->setEnabled(!m_sourceEmpty);

    const bool image = m_item.kind == ClipItem::Kind::image;
    m_imageTable->setVisible(image);
    if (image) {
        const std::optional<QUuid> running = m_router.recognizingClip();
        const bool cancels = running == m_item.id;
        m_imageTable->setText(Localization::text(cancels ? "取消表格识别" : "识别并导出 Excel"));
        // White on the prominent face.
        m_imageTable->setIcon(SymbolIcon::icon(cancels ? QStringLiteral("xmark.circle") : QStringLiteral("text.viewfinder"),
                                               QPalette::HighlightedText));
        const bool offered = !running && m_router.isAvailable(AppCommand::recognizeImageTable);
        m_imageTable->setEnabled(cancels || offered);
        if (offered)
            m_router.expectImageTable();
    }
}

void ClipDetailHeader::buildMoreMenu()
{
    m_more->clear();
    const bool enabled = !m_sourceEmpty;
    QPointer<CommandRouter> target(&m_router);
    const auto clip = [this] { return edited(); };
    // An export entry waits while an export of its format runs.
    const auto add = [&](const char *title, const char *symbol, AppCommand availability, auto run,
                         std::optional<ExportFormat> exporting = std::nullopt) {
        QAction *action = MenuAction::addEntry(m_more, title, symbol, [target, clip, run] {
            if (target)
                run(*target, clip());
        });
        action->setEnabled(enabled && m_router.isAvailable(availability)
                           && !(exporting && m_router.isExporting(*exporting)));
    };
    add("预览 HTML", "eye", AppCommand::previewCurrentHTML,
        [](CommandRouter &r, const ClipItem &c) { r.previewClip(c, ExportFormat::html); });
    add("预览 SVG", "eye", AppCommand::previewCurrentSVG,
        [](CommandRouter &r, const ClipItem &c) { r.previewClip(c, ExportFormat::svg); });
    m_more->addSeparator();
    add("导出 HTML", "chevron.left.forwardslash.chevron.right", AppCommand::exportCurrentHTML,
        [](CommandRouter &r, const ClipItem &c) { r.exportClip(c, ExportFormat::html); }, ExportFormat::html);
    add("导出 SVG", "scribble.variable", AppCommand::exportCurrentSVG,
        [](CommandRouter &r, const ClipItem &c) { r.exportClip(c, ExportFormat::svg); }, ExportFormat::svg);
    add("导出 Markdown", "square.and.arrow.up", AppCommand::exportCurrentWord,
        [](CommandRouter &r, const ClipItem &c) { r.exportClip(c, ExportFormat::markdown); }, ExportFormat::markdown);
    add("导出 XMind 思维导图…", "brain", AppCommand::exportCurrentXMind,
        [](CommandRouter &r, const ClipItem &c) { r.exportClip(c, ExportFormat::xmind); }, ExportFormat::xmind);
    m_more->addSeparator();
    add("钉为便签", "note.text", AppCommand::pinStickyFromClipboard,
        [](CommandRouter &r, const ClipItem &c) { r.pinSticky(c); });
    add("保存到 Obsidian", "book", AppCommand::saveToObsidian,
        [](CommandRouter &r, const ClipItem &c) { r.saveClipToObsidian(c); });
    m_more->addSeparator();
    for (const ImageExportTarget::ImageStyle &style : m_router.imageExportStyles()) {
        const QString id = style.id;
        QAction *action = MenuAction{Localization::format("导出图片：%@", style.name), QStringLiteral("photo"),
                                     std::nullopt,
                                     [target, clip, id] {
                                         if (target)
                                             target->exportImage(clip(), id);
                                     }}
                              .addTo(m_more);
        action->setEnabled(enabled && m_router.isAvailable(AppCommand::exportCurrentImage)
                           && !m_router.isExportingImages());
    }
}

void ClipDetailHeader::copyTable()
{
    // The edited text, searched off the main thread; the newest request wins.
    m_clipboard.writeTableOf(edited());
}
