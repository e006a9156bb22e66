#include "history/ClipDetailView.h"

#include "appearance/SystemColor.h"
#include "clips/URLCleaner.h"
#include "commands/CommandRouter.h"
#include "documents/MarkdownDocument.h"
#include "history/ClipDetailHeader.h"
#include "history/ClipFilesView.h"
#include "history/ClipImageView.h"
#include "platform/Workspace.h"
#include "preview/MarkdownPreview.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "styles/DocumentStyle.h"
#include "support/BackgroundWork.h"
#include "support/Clock.h"
#include "views/LongLineTextEdit.h"
#include "views/PreferenceNote.h"
#include "views/SegmentedPicker.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// What one rendering job hands back: the page, the document's warnings and the links
// the clean-URL button would write (the link scan, like the parse, reads the whole text).
struct Rendering {
    QString html;
    QStringList warnings;
    std::optional<QString> cleaned;
};

Rendering renderPage(const QString &source, const DocumentStyle &style)
{
    const MarkdownDocument document(source);
    Rendering rendering{document.html(style, true), document.warnings(), std::nullopt};
    if (URLCleaner::needsCleaning(source))
        rendering.cleaned = URLCleaner::cleanedText(source);
    return rendering;
}


} // namespace

ClipDetailView::ClipDetailView(ClipboardStore &store, CommandRouter &router, Workspace &workspace, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("clipDetail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header takes the height its title and wrapped buttons need; where the pane is
    // too short for that and a useful part of the clip (a small screen, a large font),
    // the header scrolls instead of cutting its lines.
    m_headerScroll = new QScrollArea(this);
    m_headerScroll->setObjectName(QStringLiteral("clipDetailHeaderScroll"));
    m_headerScroll->setFrameShape(QFrame::NoFrame);
    m_headerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header = new ClipDetailHeader(store, router, m_headerScroll);
    m_header->editedItem = [this] { return editedItem(); };
    m_headerScroll->setWidget(m_header);
    m_header->installEventFilter(this);
    layout->addWidget(m_headerScroll);
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_divider);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    // A text clip: the mode row, the preview or the source, and the warnings.
    m_textPage = new QWidget(m_pages);
    auto *text = new QVBoxLayout(m_textPage);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(20, 12, 20, 12);
    modeRow->setSpacing(0);
    m_modes = new SegmentedPicker(m_textPage);
    m_modes->setAccessibleName(Localization::text("查看"));
    m_modes->addSegment(Localization::text("排版预览"), int(Mode::preview))
        ->setObjectName(QStringLiteral("previewModeButton"));
    m_modes->addSegment(Localization::text("Markdown 原文"), int(Mode::source))
        ->setObjectName(QStringLiteral("sourceModeButton"));
    connect(m_modes, &SegmentedPicker::chosen, this, [this](int id) { setMode(Mode(id)); });
    modeRow->addWidget(m_modes);
    modeRow->addStretch(1);
    m_save = new QPushButton(Localization::text("另存为新条目"), m_textPage);
    m_save->setObjectName(QStringLiteral("saveEditedButton"));
    m_save->setAutoDefault(false);
    QFont small = m_save->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_save->setFont(small);
    connect(m_save, &QPushButton::clicked, this, &ClipDetailView::saveEdited);
    modeRow->addWidget(m_save);
    text->addLayout(modeRow);

    m_textStack = new QStackedWidget(m_textPage);
    m_previewHolder = new QWidget(m_textStack);
    auto *holder = new QVBoxLayout(m_previewHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_textStack->addWidget(m_previewHolder);
    auto *editorHolder = new QWidget(m_textStack);
    auto *editorLayout = new QVBoxLayout(editorHolder);
    editorLayout->setContentsMargins(12, 12, 12, 12);
    m_editor = new LongLineTextEdit(editorHolder);
    m_editor->setObjectName(QStringLiteral("sourceEditor"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_editor->setFont(mono);
    m_editor->setFrameShape(QFrame::NoFrame);
    editorLayout->addWidget(m_editor);
    m_textStack->addWidget(editorHolder);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loadingEditor)
            setSource(m_editor->text());
    });
    text->addWidget(m_textStack, 1);

    m_warningsBar = new QLabel(m_textPage);
    m_warningsBar->setObjectName(QStringLiteral("warningsBar"));
    m_warningsBar->setWordWrap(true);
    m_warningsBar->setTextFormat(Qt::PlainText);
    m_warningsBar->setContentsMargins(20, 8, 20, 8);
    m_warningsBar->setAutoFillBackground(true);
    PreferenceNote::useSecondaryColour(m_warningsBar);
    SystemColor::tint(m_warningsBar, QPalette::Window, [](const QPalette &palette) { return palette.color(QPalette::AlternateBase); });
    QFont caption = m_warningsBar->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_warningsBar->setFont(caption);
    m_warningsBar->hide();
    text->addWidget(m_warningsBar);
    m_pages->addWidget(m_textPage);

    m_image = new ClipImageView(m_pages);
    m_pages->addWidget(m_image);
    // A picture that cannot be decoded but came from files shows what a files clip shows
    // (its paths); without any, the picture's page says why it stays empty.
    connect(m_image, &ClipImageView::failed, this, [this] {
        const QStringList paths = m_item.filePaths().value_or(QStringList());
        if (paths.isEmpty())
            return;
        m_files->setPaths(paths);
        m_pages->setCurrentWidget(m_files);
    });
    m_files = new ClipFilesView(m_pages);
    m_files->onReveal = [this](const QString &path) { m_workspace.revealFile(path); };
    m_pages->addWidget(m_files);

    // A change of the body font or size renders the open preview again.
    AppPreferences &preferences = m_store.preferences();
    connect(&preferences, &AppPreferences::fontChanged, this, &ClipDetailView::scheduleRender);
    connect(&preferences, &AppPreferences::fontSizeChanged, this, &ClipDetailView::scheduleRender);

    // A deleted clip takes its draft with it.
    connect(&m_store, &ClipboardStore::itemsChanged, this, [this] {
        if (m_drafts.isEmpty())
            return;
        QSet<QUuid> present;
        const QList<ClipItem> items = m_store.items();
        for (const ClipItem &clip : items)
            present.insert(clip.id);
        m_drafts.removeIf([&present](const auto &draft) { return !present.contains(draft.key()); });
    });
    m_unsaved = UnsavedEdits::add({
        [this] { return !drafts().isEmpty(); },
        [this] {
            // The clips by their titles, as the list shows them.
            QStringList titles;
            const QHash<QUuid, QString> edited = drafts();
            const QList<ClipItem> items = m_store.items();
            for (const ClipItem &clip : items) {
                if (edited.contains(clip.id))
                    titles.append(Localization::format("记录“%@”", clip.title()));
            }
            return titles.join(u'\n');
        },
        [this] {
            saveDrafts();
            return true;
        },
        [this] { discardDrafts(); },
        [this]() -> std::optional<UnsavedEdits::Draft> {
            const QStringList texts = drafts().values();
            return UnsavedEdits::Draft{QStringLiteral("unsaved-clip-edits"), QStringLiteral("txt"),
                                       (texts.join(QStringLiteral("\n\n----------\n\n")) + u'\n').toUtf8()};
        },
        [this] {
            // Its window may have been closed meanwhile (the editor lives on in it).
            window()->show();
            window()->raise();
            window()->activateWindow();
        },
    });
}

ClipDetailView::~ClipDetailView() = default;

MarkdownPreview *ClipDetailView::preview() const
{
    return m_preview;
}

QWidget *ClipDetailView::warningsBar() const
{
    return m_warningsBar;
}

QWidget *ClipDetailView::modeButton(Mode mode) const
{
    return m_modes->segment(int(mode));
}

QString ClipDetailView::page() const
{
    if (m_pages->currentWidget() == m_textPage)
        return QStringLiteral("text");
    if (m_pages->currentWidget() == m_image)
        return QStringLiteral("image");
    return QStringLiteral("files");
}

void ClipDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeader();
}

bool ClipDetailView::eventFilter(QObject *watched, QEvent *event)
{
    // Buttons shown or hidden, another title: the header's height at its width changes.
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &ClipDetailView::fitHeader, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ClipDetailView::fitHeader()
{
    const int width = m_headerScroll->width();
    const int needed = m_header->heightForWidth(width);
    // The clip itself keeps at least its own least height, or half the pane where even
    // that leaves the header too little.
    const int room = height() - m_divider->sizeHint().height();
    const int cap = std::max(room / 2, room - m_pages->minimumSizeHint().height());
    const bool scrolls = needed > cap;
    const int inner = scrolls ? width - m_headerScroll->verticalScrollBar()->sizeHint().width() : width;
    m_header->resize(inner, m_header->heightForWidth(inner));
    m_headerScroll->setFixedHeight(scrolls ? std::max(0, cap) : needed);
}

void ClipDetailView::showClip(const ClipItem &item)
{
    if (m_hasItem && item.id == m_item.id) {
        m_item = item;
        m_header->setItem(item);
        m_save->setVisible(item.kind == ClipItem::Kind::text && isEdited());
        return;
    }
    // Looking at another clip keeps this one's edits for when it is shown again (not
    // those of a clip that is gone).
    if (m_hasItem && holdsEdit() && m_store.containsClip(m_item.id))
        m_drafts.insert(m_item.id, m_source);
    startFresh(item);
}

void ClipDetailView::startFresh(const ClipItem &item)
{
    m_item = item;
    m_hasItem = true;
    m_mode = Mode::preview;
    const bool drafted = item.kind == ClipItem::Kind::text && m_drafts.contains(item.id);
    m_source = drafted ? m_drafts.take(item.id) : item.text.value_or(QString());
    m_renderedHTML.clear();
    m_warnings.clear();
    m_editorLoaded = false;
    m_previewBehind = false;
    m_loadingEditor = true;
    m_editor->clear();
    m_loadingEditor = false;
    m_modes->setSelected(int(Mode::preview));
    m_textStack->setCurrentWidget(m_previewHolder);
    m_header->setItem(item);
    m_header->setSourceEmpty(m_source.isEmpty());
    m_header->setCleanOffer(std::nullopt);
    showWarnings();
    showPage();
    // Until the first rendering, an empty preview rather than the last clip's.
    if (m_preview)
        m_preview->setHtml(QString());
    m_save->setVisible(item.kind == ClipItem::Kind::text && isEdited());
    scheduleRender();
    // Back to a clip left mid-edit: the edits where they were typed.
    if (drafted)
        setMode(Mode::source);
}

void ClipDetailView::showPage()
{
    switch (m_item.kind) {
    case ClipItem::Kind::text:
        m_image->clear();
        m_pages->setCurrentWidget(m_textPage);
        if (m_mode == Mode::preview)
            ensurePreview();
        break;
    case ClipItem::Kind::image:
        if (m_item.image() && !m_item.image()->isEmpty()) {
            m_pages->setCurrentWidget(m_image);
            m_image->setImageData(*m_item.image());
        } else {
            m_image->clear();
            m_files->setPaths(m_item.filePaths().value_or(QStringList()));
            m_pages->setCurrentWidget(m_files);
        }
        break;
    case ClipItem::Kind::files:
        m_image->clear();
        m_files->setPaths(m_item.filePaths().value_or(QStringList()));
        m_pages->setCurrentWidget(m_files);
        break;
    }
}

void ClipDetailView::ensurePreview()
{
    if (m_preview)
        return;
    // The web engine is started only when a text is first previewed.
    m_preview = new MarkdownPreview(m_previewHolder);
    m_preview->setObjectName(QStringLiteral("markdownPreview"));
    m_previewHolder->layout()->addWidget(m_preview);
    m_preview->setHtml(m_renderedHTML);
}

void ClipDetailView::setMode(Mode mode)
{
    m_mode = mode;
    m_modes->setSelected(int(mode));
    if (mode == Mode::source) {
        loadEditor();
        m_textStack->setCurrentIndex(1);
    } else {
        ensurePreview();
        if (m_previewBehind) {
            m_previewBehind = false;
            m_preview->setHtml(m_renderedHTML);
        }
        m_textStack->setCurrentWidget(m_previewHolder);
    }
    // Switching renders nothing: the preview already follows the source.
}

void ClipDetailView::loadEditor()
{
    if (m_editorLoaded)
        return;
    m_editorLoaded = true;
    // Filled when first shown, so that a long clip costs no text layout while only its
    // preview is looked at. Loading is no edit.
    m_loadingEditor = true;
    m_editor->setText(m_source);
    m_loadingEditor = false;
}

void ClipDetailView::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    if (m_editorLoaded && m_editor->text() != source) {
        m_loadingEditor = true;
        m_editor->setText(source);
        m_loadingEditor = false;
    }
    sourceChanged();
}

void ClipDetailView::sourceChanged()
{
    m_header->setSourceEmpty(m_source.isEmpty());
    m_save->setVisible(m_item.kind == ClipItem::Kind::text && isEdited());
    scheduleRender();
}

bool ClipDetailView::holdsEdit() const
{
    return m_hasItem && m_item.kind == ClipItem::Kind::text && m_source != m_item.text.value_or(QString());
}

QHash<QUuid, QString> ClipDetailView::drafts() const
{
    QHash<QUuid, QString> found = m_drafts;
    if (holdsEdit())
        found.insert(m_item.id, m_source);
    return found;
}

void ClipDetailView::saveDrafts()
{
    const QList<ClipItem> items = m_store.items();
    for (const ClipItem &clip : items) {
        const auto draft = m_drafts.constFind(clip.id);
        if (draft != m_drafts.cend())
            m_store.add(newClipFrom(clip, *draft));
    }
    m_drafts.clear();
    if (holdsEdit())
        saveEdited();
}

void ClipDetailView::discardDrafts()
{
    m_drafts.clear();
    if (holdsEdit())
        setSource(m_item.text.value_or(QString()));
}

bool ClipDetailView::isEdited() const
{
    return !m_item.text || *m_item.text != m_source;
}

ClipItem ClipDetailView::editedItem() const
{
    ClipItem edited = m_item;
    if (m_item.kind != ClipItem::Kind::text)
        return edited;
    edited.text = m_source;
    if (isEdited()) {
        edited.originalHTML.reset();
        edited.setOriginalRTF(std::nullopt);
    }
    return edited;
}

ClipItem ClipDetailView::newClipFrom(const ClipItem &stored, const QString &source) const
{
    ClipItem clip = stored;
    clip.text = source;
    if (!stored.text || *stored.text != source) {
        clip.originalHTML.reset();
        clip.setOriginalRTF(std::nullopt);
    }
    clip.id = QUuid::createUuid();
    clip.createdAt = Clock::now();
    clip.source = Localization::text("Vastel编辑");
    clip.pinned = false;
    clip.setPinnedChangedAt(std::nullopt);
    clip.setFavorite(std::nullopt);
    clip.setFavoriteChangedAt(std::nullopt);
    clip.setGroupID(std::nullopt);
    clip.fingerprint = ClipItem::digest(source.toUtf8());
    return clip;
}

void ClipDetailView::saveEdited()
{
    const ClipItem clip = newClipFrom(m_item, m_source);
    // Stored now: the clip shown holds no edit of its own any more, so showing the new
    // clip keeps no draft of it.
    if (m_item.kind == ClipItem::Kind::text)
        setSource(m_item.text.value_or(QString()));
    // The same text already in the history keeps its own clip, which moves to the top:
    // that is the clip to select, not the id made here, which the history never holds.
    const std::optional<QUuid> saved = m_store.add(clip);
    if (onSaved)
        onSaved(saved);
    else
        m_store.setSelectedID(saved);
}

void ClipDetailView::scheduleRender()
{
    if (!m_hasItem)
        return;
    ++m_renderGeneration;
    if (!m_rendering)
        startRender();
}

void ClipDetailView::startRender()
{
    m_rendering = true;
    const quint64 generation = m_renderGeneration;
    // Image and files clips render the empty text, as the pane always renders.
    const QString source = m_item.kind == ClipItem::Kind::text ? m_source : QString();
    const DocumentStyle style = m_store.preferences().documentStyle();
    inBackground<Rendering>(
        this, [source, style] { return renderPage(source, style); },
        [this, generation](const Rendering &rendering) {
            m_rendering = false;
            if (generation != m_renderGeneration) {
                // The text, the font or the clip changed while this ran: its page is stale.
                ++m_dropped;
                startRender();
                return;
            }
            m_renderedHTML = rendering.html;
            m_warnings = rendering.warnings;
            ++m_applied;
            // A page of megabytes takes the main thread a while to hand over: while the source
            // is edited, only the page shown last goes, when the preview is shown again.
            if (m_preview && m_mode == Mode::source)
                m_previewBehind = true;
            else if (m_preview)
                m_preview->setHtml(rendering.html);
            m_header->setCleanOffer(rendering.cleaned);
            showWarnings();
            Q_EMIT rendered();
        });
}

void ClipDetailView::showWarnings()
{
    QStringList shown;
    for (const QString &warning : std::as_const(m_warnings))
        shown.append(Localization::text(warning));
    m_warningsBar->setText(shown.join(QLatin1Char(' ')));
    m_warningsBar->setVisible(!shown.isEmpty() && m_item.kind == ClipItem::Kind::text);
}
