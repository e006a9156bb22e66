#pragma once

#include "clips/ClipItem.h"
#include "preview/MarkdownPreview.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AppPreferences;
class QLabel;
class LongLineTextEdit;
class QPushButton;
class QStackedLayout;

// The whole text of a clip in the shelf's preview panel, scrollable and selectable.
// Markdown shows rendered by default, with a switch to its source. The page is rendered
// off the main thread, again when the document font or size changes; a rendering that
// finishes after a newer one was asked for (another clip, another font) is dropped.
//
// Main thread only.
class ShelfTextPreviewView final : public QWidget {
    Q_OBJECT
public:
    ShelfTextPreviewView(const ClipItem &item, AppPreferences &preferences, QWidget *parent = nullptr);
    ~ShelfTextPreviewView() override;

    // Shows another clip (its rendering starts over).
    void setItem(const ClipItem &item);
    const ClipItem &item() const { return m_item; }
    bool isMarkdown() const { return m_markdown; }

    bool showSource() const { return m_showSource; }
    void setShowSource(bool source);

    // The rendered page; empty until the rendering is done, and for plain text.
    QString html() const { return m_html; }
    // Renderings started so far.
    quint64 generation() const { return m_generation; }

    LongLineTextEdit *textView() const { return m_text; }
    // Made on first need, for Markdown only.
    MarkdownPreview *preview() const { return m_preview; }
    QPushButton *renderedButton() const { return m_renderedButton; }
    QPushButton *sourceButton() const { return m_sourceButton; }

Q_SIGNALS:
    // A rendering was taken into `html`.
    void rendered();

private:
    void render();
    void showContent();

    ClipItem m_item;
    AppPreferences &m_preferences;
    bool m_markdown = false;
    bool m_showSource = false;
    QString m_html;
    quint64 m_generation = 0;
    QLabel *m_source = nullptr;
    QWidget *m_picker = nullptr;
    QPushButton *m_renderedButton = nullptr;
    QPushButton *m_sourceButton = nullptr;
    QStackedLayout *m_content = nullptr;
    LongLineTextEdit *m_text = nullptr;
    bool m_textLoaded = false;
    QPointer<MarkdownPreview> m_preview;
};
