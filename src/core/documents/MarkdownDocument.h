#pragma once

#include "documents/DocumentBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Markdown text turned into the one document model that every renderer and writer
// reads. Built once from text and never changed afterwards.
struct DocumentStyle;

class MarkdownDocument {
public:
    // Texts above this many UTF-8 bytes are refused by callers (isTooLarge); the
    // constructor keeps such a text as one plain paragraph instead of parsing it.
    static constexpr qsizetype maximumSourceBytes = 2097152;

    // Parses `text` (normalised first). Never fails: text that is not Markdown becomes
    // paragraphs, raw HTML and images become text and add a warning.
    explicit MarkdownDocument(const QString &text);
    // The empty document.
    MarkdownDocument() = default;

    // A document made of given blocks, for writers that build the model themselves.
    static MarkdownDocument fromBlocks(QList<DocumentBlock> blocks, QStringList warnings = {},
                                       QString source = QString());

    // The normalised Markdown the document was parsed from.
    const QString &source() const { return m_source; }
    const QList<DocumentBlock> &blocks() const { return m_blocks; }
    // Distinct warning texts (Chinese keys), sorted ascending.
    const QStringList &warnings() const { return m_warnings; }

    // The plain-text form: blocks separated by one blank line, list markers kept.
    QString plainText() const;

    // One self-contained HTML page in the style's template; previews add dark-mode rules.
    QString html(const DocumentStyle &style, bool preview) const;
    // An RTF document (7-bit ASCII) in the style's font and size.
    QByteArray rtf(const DocumentStyle &style) const;

    // Line ends to "\n", byte-order marks at the ends removed, and a ```markdown fence
    // around the whole text unwrapped.
    static QString normalized(const QString &text);
    // Whether the text shows any of the common Markdown marks.
    static bool looksLikeMarkdown(QStringView text);

    // The UTF-8 length of `text` exceeds maximumSourceBytes.
    static bool isTooLarge(QStringView text);
    // "文本超过 2 MB，请分段转换" in the interface language.
    static QString tooLargeMessage();

    // The warning texts, as stored in warnings() (Chinese keys).
    static const char *const htmlWarning;
    static const char *const imageWarning;
    static const char *const tableTruncatedWarning;
    static const char *const nestingFlattenedWarning;
    static const char *const imageMarkersKeptWarning;
    static const char *const tooLargeWarning;

private:
    QString m_source;
    QList<DocumentBlock> m_blocks;
    QStringList m_warnings;
};
