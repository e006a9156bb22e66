#pragma once

#include "ExportTemplateStyle.h"
#include "TableStyle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class MarkdownDocument;
struct DocumentBlock;
struct TextRun;

// Word documents (WordprocessingML) from the document model, styled by an export
// template: the body is rendered first, collecting hyperlink targets and list
// numbering, then the nine package parts are built and packed by StoredZIP.
class DOCXWriter {
public:
    // The .docx package of a document, from the parts of a document style that the
    // package reads: the body font (the Latin fallback), the table look and the
    // export template. Byte-identical for equal input.
    static QByteArray docx(const MarkdownDocument &document, const QString &font, const TableStyle &table,
        const ExportTemplateStyle &templateStyle);

private:
    DOCXWriter(const TableStyle &table, const ExportTemplateStyle &templateStyle);

    void body(const QList<DocumentBlock> &blocks);
    void block(const DocumentBlock &block, int depth, int quote);
    void blocks(const QList<DocumentBlock> &blocks, int depth, int quote);
    void list(const DocumentBlock &block, int depth, int quote);
    void codeBlock(const DocumentBlock &block, const QString &indentation);
    void tableBlock(const DocumentBlock &block);
    void paragraph(const QList<TextRun> &runs, const QString &properties, const QString &leadingText = QString(),
        bool bold = false);
    void run(const TextRun &run, bool bold = false);

    QString documentPart() const;
    QString stylesPart(const QString &font) const;
    QString numberingPart() const;
    QString relationshipsPart() const;
    QString headerPart() const;
    QString footerPart() const;

    TableStyle m_table;
    ExportTemplateStyle m_template;
    QString m_body;               // the content of w:body, without the section properties
    QStringList m_links;          // hyperlink targets; the n-th is relationship "link" + n
    QStringList m_listDefinitions; // one w:abstractNum per list block, in the order met
    int m_nextList = 1;
};
