#pragma once

#include "office/XmlBuffer.h"
#include "styles/ExportTemplateStyle.h"
#include "styles/TableStyle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MarkdownDocument;
struct DocumentStyle;
struct DocumentBlock;
struct TextRun;

// Word documents (WordprocessingML) from the document model, styled by an export
// template: the body is rendered first, collecting hyperlink targets and list
// numbering, then the nine package parts are built and packed by StoredZIP.
class DOCXWriter {
public:
    // The .docx package of the document in the style. Byte-identical for equal input.
    static QByteArray docx(const MarkdownDocument &document, const DocumentStyle &style);
    // The same from the parts of a document style that the package reads: the body
    // font (the Latin fallback), the table look and the export template.
    static QByteArray docx(const MarkdownDocument &document, const QString &font, const TableStyle &table,
        const ExportTemplateStyle &templateStyle);

private:
    DOCXWriter(const TableStyle &table, const ExportTemplateStyle &templateStyle);

    void body(const QList<DocumentBlock> &blocks);
    void block(const DocumentBlock &block, int depth, int quote);
    void blocks(const QList<DocumentBlock> &blocks, int depth, int quote);
    void list(const DocumentBlock &block, int depth, int quote);
    void codeBlock(const DocumentBlock &block, const QByteArray &indentation);
    void tableBlock(const DocumentBlock &block);
    void paragraph(const QList<TextRun> &runs, const QByteArray &properties, const QString &leadingText = QString(),
        bool bold = false);
    void run(const TextRun &run, bool bold = false);

    // The document part is m_body between these two; the second returns the part's
    // bytes without copying them (valid while the writer lives and m_body is unchanged).
    void startDocument();
    QByteArray finishDocument();
    // A solid page colour needs a settings part that tells readers to show it.
    bool showsBackground() const;
    QString stylesPart(const QString &font) const;
    XmlBuffer numberingPart() const;
    QString relationshipsPart() const;
    QString headerPart() const;
    QString footerPart() const;

    TableStyle m_table;
    ExportTemplateStyle m_template;
    XmlBuffer m_body;             // word/document.xml, built in place
    QStringList m_links;          // hyperlink targets; the n-th is relationship "link" + n
    // One w:abstractNum per list block, in the order met; written out only when the
    // numbering part is built (documents can hold thousands of lists).
    struct ListDefinition {
        int id;
        std::optional<qint64> start; // absent for a bullet list
    };
    QList<ListDefinition> m_listDefinitions;
    int m_nextList = 1;
};
