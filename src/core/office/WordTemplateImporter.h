#pragma once

#include "styles/ExportTemplateStyle.h"

#include <QString>

#include <optional>

// Why a Word file could not be turned into a template style.
struct WordTemplateImportError {
    enum class Kind {
        unreadableEntry, // not a package, the part is missing or damaged, or not UTF-8
        entryTooLarge,   // the part inflates beyond WordTemplateImporter::maxEntryBytes
        malformedXML,
        // A document type declaration: Word never writes one, and its entities are how a
        // crafted part swells to gigabytes, so the part is refused before any is expanded.
        declaresDocumentType,
    };
    Kind kind = Kind::unreadableEntry;
    QString entry;  // "word/styles.xml" or "word/document.xml"
    QString detail; // the XML reader's own (English) words, for the log only
    qint64 line = 0; // where the part stopped being XML, for malformedXML

    // The message shown to the user, in the interface language.
    QString localizedDescription() const;
};

// Bases an export template on the look of an existing Word document: the body, title
// and first three heading styles of "word/styles.xml", and the page margins and page
// colour of "word/document.xml". Everything else comes from the standard template.
// The package is read in-process; no outside program is run.
class WordTemplateImporter {
public:
    // A part larger than this is refused rather than inflated (a crafted package can
    // expand a few kilobytes into gigabytes).
    static constexpr qint64 maxEntryBytes = 64 * 1024 * 1024;

    static std::optional<ExportTemplateStyle> read(const QString &path, WordTemplateImportError *error = nullptr);

    // The two parsing steps, for packages already in memory.
    static std::optional<ExportTemplateStyle> fromParts(const QByteArray &stylesXML, const QByteArray &documentXML,
        WordTemplateImportError *error = nullptr);
};
