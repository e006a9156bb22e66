#include "platform/x11/X11Pasteboard.h"

#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11Support.h"
#include "support/BackgroundWork.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QThreadPool>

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
// The pictures read in the role of TIFF, converted to PNG: every raster format the
// image readers know that other programs offer alone (Java and Wine programs offer
// BMP or JPEG, a browser's copied animation GIF), lossless ones first.
const QStringList otherImageTargets = {QStringLiteral("image/tiff"), QStringLiteral("image/bmp"),
                                       QStringLiteral("image/x-bmp"), QStringLiteral("image/x-MS-bmp"),
                                       QStringLiteral("image/webp"),  QStringLiteral("image/gif"),
                                       QStringLiteral("image/jpeg")};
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

std::optional<QString> firstOf(const QStringList &offered, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (offered.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The targets whose content some role reads, in the order the roles choose them: the
// same choice firstOffered() makes later on the main thread.
QStringList contentTargets(const QStringList &offered)
{
    QStringList wanted;
    for (const std::optional<QString> &target :
         {firstOf(offered, plainTextTargets), firstOf(offered, {htmlTarget}), firstOf(offered, rtfTargets),
          firstOf(offered, {mozUrlTarget}), firstOf(offered, {uriListTarget}), firstOf(offered, {gnomeFilesTarget}),
          // A picture offered in several formats is taken as PNG; another would only
          // double the wait.
          firstOf(offered, QStringList{pngTarget} + otherImageTargets)}) {
        if (target)
            wanted.append(*target);
    }
    return wanted;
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

X11Pasteboard::X11Pasteboard(const QStringList &withheldTypes, QObject *parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
    , m_reader(std::make_shared<SharedReader>())
    , m_withheldTypes(withheldTypes)
{
    // Only on X11 is the clipboard another program's to be asked; elsewhere Qt's own
    // view of it is all there is.
    m_readsX11 = QGuiApplication::platformName() == QStringLiteral("xcb");
    connect(m_clipboard, &QClipboard::changed, this, &X11Pasteboard::onClipboardChanged);
    // What was copied before the launch is there to be converted or exported too.
    if (m_readsX11 && !m_clipboard->ownsClipboard())
        startSnapshot();
}

X11Pasteboard::~X11Pasteboard()
{
    // The program's end waits for the thread pool: a read waiting on a slow owner must
    // not hold it up.
    dropSnapshot();
    m_reader->closing = true;
}

void X11Pasteboard::dropSnapshot()
{
    ++m_snapshotGeneration;
    if (m_snapshotCancelled)
        m_snapshotCancelled->store(true);
    m_snapshotCancelled.reset();
    m_snapshotPending = false;
    m_snapshot.reset();
}

void X11Pasteboard::startSnapshot()
{
    dropSnapshot();
    const quint64 generation = m_snapshotGeneration;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_snapshotCancelled = cancelled;
    m_snapshotPending = true;
    ++m_clipboardReads;
    const int timeoutMs = m_readTimeoutMs;
    const QStringList withheld = m_withheldTypes;
    inBackground<Snapshot>(
        this,
        [reader = m_reader, timeoutMs, withheld, cancelled] {
            return takeSnapshot(reader, timeoutMs, withheld, cancelled.get());
        },
        [this, generation](const Snapshot &snapshot) {
            if (generation != m_snapshotGeneration)
                return; // a newer copy or our own write came meanwhile
            m_snapshot = snapshot;
            m_snapshotPending = false;
        });
}

X11Pasteboard::SharedReader::SharedReader() = default;
X11Pasteboard::SharedReader::~SharedReader() = default;

X11Pasteboard::Snapshot X11Pasteboard::takeSnapshot(const std::shared_ptr<SharedReader> &shared, int timeoutMs,
                                                    const QStringList &withheld, const std::atomic<bool> *cancelled)
{
    Snapshot snapshot;
    bool lateAnswersDue = false;
    {
        // A newer copy's snapshot waits here for a dropped one to notice its cancellation.
        ++shared->waiting;
        const std::lock_guard<std::mutex> hold(shared->lock);
        --shared->waiting;
        if (cancelled->load())
            return snapshot;
        if (!shared->reader || shared->reader->isBroken())
            shared->reader = X11SelectionReader::open();
        X11SelectionReader *reader = shared->reader.get();
        if (!reader)
            return snapshot;
        reader->setDeadline(QDeadlineTimer(timeoutMs));
        reader->setCancellation(cancelled);
        snapshot = readSnapshot(*reader, withheld, cancelled);
        reader->setCancellation(nullptr);
        lateAnswersDue = reader->unansweredRequests() > 0;
    }
    // An owner answering a read given up on may be waiting for us to take its chunks,
    // answering nobody else meanwhile (xclip does): they are taken without delay.
    if (lateAnswersDue)
        QThreadPool::globalInstance()->start([shared] { takeLateAnswers(shared); });
    return snapshot;
}

void X11Pasteboard::takeLateAnswers(const std::shared_ptr<SharedReader> &shared)
{
    const std::lock_guard<std::mutex> hold(shared->lock);
    if (shared->reader)
        shared->reader->serviceLateAnswers([&shared] { return shared->closing.load() || shared->waiting.load() > 0; });
}

X11Pasteboard::Snapshot X11Pasteboard::readSnapshot(X11SelectionReader &reader, const QStringList &withheld,
                                                    const std::atomic<bool> *cancelled)
{
    Snapshot snapshot;
    QList<QByteArray> raw;
    const X11SelectionReader::Status listed = reader.targets(&raw);
    if (listed == X11SelectionReader::Status::timedOut && !cancelled->load())
        qCWarning(lcPasteboard) << "clipboard owner did not list its types in time";
    for (const QByteArray &name : raw) {
        const QString target = QString::fromLatin1(name);
        if (!protocolTargets.contains(target))
            snapshot.targets.append(target);
    }
    for (const QString &type : withheld) {
        if (snapshot.targets.contains(type))
            return snapshot;
    }

    bool givenUp = false;
    for (const QString &target : contentTargets(snapshot.targets)) {
        Read read;
        read.limit = maximumReadBytes;
        if (!givenUp) {
            QByteArray bytes;
            switch (reader.read(target.toLatin1(), maximumReadBytes, &bytes)) {
            case X11SelectionReader::Status::ok:
                read.bytes = std::move(bytes);
                break;
            case X11SelectionReader::Status::timedOut:
                // The copy's time is spent: the remaining targets are not asked for.
                if (!cancelled->load())
                    qCWarning(lcPasteboard) << "clipboard owner did not answer in time for" << target;
                givenUp = true;
                break;
            case X11SelectionReader::Status::failed:
                qCWarning(lcPasteboard) << "clipboard connection failed";
                givenUp = true;
                break;
            case X11SelectionReader::Status::refused:
                break;
            case X11SelectionReader::Status::tooLarge:
                read.failure = ReadFailure::tooLarge;
                break;
            }
        }
        snapshot.reads.insert(target, read);
    }
    return snapshot;
}

bool X11Pasteboard::isSettled() const
{
    return !m_snapshotPending || m_clipboard->ownsClipboard();
}

void X11Pasteboard::onClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard || m_writing)
        return;
    // A late echo of our own write: we still own the clipboard with what we wrote.
    if (m_written && m_clipboard->ownsClipboard() && m_clipboard->mimeData(QClipboard::Clipboard) == m_written)
        return;
    ++m_count;
    if (m_readsX11 && !m_clipboard->ownsClipboard())
        startSnapshot();
    Q_EMIT changed();
}

bool X11Pasteboard::write(const PasteboardContent &content)
{
    m_writing = true;
    // What another program offered before is no longer what a read should give.
    dropSnapshot();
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
        // The other program's content is still what is offered: it is read again.
        if (m_readsX11)
            startSnapshot();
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
}

bool X11Pasteboard::readsLocally() const
{
    return !m_readsX11 || m_clipboard->ownsClipboard();
}

const QStringList &X11Pasteboard::targets()
{
    resetCacheIfStale();
    if (!readsLocally()) {
        // Until the outside copy has been read, nothing is offered yet.
        static const QStringList none;
        return m_snapshot ? m_snapshot->targets : none;
    }
    if (m_targets)
        return *m_targets;
    QStringList names;
    ++m_clipboardReads;
    if (const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard))
        names = mime->formats();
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
    if (!readsLocally()) {
        const auto read = m_snapshot->reads.constFind(target);
        if (read == m_snapshot->reads.constEnd()) {
            failure = ReadFailure::unreadable; // offered, but no role reads it
            return std::nullopt;
        }
        if (read->bytes && read->bytes->size() > maxBytes) {
            failure = ReadFailure::tooLarge;
            return std::nullopt;
        }
        failure = read->failure;
        return read->bytes;
    }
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
    if (const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard)) {
        const QByteArray bytes = mime->data(target);
        if (bytes.size() <= maxBytes)
            read.bytes = bytes;
        else
            read.failure = ReadFailure::tooLarge;
    }
    m_reads.insert(target, read);
    failure = read.failure;
    return read.bytes;
}

std::optional<QString> X11Pasteboard::firstOffered(const QStringList &candidates)
{
    return firstOf(targets(), candidates);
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
        return firstOffered(otherImageTargets).has_value();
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
        if (const std::optional<QString> target = firstOffered(otherImageTargets))
            return readTarget(*target, maxBytes, why);
        return std::nullopt;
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
