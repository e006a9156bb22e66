/*
 * Previews one text clip, either as a rendered Markdown page or as selectable text, in a stack of
 * two pages. setItem() resets all state for the clip, showContent() picks the page to show, and
 * render() requests the HTML, which arrives later through a callback. Both pages are filled
 * lazily: the Markdown widget is made when first needed and the text is loaded when first shown. A
 * generation counter ties each result to its request, so a late page cannot appear under another
 * clip.
 */
#include "shelf/ShelfTextPreviewView.h"

#include "appearance/SystemColor.h"
#include "clips/ClipSourceName.h"
#include "documents/MarkdownDocument.h"
#include "preview/MarkdownPreview.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "support/BackgroundWork.h"
#include "views/Divider.h"
#include "views/LongLineTextEdit.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
QPushButton *segment(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setCheckable(true);
    // A focused push button treats Space as a click; without focus the segments leave that key
    // alone.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

ShelfTextPreviewView::ShelfTextPreviewView(const ClipItem &item, AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_preferences(preferences)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    m_source = new QLabel(this);
    SystemColor::tint(m_source, QPalette::WindowText, &SystemColor::secondary);
    header->addWidget(m_source);
    header->addStretch(1);
    m_picker = new QWidget(this);
    auto *segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_renderedButton = segment(Localization::text("排版预览"), m_picker);
    m_sourceButton = segment(Localization::text("Markdown 原文"), m_picker);
    auto *group = new QButtonGroup(m_picker);
    group->setExclusive(true);
    group->addButton(m_renderedButton);
    group->addButton(m_sourceButton);
    segments->addWidget(m_renderedButton);
    segments->addWidget(m_sourceButton);
    m_picker->setAccessibleName(Localization::text("查看"));
    connect(m_renderedButton, &QPushButton::clicked, this, [this] { setShowSource(false); });
    connect(m_sourceButton, &QPushButton::clicked, this, [this] { setShowSource(true); });
    header->addWidget(m_picker);
    column->addLayout(header);
    column->addWidget(Divider::faint(0.15, this));

    auto *contentHolder = new QWidget(this);
    m_content = new QStackedLayout(contentHolder);
    m_text = new LongLineTextEdit(contentHolder);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->document()->setDocumentMargin(22);
    m_text->setFocusPolicy(Qt::ClickFocus);
    m_content->addWidget(m_text);
    column->addWidget(contentHolder, 1);

    column->addWidget(Divider::faint(0.15, this));
    auto *footer = new QLabel(Localization::text("空格或 Esc 关闭预览"), this);
    QFont caption = footer->font();
    caption.setPixelSize(10);
    footer->setFont(caption);
    SystemColor::tint(footer, QPalette::WindowText, &SystemColor::secondary);
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->setContentsMargins(10, 10, 10, 10);
    column->addWidget(footer);

    // The page is rendered again in the document's new font or size.
    connect(&m_preferences, &AppPreferences::fontChanged, this, &ShelfTextPreviewView::render);
    connect(&m_preferences, &AppPreferences::fontSizeChanged, this, &ShelfTextPreviewView::render);
    // Must come last, as it uses the labels, picker and content stack created above.
    setItem(item);
}

ShelfTextPreviewView::~ShelfTextPreviewView() = default;

void ShelfTextPreviewView::setItem(const ClipItem &item)
{
    m_item = item;
    // Settles the mode for this clip: plain text hides the picker and is never rendered.
    m_markdown = item.isMarkdown();
    m_showSource = false;
    // Clears the previous clip's page, which would otherwise stay in view until the new one is
    // ready.
    m_html.clear();
    m_source->setText(ClipSourceName::shown(item.source));
    m_picker->setVisible(m_markdown);
    m_renderedButton->setChecked(true);
    // Marks the text as not loaded and drops the old clip's text. showContent() loads the new text
    // at once for plain clips, and for Markdown only when the source is chosen.
    m_textLoaded = false;
    m_text->setText(QString());
    showContent();
    render();
}

void ShelfTextPreviewView::setShowSource(bool source)
{
    // A request for the source of a plain clip falls back to false, so the font choice in
    // showContent() remains that of plain text.
    m_showSource = source && m_markdown;
    (m_showSource ? m_sourceButton : m_renderedButton)->setChecked(true);
    showContent();
}

void ShelfTextPreviewView::showContent()
{
    if (m_markdown && !m_showSource) {
        if (!m_preview) {
            m_preview = new MarkdownPreview(m_content->parentWidget());
            m_content->addWidget(m_preview);
        }
        // May still be empty just after setItem(); the callback in render() fills the page when
        // the HTML arrives.
        m_preview->setHtml(m_html);
        m_content->setCurrentWidget(m_preview);
        return;
    }
    // The text page serves both plain clips and Markdown source, so its font is set on each
    // showing: fixed-width at 14 for source, the widget's own at 15 otherwise.
    QFont font = m_showSource ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : this->font();
    font.setPixelSize(m_showSource ? 14 : 15);
    m_text->setFont(font);
    // Filled when first shown: a long Markdown clip costs no text layout while only its
    // rendered page is looked at.
    if (!m_textLoaded) {
        m_textLoaded = true;
        m_text->setText(m_item.text.value_or(QString()));
    }
    m_content->setCurrentWidget(m_text);
}

void ShelfTextPreviewView::render()
{
    // Every request supersedes the ones before it, finished or not.
    const quint64 generation = ++m_generation;
    if (!m_markdown)
        return;
    const QString text = m_item.text.value_or(QString());
    const DocumentStyle style = m_preferences.documentStyle();
    // The work gets copies of the text and style, so it does not touch members that setItem() may
    // replace meanwhile.
    inBackground<QString>(
        this, [text, style] { return MarkdownDocument(text).html(style, true); },
        [this, generation](const QString &html) {
            if (generation != m_generation)
                return;
            // Stored as well as shown, so that returning from the source view needs no new
            // rendering. After a font change the old page stays until this point.
            m_html = html;
            if (m_preview)
                m_preview->setHtml(m_html);
            Q_EMIT rendered();
        });
}
