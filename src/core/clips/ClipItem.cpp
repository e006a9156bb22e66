/*
 * Gives a clip its derived values, its equality and its stored JSON. Title, capture type, Markdown
 * test and size are worked out from the content; the last three use the prepared form while it
 * fits the current fields and compute afresh otherwise. Equality matches texts canonically and
 * skips the block of rare fields when both clips share it. Lists are written straight to text by
 * one writer, which either gathers everything or passes chunks to a sink, while toJson() builds an
 * object instead. Reading goes to ClipRecord and ClipListReader.
 */
#include "clips/ClipItem.h"

#include "clips/ClipListReader.h"
#include "clips/ClipRecord.h"
#include "clips/PreparedClip.h"

#include "documents/MarkdownDocument.h"

#include "settings/Localization.h"
#include "support/ReferenceDate.h"
#include "support/TextCut.h"
#include "support/UuidText.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// The range covers line feed, vertical tab, form feed and carriage return; the rest are next line
// and the Unicode line and paragraph separators. A CR LF pair counts as two breaks with an empty
// line between, which titleLine() skips as blank.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Space separators and tabs: what counts as blank on one line.
bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isTitleDecoration(QChar c)
{
    switch (c.unicode()) {
    case '#': case '*': case '>': case '`': case ' ': case '\t':
        return true;
    default:
        return false;
    }
}

// Returns a view into the same characters, so the string behind it must outlive the result. The
// second loop stops at begin, so text made up wholly of stripped characters gives an empty view.
QStringView trimmedBy(QStringView s, bool (*strip)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && strip(s[begin]))
        ++begin;
    while (end > begin && strip(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// At most `limit` user-perceived characters, so that an emoji sequence or a letter
// with combining marks is never cut in half.
QString firstCharacters(QStringView s, int limit)
{
    const qsizetype end = TextCut::characterEnd(s, limit);
    return (end < 0 ? s : s.first(end)).toString();
}

constexpr int titleCharacters = 70;

// The first line that is not blank, without its decoration (Markdown marks, spaces).
std::optional<QStringView> titleLine(QStringView all)
{
    // For "\n  \n# Hi" the first two lines are blank and the third gives "Hi". The result is a
    // view into the caller's text.
    qsizetype start = 0;
    // The bound includes all.size() because the last line may be empty; slicing zero characters
    // there is valid. Once a line ends at the end of the text, start becomes size + 1 and the loop
    // stops.
    while (start <= all.size()) {
        qsizetype end = start;
        while (end < all.size() && !isLineBreak(all[end]))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        if (!trimmedBy(line, isHorizontalSpace).isEmpty())
            return trimmedBy(line, isTitleDecoration);
        start = end + 1;
    }
    return std::nullopt;
}

QString textTitle(const QString &text)
{
    if (const std::optional<QStringView> line = titleLine(text))
        return firstCharacters(*line, titleCharacters);
    return Localization::text("文本");
}

// The last component as a file URL names it: trailing slashes do not count.
QString lastPathComponent(const QString &path)
{
    // "/a/b/" is cut to "/a/b" and gives "b". The loop keeps at least one character, so "/" stays
    // recognisable as the root. Without any slash, lastIndexOf() gives -1 and the whole path is
    // returned.
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/'))
        --end;
    const QStringView trimmed = QStringView(path).first(end);
    if (trimmed == u"/")
        return QStringLiteral("/");
    return trimmed.sliced(trimmed.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

// The plain comparison comes first because normalising builds new strings. After decomposition,
// U+00E9 equals "e" followed by U+0301, so a text that was stored composed still matches its
// decomposed copy.
bool sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

// Two absent texts are equal, but an absent text differs from an empty one.
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

// Compares position by position: the same paths in another order are not equal.
bool sameTexts(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i) {
        if (!sameText(a->at(i), b->at(i)))
            return false;
    }
    return true;
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The history is written as text straight from the clips: building a JSON document
// first would hold every image three more times (Base64 text, UTF-16 copy, output)
// and takes seconds for a history with a few dozen images.
class ClipListWriter {
public:
    explicit ClipListWriter(qsizetype expectedSize) { m_out.reserve(expectedSize); }
    // Hands the output to `sink` as it grows instead of keeping it: a long history is
    // then never held whole beside its clips.
    explicit ClipListWriter(const ByteSink &sink)
        : m_sink(&sink)
    {
        // Room for a chunk plus a quarter, 320 KiB, so that a clip that carries the buffer past
        // the chunk size can often finish without a reallocation.
        m_out.reserve(chunkSize + chunkSize / 4);
    }

    // Keys in declaration order; absent optionals left out.
    void write(const ClipItem &clip)
    {
        m_out.append('{');
        // Reset for each clip, since one writer serves the whole list and the comma before a key
        // depends on it.
        m_firstKey = true;
        stringField("id", UuidText::toString(clip.id));
        dateField("createdAt", clip.createdAt);
        stringField("kind", ClipItem::kindRawValue(clip.kind));
        if (clip.text)
            stringField("text", *clip.text);
        if (clip.image())
            dataField("image", *clip.image());
        if (clip.filePaths()) {
            key("filePaths");
            m_out.append('[');
            for (qsizetype i = 0; i < clip.filePaths()->size(); ++i) {
                if (i > 0)
                    m_out.append(',');
                string(clip.filePaths()->at(i));
            }
            m_out.append(']');
        }
        if (clip.originalHTML)
            dataField("originalHTML", *clip.originalHTML);
        if (clip.originalRTF())
            dataField("originalRTF", *clip.originalRTF());
        stringField("source", clip.source);
        booleanField("pinned", clip.pinned);
        if (clip.favorite())
            booleanField("favorite", *clip.favorite());
        if (clip.groupID())
            stringField("groupID", UuidText::toString(*clip.groupID()));
        stringField("fingerprint", clip.fingerprint.toString());
        if (clip.pinnedChangedAt())
            dateField("pinnedChangedAt", *clip.pinnedChangedAt());
        if (clip.favoriteChangedAt())
            dateField("favoriteChangedAt", *clip.favoriteChangedAt());
        if (clip.groupChangedAt())
            dateField("groupChangedAt", *clip.groupChangedAt());
        for (auto it = clip.unknownFields().constBegin(); it != clip.unknownFields().constEnd(); ++it) {
            if (!m_firstKey)
                m_out.append(',');
            m_firstKey = false;
            string(it.key());
            m_out.append(':');
            // One value in an array, written by Qt's writer, without the brackets.
            const QByteArray wrapped = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
            // A QJsonDocument holds an array or an object at its top, hence the wrapping: true
            // becomes [true], six bytes, of which the four from offset 1 are kept.
            m_out.append(wrapped.constData() + 1, wrapped.size() - 2);
        }
        m_out.append('}');
    }

    void raw(char c) { m_out.append(c); }
    QByteArray take() { return std::move(m_out); }
    // With a sink: hands over what has gathered, once it is a chunk (or whatever there
    // is, at the end); false once the sink has refused.
    bool flush(bool atEnd = false)
    {
        // Without a sink this reports true and leaves the buffer growing for take(). After a
        // refusal the sink is not called again from here.
        if (!m_sink || !m_going)
            return m_going;
        // The size is looked at between clips, not within one, so a clip with a large image is
        // gathered whole and handed over as one larger piece.
        if (m_out.size() < chunkSize && !(atEnd && !m_out.isEmpty()))
            return true;
        m_going = (*m_sink)(QByteArrayView(m_out));
        m_out.truncate(0); // keeps its capacity for the next chunk
        return m_going;
    }

private:
    // Small beside what is written: the buffer is the writer's whole memory, held at the
    // end of a sync pass beside everything else, and a write call per 256 KiB costs
    // nothing beside encoding them.
    static constexpr qsizetype chunkSize = 256 << 10;

    // The name is written without escaping, so it must be a plain literal; keys from unknown
    // fields go through string() instead.
    void key(const char *name)
    {
        if (!m_firstKey)
            m_out.append(',');
        m_firstKey = false;
        m_out.append('"').append(name).append("\":");
    }

    void stringField(const char *name, const QString &value)
    {
        key(name);
        string(value);
    }

    void booleanField(const char *name, bool value)
    {
        key(name);
        m_out.append(value ? "true" : "false");
    }

    // The shortest notation that reads back as the same double, so that a date does not drift when
    // a file is read and rewritten.
    void dateField(const char *name, const QDateTime &date)
    {
        key(name);
        m_out.append(QByteArray::number(ReferenceDate::toSeconds(date), 'g', QLocale::FloatingPointShortest));
    }

    // The Base64 alphabet has no character that JSON must escape, so the bytes skip string().
    void dataField(const char *name, const QByteArray &bytes)
    {
        key(name);
        m_out.append('"').append(bytes.toBase64()).append('"');
    }

    // UTF-8 with the escapes JSON requires: quote, backslash and control characters.
    void string(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_out.append('"');
        const char *begin = utf8.constData();
        const char *end = begin + utf8.size();
        // Start of the stretch not yet copied. Ordinary bytes are passed over and copied together
        // when a special one turns up: a"b is written as the run a, the escaped quote, then the
        // run b after the loop.
        const char *run = begin;
        for (const char *p = begin; p < end; ++p) {
            // Unsigned on purpose: bytes of multi-byte UTF-8 characters are 0x80 and above, and as
            // signed chars they would be negative and taken for control characters.
            const uchar c = uchar(*p);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(run, p - run);
            run = p + 1;
            switch (c) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
                m_out.append(escape, sizeof escape);
            }
            }
        }
        m_out.append(run, end - run);
        m_out.append('"');
    }

    QByteArray m_out;
    // Not owned: the caller's sink must outlive the writer. Null means that the output is kept for
    // take().
    const ByteSink *m_sink = nullptr;
    bool m_going = true;
    bool m_firstKey = true;
};

} // namespace

QString ClipItem::kindRawValue(Kind kind)
{
    switch (kind) {
    case Kind::text: return QStringLiteral("text");
    case Kind::image: return QStringLiteral("image");
    case Kind::files: return QStringLiteral("files");
    }
    return {};
}

// Searches through kindRawValue(), so both directions share one spelling; a new kind must also
// join this list to be readable. The match is exact.
std::optional<ClipItem::Kind> ClipItem::kindFromRawValue(const QString &raw)
{
    for (Kind kind : {Kind::text, Kind::image, Kind::files}) {
        if (kindRawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString ClipItem::title() const
{
    switch (kind) {
    case Kind::image:
        return Localization::text("复制的图片");
    case Kind::files: {
        // Absent paths count as none, so first() is reached only when there is exactly one.
        const qsizetype count = filePaths() ? filePaths()->size() : 0;
        if (count == 1)
            return lastPathComponent(filePaths()->first());
        return Localization::format("%@ 个文件", qint64(count));
    }
    case Kind::text:
        return textTitle(text.value_or(QString()));
    }
    return {};
}

// Must follow the same steps as textTitle(): the same line, the same limit of 70. A line of 71
// characters is cut, one of 70 is not. Decoration stripped from the line does not count as cut.
bool ClipItem::isTitleCut() const
{
    if (kind != Kind::text || !text)
        return false;
    const std::optional<QStringView> line = titleLine(*text);
    if (!line)
        return false;
    const qsizetype end = TextCut::characterEnd(*line, titleCharacters);
    return end >= 0 && end < line->size();
}

// Passes the clip along with the request; without a fitting form the type is worked out on each
// call.
CaptureType ClipItem::captureType() const
{
    if (const PreparedClip *form = prepared())
        return form->captureType(*this);
    return computeCaptureType();
}

CaptureType ClipItem::computeCaptureType() const
{
    switch (kind) {
    case Kind::image:
        return CaptureType::image;
    case Kind::files: {
        // Collects distinct types and stops at the second: two PDFs give pdf, a PDF and an image
        // give files. No paths at all also give files.
        QSet<CaptureType> found;
        for (const QString &path : filePaths().value_or(QStringList())) {
            found.insert(CaptureType::file(path));
            if (found.size() > 1)
                return CaptureType::files;
        }
        return found.size() == 1 ? *found.begin() : CaptureType(CaptureType::files);
    }
    case Kind::text:
        return CaptureType::isLink(text.value_or(QString())) ? CaptureType::link : CaptureType::text;
    }
    return CaptureType::text;
}

bool ClipItem::isMarkdown() const
{
    if (const PreparedClip *form = prepared())
        return form->isMarkdown(*this);
    return computeIsMarkdown();
}

bool ClipItem::computeIsMarkdown() const
{
    if (kind != Kind::text || !text)
        return false;
    return MarkdownDocument::looksLikeMarkdown(*text);
}

// Counts the UTF-8 size without building the encoded text. For "a", U+00E9, U+20AC and an emoji
// outside the basic plane it adds 1 + 2 + 3 + 4 = 10.
qint64 ClipItem::utf8Length(const QString &text)
{
    qint64 length = 0;
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        if (u < 0x80) {
            length += 1;
        } else if (u < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(data[i + 1].unicode())) {
            // A surrogate pair is one character of four bytes; the extra step keeps its low half
            // from being counted again.
            length += 4;
            ++i;
        } else {
            length += 3; // a lone surrogate is written as U+FFFD
        }
    }
    return length;
}

qint64 ClipItem::bytes() const
{
    // The prepared form knows the text's length; only a text never prepared is counted.
    const PreparedClip *form = text ? prepared() : nullptr;
    qint64 total = form ? form->textBytes() : text ? utf8Length(*text) : 0;
    // These are stored as bytes, so their size is added as it is; absent ones add nothing.
    for (const std::optional<QByteArray> *data : {&image(), &originalHTML, &originalRTF()}) {
        if (*data)
            total += (*data)->size();
    }
    return total;
}

// The content fields are public and can change without notice, so the form is checked against the
// clip on every call instead of being dropped on change. The pointer is owned by m_prepared and
// must not be kept past a later prepare() or takePrepared().
const PreparedClip *ClipItem::prepared() const
{
    return m_prepared && m_prepared->fits(*this) ? m_prepared.get() : nullptr;
}

// Replaces the pointer rather than altering the form, so copies of the clip that share the old one
// are not affected.
void ClipItem::prepare()
{
    if (!prepared())
        m_prepared = PreparedClip::make(*this);
}

void ClipItem::takePrepared(std::shared_ptr<const PreparedClip> form)
{
    // The content may have changed while the form was being made, hence the check. A form that
    // already fits stays, so pointers handed out by prepared() remain valid.
    if (form && form->fits(*this) && !prepared())
        m_prepared = std::move(form);
}

// The prepared form is left out, as it is derived from the content: a prepared clip equals its
// unprepared copy.
bool ClipItem::operator==(const ClipItem &other) const
{
    if (!(id == other.id && createdAt == other.createdAt && kind == other.kind && sameText(text, other.text)
          && originalHTML == other.originalHTML && sameText(source, other.source) && pinned == other.pinned
          && fingerprint == other.fingerprint))
        return false;
    // Compares the block pointers, not their contents: copies that still share a block, or clips
    // that both have none, are done here.
    if (m_rare == other.m_rare)
        return true;
    // Different blocks can still hold equal values, and a block whose fields were all cleared
    // equals no block. The accessors make a missing block read as absent, so neither case needs
    // handling of its own.
    return image() == other.image() && sameTexts(filePaths(), other.filePaths()) && originalRTF() == other.originalRTF()
        && favorite() == other.favorite() && groupID() == other.groupID()
        && pinnedChangedAt() == other.pinnedChangedAt() && favoriteChangedAt() == other.favoriteChangedAt()
        && groupChangedAt() == other.groupChangedAt() && unknownFields() == other.unknownFields();
}

// One shared, constant block in which everything is absent, so that the accessors can return
// references even for a clip without a block of its own.
const ClipItem::Rare &ClipItem::none()
{
    static const Rare absent;
    return absent;
}

QString ClipItem::digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ClipListWriter::write() produces the same known keys by hand, so a field added or renamed here
// must change there too.
QJsonObject ClipItem::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("id"), UuidText::toString(id));
    object.insert(QLatin1String("createdAt"), ReferenceDate::toSeconds(createdAt));
    object.insert(QLatin1String("kind"), kindRawValue(kind));
    if (text)
        object.insert(QLatin1String("text"), *text);
    if (image())
        object.insert(QLatin1String("image"), base64(*image()));
    if (filePaths())
        object.insert(QLatin1String("filePaths"), QJsonArray::fromStringList(*filePaths()));
    if (originalHTML)
        object.insert(QLatin1String("originalHTML"), base64(*originalHTML));
    if (originalRTF())
        object.insert(QLatin1String("originalRTF"), base64(*originalRTF()));
    object.insert(QLatin1String("source"), source);
    object.insert(QLatin1String("pinned"), pinned);
    if (favorite())
        object.insert(QLatin1String("favorite"), *favorite());
    if (groupID())
        object.insert(QLatin1String("groupID"), UuidText::toString(*groupID()));
    object.insert(QLatin1String("fingerprint"), fingerprint.toString());
    if (pinnedChangedAt())
        object.insert(QLatin1String("pinnedChangedAt"), ReferenceDate::toSeconds(*pinnedChangedAt()));
    if (favoriteChangedAt())
        object.insert(QLatin1String("favoriteChangedAt"), ReferenceDate::toSeconds(*favoriteChangedAt()));
    if (groupChangedAt())
        object.insert(QLatin1String("groupChangedAt"), ReferenceDate::toSeconds(*groupChangedAt()));
    for (auto it = unknownFields().constBegin(); it != unknownFields().constEnd(); ++it) {
        // A key already written from a known field wins over an unknown field of the same name.
        if (!object.contains(it.key()))
            object.insert(it.key(), it.value());
    }
    return object;
}

// Parses into a ClipRecord first and lets that decide whether a clip can be made of it.
std::optional<ClipItem> ClipItem::fromJson(const QJsonObject &object, QString *error)
{
    return ClipRecord::fromJson(object).toClip(error);
}

QByteArray ClipItem::encodeList(const QList<ClipItem> &items)
{
    // Base64 is 4/3 of the data; text and keys add a little on top.
    qsizetype expected = 2;
    // Only an estimate for the reservation: 3000 bytes of content reserve 3000 * 4 / 3 + 256 =
    // 4256. File paths are not part of bytes(), and a text full of escapes grows beyond it; the
    // buffer then simply reallocates.
    for (const ClipItem &item : items)
        expected += item.bytes() * 4 / 3 + 256;
    ClipListWriter writer(expected);
    writer.raw('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            writer.raw(',');
        writer.write(items[i]);
    }
    writer.raw(']');
    return writer.take();
}

// On false the sink may already have received part of the array, so the caller must not treat what
// was written as a complete list.
bool ClipItem::writeList(const QList<ClipItem> &items, const ByteSink &sink, const QList<QByteArray> &kept)
{
    ClipListWriter writer(sink);
    writer.raw('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            writer.raw(',');
        writer.write(items[i]);
        // Flushed after every clip, so the buffer holds little more than one chunk plus the clip
        // that filled it.
        if (!writer.flush())
            return false;
    }
    if (!kept.isEmpty()) {
        // Whole JSON values as they were read; handed over as they are.
        if (!writer.flush(true))
            return false;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // The first kept element needs a comma only when clips came before it: with no clips
            // and two kept elements the result is [a,b].
            if ((i > 0 || !items.isEmpty()) && !sink(QByteArrayView(",")))
                return false;
            if (!sink(kept[i]))
                return false;
        }
    }
    writer.raw(']');
    // Sends the closing bracket with whatever is still buffered, however small; an empty list goes
    // out here as [] in one piece.
    return writer.flush(true);
}

JsonListDecoding<ClipItem> ClipItem::decodeList(const QByteArray &json)
{
    return ClipListReader::read(json);
}
