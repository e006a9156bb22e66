#include "platform/x11/X11Pasteboard.h"

#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

Q_LOGGING_CATEGORY(lcPasteboard, "app.vastel.clipboard.pasteboard")

namespace {

// Desktop type names per role, the first one offered wins.
const QStringList plainTextTargets = {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"),
                                      QStringLiteral("text/plain"), QStringLiteral("STRING")};
const QString htmlTarget = QStringLiteral("text/html");
const QStringList rtfTargets = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
const QString mozUrlTarget = QStringLiteral("text/x-moz-url");
const QString uriListTarget = QStringLiteral("text/uri-list");
const QString gnomeFilesTarget = QStringLiteral("x-special/gnome-copied-files");
const QString pngTarget = QStringLiteral("image/png");
const QString tiffTarget = QStringLiteral("image/tiff");
// Targets every owner answers that say nothing about the content.
const QStringList protocolTargets = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                     QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};

// Browsers write some text types in UTF-16 (with or without a byte-order mark); the
// rest of the program expects UTF-8.
QString decodeText(const QByteArray &raw, bool mayBeUtf16)
{
    QByteArray bytes = raw;
    const bool utf16 = mayBeUtf16 && bytes.size() >= 2
        && ((uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) || (uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
            || (bytes[0] != 0 && bytes[1] == 0) || (bytes[0] == 0 && bytes[1] != 0));
    if (utf16) {
        QString text;
        if (uchar(bytes[0]) == 0xFE) { // big-endian with its mark
            for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
                text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
        } else {
            const qsizetype skip = uchar(bytes[0]) == 0xFF ? 2 : 0;
            text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + skip),
                                      (bytes.size() - skip) / 2);
        }
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// The URLs of a text/uri-list (comment lines and blank lines skipped).
QList<QUrl> uriList(const QString &text, bool skipVerb)
{
    QList<QUrl> urls;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (skipVerb && i == 0 && (line == QStringLiteral("copy") || line == QStringLiteral("cut")))
            continue;
        const QUrl url(line, QUrl::StrictMode);
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

QMimeData *mimeFor(const PasteboardContent &content)
{
    auto *mime = new QMimeData;
    if (content.text)
        mime->setText(*content.text);
    if (content.html)
        mime->setData(htmlTarget, *content.html);
    if (content.rtf) {
        for (const QString &target : rtfTargets)
            mime->setData(target, *content.rtf);
    }
    if (content.png)
        mime->setData(pngTarget, *content.png);
    if (content.fileURLs) {
        QByteArray list;
        // File managers of GNOME descent paste files from their own type.
        QByteArray gnome("copy");
        for (const QUrl &url : *content.fileURLs) {
            list += url.toEncoded() + "\r\n";
            gnome += '\n' + url.toEncoded();
        }
        mime->setData(uriListTarget, list);
        mime->setData(gnomeFilesTarget, gnome);
    }
    for (auto it = content.otherTypes.constBegin(); it != content.otherTypes.constEnd(); ++it)
        mime->setData(it.key(), it.value());
    if (content.hiddenFromOtherManagers)
        mime->setData(Pasteboard::kdePasswordManagerHint, QByteArrayLiteral("secret"));
    return mime;
}

} // namespace

X11Pasteboard::X11Pasteboard(QObject *parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    // Only on X11 is the clipboard another program's to be asked; elsewhere Qt's own
    // view of it is all there is.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        m_reader = X11SelectionReader::open();
    connect(m_clipboard, &QClipboard::changed, this, &X11Pasteboard::onClipboardChanged);
}

X11Pasteboard::~X11Pasteboard() = default;

void X11Pasteboard::setReadTimeout(int milliseconds)
{
    if (m_reader)
        m_reader->setTimeout(milliseconds);
}

void X11Pasteboard::onClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard || m_writing)
        return;
    // A late echo of our own write: we still own the clipboard with what we wrote.
    if (m_written && m_clipboard->ownsClipboard() && m_clipboard->mimeData(QClipboard::Clipboard) == m_written)
        return;
    ++m_count;
    Q_EMIT changed();
}

bool X11Pasteboard::write(const PasteboardContent &content)
{
    m_writing = true;
    bool taken = setClipboard(content);
    if (!taken && X11Support::refreshApplicationTime()) {
        // The server ignored a request stamped before another program's copy that Qt
        // had not seen yet; stamped with the server's time now, it is no longer older.
        qCInfo(lcPasteboard) << "clipboard write was stamped too early; writing again";
        taken = setClipboard(content);
    }
    if (!taken) {
        // Qt believes it owns the clipboard after any request; left so, it would answer
        // reads from the write that did not take. The same stale time makes this clear
        // a no-op at the server, so the other program's content stays.
        m_clipboard->clear(QClipboard::Clipboard);
        qCWarning(lcPasteboard) << "the desktop did not take the clipboard write";
    }
    m_writing = false;
    if (taken)
        ++m_count;
    return taken;
}

bool X11Pasteboard::setClipboard(const PasteboardContent &content)
{
    QMimeData *mime = mimeFor(content);
    m_clipboard->setMimeData(mime, QClipboard::Clipboard); // the clipboard owns it now
    m_written = mime;
    xcb_connection_t *connection = X11Support::connection();
    if (!connection)
        return true; // no X server to ask: Qt's own clipboard is all there is
    return X11Support::ownsSelection(connection, X11Support::atom(connection, "CLIPBOARD"));
}

void X11Pasteboard::resetCacheIfStale()
{
    if (m_cacheCount == m_count)
        return;
    m_cacheCount = m_count;
    m_targets.reset();
    m_reads.clear();
    m_ownerSilent = false;
}

bool X11Pasteboard::readsLocally() const
{
    return !m_reader || m_clipboard->ownsClipboard();
}

const QStringList &X11Pasteboard::targets()
{
    resetCacheIfStale();
    if (m_targets)
        return *m_targets;
    QStringList names;
    ++m_clipboardReads;
    if (readsLocally()) {
        if (const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard))
            names = mime->formats();
    } else if (!m_ownerSilent) {
        QList<QByteArray> raw;
        const X11SelectionReader::Status status = m_reader->targets(&raw);
        if (status == X11SelectionReader::Status::timedOut) {
            qCWarning(lcPasteboard) << "clipboard owner did not list its types in time";
            m_ownerSilent = true;
        }
        for (const QByteArray &name : raw)
            names.append(QString::fromLatin1(name));
    }
    for (const QString &name : protocolTargets)
        names.removeAll(name);
    m_targets = names;
    return *m_targets;
}

std::optional<QByteArray> X11Pasteboard::readTarget(const QString &target, qint64 maxBytes, ReadFailure &failure)
{
    maxBytes = std::min(maxBytes, maximumReadBytes);
    failure = ReadFailure::notOffered;
    if (!targets().contains(target))
        return std::nullopt;
    const auto cached = m_reads.constFind(target);
    if (cached != m_reads.constEnd()) {
        if (cached->bytes) {
            if (cached->bytes->size() <= maxBytes)
                return cached->bytes;
            failure = ReadFailure::tooLarge;
            return std::nullopt;
        }
        if (maxBytes <= cached->limit || cached->failure == ReadFailure::unreadable) {
            failure = cached->failure;
            return std::nullopt;
        }
    }
    Read read;
    read.limit = maxBytes;
    ++m_clipboardReads;
    if (readsLocally()) {
        if (const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard)) {
            const QByteArray bytes = mime->data(target);
            if (bytes.size() <= maxBytes)
                read.bytes = bytes;
            else
                read.failure = ReadFailure::tooLarge;
        }
    } else if (!m_ownerSilent) {
        QByteArray bytes;
        switch (m_reader->read(target.toLatin1(), maxBytes, &bytes)) {
        case X11SelectionReader::Status::ok:
            read.bytes = std::move(bytes);
            break;
        case X11SelectionReader::Status::timedOut:
            // Asking again would only block once more; this change is given up.
            qCWarning(lcPasteboard) << "clipboard owner did not answer in time for" << target;
            m_ownerSilent = true;
            break;
        case X11SelectionReader::Status::failed:
            qCWarning(lcPasteboard) << "clipboard connection failed";
            m_ownerSilent = true;
            break;
        case X11SelectionReader::Status::refused:
            break;
        case X11SelectionReader::Status::tooLarge:
            read.failure = ReadFailure::tooLarge;
            break;
        }
    }
    m_reads.insert(target, read);
    failure = read.failure;
    return read.bytes;
}

std::optional<QString> X11Pasteboard::firstOffered(const QStringList &candidates)
{
    const QStringList &offered = targets();
    for (const QString &candidate : candidates) {
        if (offered.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> X11Pasteboard::textOf(const QString &target, qint64 maxBytes, ReadFailure &failure)
{
    // Browsers write these two in UTF-16 at times, which takes up to twice the bytes
    // of the same text in UTF-8.
    const bool mayBeUtf16 = target == htmlTarget || target == mozUrlTarget;
    const std::optional<QByteArray> raw
        = readTarget(target, mayBeUtf16 ? std::min(maxBytes * 2, maximumReadBytes) : maxBytes, failure);
    if (!raw)
        return std::nullopt;
    QString text;
    if (target == QStringLiteral("STRING")) {
        text = QString::fromLatin1(*raw);
        while (text.endsWith(QChar(0)))
            text.chop(1);
    } else {
        text = decodeText(*raw, mayBeUtf16);
    }
    if (mayBeUtf16 && text.toUtf8().size() > maxBytes) {
        failure = ReadFailure::tooLarge;
        return std::nullopt;
    }
    return text;
}

QStringList X11Pasteboard::types()
{
    return targets();
}

bool X11Pasteboard::offers(Type type)
{
    switch (type) {
    case Type::plainText:
        return firstOffered(plainTextTargets).has_value();
    case Type::html:
        return targets().contains(htmlTarget);
    case Type::rtf:
        return firstOffered(rtfTargets).has_value();
    case Type::url:
        return firstOffered({mozUrlTarget, uriListTarget}).has_value();
    case Type::png:
        return targets().contains(pngTarget);
    case Type::tiff:
        return targets().contains(tiffTarget);
    }
    return false;
}

std::optional<QString> X11Pasteboard::string(Type type, qint64 maxBytes, ReadFailure *failure)
{
    ReadFailure ignored;
    ReadFailure &why = failure ? *failure : ignored;
    why = ReadFailure::notOffered;
    switch (type) {
    case Type::plainText:
        if (const std::optional<QString> target = firstOffered(plainTextTargets))
            return textOf(*target, maxBytes, why);
        return std::nullopt;
    case Type::html:
        return textOf(htmlTarget, maxBytes, why);
    case Type::url: {
        if (targets().contains(mozUrlTarget)) {
            // "<url>\n<title>": the first line is the link.
            if (const std::optional<QString> text = textOf(mozUrlTarget, maxBytes, why)) {
                const QString first = text->section(u'\n', 0, 0).trimmed();
                if (!first.isEmpty())
                    return first;
            }
        }
        ReadFailure listFailure;
        if (const std::optional<QString> text = textOf(uriListTarget, maxBytes, listFailure)) {
            const QList<QUrl> urls = uriList(*text, false);
            if (urls.size() == 1 && !urls.first().isLocalFile())
                return QString::fromUtf8(urls.first().toEncoded());
        } else if (listFailure != ReadFailure::notOffered) {
            why = listFailure;
        }
        return std::nullopt;
    }
    case Type::rtf:
    case Type::png:
    case Type::tiff:
        if (std::optional<QByteArray> bytes = data(type, maxBytes, &why))
            return QString::fromUtf8(*bytes);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> X11Pasteboard::data(Type type, qint64 maxBytes, ReadFailure *failure)
{
    ReadFailure ignored;
    ReadFailure &why = failure ? *failure : ignored;
    why = ReadFailure::notOffered;
    switch (type) {
    case Type::plainText:
    case Type::html:
    case Type::url:
        if (const std::optional<QString> text = string(type, maxBytes, &why))
            return text->toUtf8();
        return std::nullopt;
    case Type::rtf:
        if (const std::optional<QString> target = firstOffered(rtfTargets))
            return readTarget(*target, maxBytes, why);
        return std::nullopt;
    case Type::png:
        return readTarget(pngTarget, maxBytes, why);
    case Type::tiff:
        return readTarget(tiffTarget, maxBytes, why);
    }
    return std::nullopt;
}

QList<QUrl> X11Pasteboard::fileURLs()
{
    QList<QUrl> files;
    const auto keepFiles = [&files](const QList<QUrl> &urls) {
        for (const QUrl &url : urls) {
            if (url.isLocalFile())
                files.append(url);
        }
    };
    ReadFailure ignored;
    if (const std::optional<QString> text = textOf(uriListTarget, maximumReadBytes / 2, ignored))
        keepFiles(uriList(*text, false));
    if (files.isEmpty()) {
        if (const std::optional<QString> text = textOf(gnomeFilesTarget, maximumReadBytes / 2, ignored))
            keepFiles(uriList(*text, true));
    }
    return files;
}
