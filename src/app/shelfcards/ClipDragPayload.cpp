/*
 * Turns a clip into the data of a drag by trying forms in a fixed order: picture, or the table
 * recognised in it, then file, then text as RTF, as a table or plain. A form that does not apply
 * or cannot be made falls through to the next. Plain text, possibly empty, ends the chain, so
 * make() has data to return on each path.
 */
#include "shelfcards/ClipDragPayload.h"

#include "clips/StoredFilePath.h"
#include "documents/MarkdownDocument.h"
#include "documents/TableExtractor.h"
#include "platform/ImageSafety.h"

#include <QMimeData>
#include <QUrl>

namespace {

// Offers the RTF at once and works out the plain text only when a receiver asks for it.
class WordMimeData final : public QMimeData {
public:
    WordMimeData(MarkdownDocument document, const QByteArray &rtf)
        : m_document(std::move(document))
    {
        // Stored in the base class, whose retrieveData answers for it later.
        setData(ClipDragPayload::rtfType, rtf);
    }

    QStringList formats() const override
    {
        // Listed by hand, since the base class knows just the stored RTF and would leave out the
        // text made on demand.
        return {ClipDragPayload::rtfType, ClipDragPayload::utf8TextType};
    }
    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == ClipDragPayload::utf8TextType || mimeType == QLatin1String("text/plain")) {
            // The optional tells text not made yet from text that came out empty, so the
            // conversion runs once at most.
            if (!m_plain)
                m_plain = m_document.plainText().toUtf8();
            return *m_plain;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    MarkdownDocument m_document;
    mutable std::optional<QByteArray> m_plain;
};

// Whether a text is at most `limit` UTF-8 bytes, without encoding texts that are
// clearly shorter or longer.
bool withinUtf8Bytes(const QString &text, qsizetype limit)
{
    if (text.size() > limit)
        return false; // every UTF-16 unit takes at least one byte
    // With a limit of 2,097,152 bytes, texts of up to 699,050 units pass here without encoding;
    // those between that and 2,097,152 units are encoded and counted.
    if (text.size() * 3 <= limit)
        return true; // every unit takes at most three
    return text.toUtf8().size() <= limit;
}

} // namespace

bool ClipDragPayload::isHeld(DragModifier modifier, Qt::KeyboardModifiers held)
{
    // Tests the one key, so others held along with it make no difference.
    switch (modifier) {
    case DragModifier::option: return held.testFlag(Qt::AltModifier);
    case DragModifier::shift: return held.testFlag(Qt::ShiftModifier);
    case DragModifier::none: return false;
    }
    return false;
}

QMimeData *ClipDragPayload::make(const ClipItem &item, Qt::KeyboardModifiers held, const Settings &settings, Form *form)
{
    const auto chose = [form](Form chosen) {
        if (form)
            *form = chosen;
    };
    const auto table = [&](const TableExtractor::Table &rows) {
        auto *data = new QMimeData;
        data->setData(htmlType, TableExtractor::html(rows, settings.tableStyle).toUtf8());
        data->setData(utf8TextType, TableExtractor::tsv(rows).toUtf8());
        chose(Form::excel);
        return data;
    };
    if (item.image() && !item.image()->isEmpty()) {
        if (isHeld(settings.excelModifier, held) && settings.recognizedTables) {
            if (const auto recognized = settings.recognizedTables(item)) {
                const TableExtractor::Table rows = RecognizedTable::joinedRows(*recognized);
                if (!rows.isEmpty())
                    return table(rows);
            }
        }
        // A picture that does not decode goes on to the file and text forms below.
        if (const std::optional<QImage> image = ImageSafety::decode(*item.image())) {
            auto *data = new QMimeData;
            data->setImageData(*image);
            chose(Form::image);
            return data;
        }
    }
    if (item.filePaths() && !item.filePaths()->isEmpty()) {
        // Only the first file goes; the receiver decides what a missing one means.
        auto *data = new QMimeData;
        data->setUrls({StoredFilePath::toURL(item.filePaths()->first())});
        chose(Form::file);
        return data;
    }

    const QString text = item.text.value_or(QString());
    // Asked before the Excel key, so Word wins when both preferences name the held key. A blank
    // text is left to the later forms.
    if (isHeld(settings.wordModifier, held) && !text.trimmed().isEmpty() && withinUtf8Bytes(text, textLimit)) {
        MarkdownDocument document(text);
        // Made while the document is still here: the next step moves it into the mime data, which
        // needs it for the plain text.
        const QByteArray rtf = document.rtf(settings.documentStyle);
        chose(Form::word);
        return new WordMimeData(std::move(document), rtf);
    }
    // The original HTML is measured as well, because the search for a table reads it beside the
    // text.
    if (isHeld(settings.excelModifier, held) && withinUtf8Bytes(text, textLimit)
        && (!item.originalHTML || item.originalHTML->size() <= textLimit)) {
        const std::optional<TableExtractor::Table> rows = TableExtractor::rows(item.text, item.originalHTML);
        if (rows && !rows->isEmpty())
            return table(*rows);
    }
    auto *data = new QMimeData;
    data->setText(text);
    chose(Form::plainText);
    return data;
}
