#include "store/ClipboardWriter.h"

#include "clips/StoredFilePath.h"
#include "documents/MarkdownDocument.h"
#include "platform/Pasteboard.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "styles/DocumentStyle.h"
#include "support/BackgroundWork.h"
#include "support/UuidText.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCapture, "app.vastel.clipboard.store")
Q_LOGGING_CATEGORY(lcConversion, "app.vastel.clipboard.conversion")

ClipboardWriter::ClipboardWriter(ClipboardStore &store, Pasteboard &pasteboard, Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_pasteboard(pasteboard)
    , m_capture(pasteboard, workspace)
    , m_lastCount(pasteboard.changeCount())
{
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardWriter::poll);
    // Another program's copy is usually read within milliseconds; the waiting command
    // runs soon after without a notice of its own.
    m_settleTimer.setInterval(20);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        if (!m_pasteboard.isSettled())
            return;
        m_settleTimer.stop();
        const std::function<void()> command = std::exchange(m_waitingCommand, nullptr);
        if (command && !m_stopped)
            command();
    });
    // The preference holds its new value once the signal has been delivered; act on
    // the next turn of the event loop.
    connect(&store.preferences(), &AppPreferences::recordingChanged, this, [this](bool on) { setMonitoring(on); },
            Qt::QueuedConnection);
}

void ClipboardWriter::post(const QString &message, bool isError)
{
    m_store.post(message, isError);
}

void ClipboardWriter::setMonitoring(bool on)
{
    m_timer.stop();
    if (!on || m_stopped)
        return;
    // What is on the clipboard now was copied before the user asked for recording.
    m_lastCount = m_pasteboard.changeCount();
    m_timer.start();
}

void ClipboardWriter::stop()
{
    m_stopped = true;
    m_timer.stop();
    m_settleTimer.stop();
    m_waitingCommand = nullptr;
}

void ClipboardWriter::whenSettled(std::function<void()> command)
{
    if (m_pasteboard.isSettled()) {
        m_settleTimer.stop();
        m_waitingCommand = nullptr;
        command();
        return;
    }
    m_waitingCommand = std::move(command);
    m_settleTimer.start();
}

void ClipboardWriter::poll()
{
    // The common case, every 0.6 s: nothing was copied, and nothing else is looked at.
    if (m_pasteboard.changeCount() == m_lastCount)
        return;
    if (std::optional<ClipItem> clip = m_capture.poll(m_lastCount, PasteboardCapture::Settings::from(m_store.preferences()))) {
        qCDebug(lcCapture) << "captured a clip of kind" << ClipItem::kindRawValue(clip->kind);
        m_store.add(*clip);
        if (onCaptured)
            onCaptured(*clip);
    }
}

std::optional<ClipItem> ClipboardWriter::readCurrent(bool respectingCaptureTypes)
{
    return m_capture.readCurrent(respectingCaptureTypes, m_store.preferences().captureTypes());
}

bool ClipboardWriter::containsSecret()
{
    return m_capture.containsSecret();
}

void ClipboardWriter::setConverting(bool value)
{
    m_converting = value;
    Q_EMIT convertingChanged();
}

void ClipboardWriter::cancelConversion()
{
    ++m_conversionGeneration;
    ++m_tableGeneration;
    setConverting(false);
}

bool ClipboardWriter::writeOwn(PasteboardContent content, const QByteArray &marker)
{
    content.otherTypes.insert(PasteboardCapture::ownType, marker);
    return writeOrReport(content);
}

bool ClipboardWriter::writeOrReport(const PasteboardContent &content)
{
    if (!m_pasteboard.write(content)) {
        // What another program copied meanwhile stays, and is captured as its copy.
        post(Localization::text("无法写入剪贴板，请再试一次"), true);
        return false;
    }
    m_lastCount = m_pasteboard.changeCount();
    return true;
}

bool ClipboardWriter::writeMarkedText(const QString &text, const QByteArray &marker)
{
    cancelConversion();
    PasteboardContent content;
    content.text = text;
    return writeOwn(content, marker);
}

void ClipboardWriter::copy(const ClipItem &item)
{
    cancelConversion();
    PasteboardContent content;
    switch (item.kind) {
    case ClipItem::Kind::text:
        // Only the plain text: the clip's HTML and RTF stay in the history.
        content.text = item.text.value_or(QString());
        break;
    case ClipItem::Kind::image:
        content.png = item.image();
        break;
    case ClipItem::Kind::files: {
        QList<QUrl> urls;
        for (const QString &path : item.filePaths().value_or(QStringList()))
            urls.append(StoredFilePath::toURL(path));
        content.fileURLs = urls;
        break;
    }
    }
    if (!writeOwn(content, UuidText::toString(item.id).toUtf8()))
        return;
    post(Localization::text(item.kind == ClipItem::Kind::text ? "已复制为纯文本，可按 Ctrl+V 粘贴" : "已复制，可按 Ctrl+V 粘贴"),
         false);
}

void ClipboardWriter::convertCurrent()
{
    qCInfo(lcConversion) << "current clipboard conversion requested";
    if (containsSecret()) {
        post(Localization::text("当前内容被标记为私密，未读取或转换"), true);
        return;
    }
    // Converting again before anything new was copied converts the same Markdown
    // again (in a font or template changed meanwhile), not the plain text that the
    // last conversion left on the clipboard.
    const bool again = m_lastConverted && m_lastConverted->count == m_pasteboard.changeCount();
    QString text;
    if (again) {
        text = m_lastConverted->source;
    } else {
        Pasteboard::ReadFailure failure;
        const std::optional<QByteArray> read = boundedData(Pasteboard::Type::plainText, &failure);
        if (!read && refuseUnusable(failure))
            return;
        text = read ? QString::fromUtf8(*read) : QString();
    }
    if (text.trimmed().isEmpty()) {
        post(Localization::text("请先复制 Markdown 或文本内容"), true);
        return;
    }
    if (MarkdownDocument::isTooLarge(text)) {
        post(MarkdownDocument::tooLargeMessage(), true);
        return;
    }
    if (!again) {
        // The Markdown goes into the history even if the poll has not seen it yet.
        if (std::optional<ClipItem> clip = readCurrent(true);
            clip && clip->kind == ClipItem::Kind::text && m_store.preferences().recording()
            && !m_store.preferences().ignoredBundleIDs().contains(m_capture.frontmostBundleID())) {
            m_store.add(*clip);
        }
    }
    convert(text, m_pasteboard.changeCount());
}

void ClipboardWriter::convert(const ClipItem &item)
{
    if (!item.text)
        return;
    if (item.text->trimmed().isEmpty() || MarkdownDocument::isTooLarge(*item.text)) {
        post(Localization::text("请输入非空且不超过 2 MB 的文本"), true);
        return;
    }
    convert(*item.text, m_pasteboard.changeCount());
}

namespace {

struct Conversion {
    QByteArray rtf;
    QString plainText;
    bool hasWarnings = false;
};

} // namespace

void ClipboardWriter::convert(const QString &text, qint64 expectedCount)
{
    const quint64 generation = ++m_conversionGeneration;
    ++m_tableGeneration;
    setConverting(true);
    const DocumentStyle style = m_store.preferences().documentStyle();
    // If the writer goes first, the result is dropped with it. The work itself is not
    // interrupted.
    const auto convertInBackground = [text, style] {
        const MarkdownDocument document(text);
        return Conversion{document.rtf(style), document.plainText(), !document.warnings().isEmpty()};
    };
    inBackground<Conversion>(this, convertInBackground, [this, generation, expectedCount, text](const Conversion &result) {
        if (generation != m_conversionGeneration)
            return; // superseded by a newer conversion or another write
        setConverting(false);
        if (m_pasteboard.changeCount() != expectedCount) {
            post(Localization::text("剪贴板已更新，未覆盖你刚复制的内容；请再次转换"), true);
            return;
        }
        PasteboardContent content;
        content.rtf = result.rtf;
        content.text = result.plainText;
        const bool searchExpectsThis = m_tableExpectedCount == expectedCount;
        if (!writeOwn(content, QByteArrayLiteral("word")))
            return;
        if (searchExpectsThis)
            m_tableExpectedCount = m_lastCount;
        m_lastConverted = Converted{text, m_lastCount};
        post(Localization::format("已转换，回到 Word 按 Ctrl+V 粘贴%@",
                                  result.hasWarnings ? Localization::text("（图片/HTML 保留为说明或原文）") : QString()),
             false);
    });
}

void ClipboardWriter::convertToPlainText()
{
    cancelConversion();
    if (containsSecret()) {
        post(Localization::text("当前内容被标记为私密，未读取或转换"), true);
        return;
    }
    Pasteboard::ReadFailure failure;
    const std::optional<QByteArray> text = boundedData(Pasteboard::Type::plainText, &failure);
    if (!text && refuseUnusable(failure))
        return;
    if (!text || text->isEmpty()) {
        post(Localization::text("剪贴板里没有可转换的文本"), true);
        return;
    }
    PasteboardContent content;
    content.text = QString::fromUtf8(*text);
    if (!writeOwn(content, QByteArrayLiteral("plain")))
        return;
    post(Localization::text("已转为无格式文本，可按 Ctrl+V 粘贴"), false);
}

namespace {

// A table as the clipboard takes it; none when the text held no table.
using TableContent = std::optional<PasteboardContent>;

TableContent tableContent(const std::optional<TableExtractor::Table> &rows, const TableStyle &style)
{
    if (!rows || rows->isEmpty())
        return std::nullopt;
    PasteboardContent content;
    content.text = TableExtractor::tsv(*rows);
    content.html = TableExtractor::html(*rows, style).toUtf8();
    return content;
}

} // namespace

void ClipboardWriter::writeTable(const std::optional<TableExtractor::Table> &rows)
{
    writeTableContent(tableContent(rows, m_store.preferences().tableStyle()));
}

void ClipboardWriter::writeTableContent(const std::optional<PasteboardContent> &table)
{
    if (!table) {
        post(Localization::text("没有识别到表格内容"), true);
        return;
    }
    cancelConversion();
    if (!writeOwn(*table, QByteArrayLiteral("excel")))
        return;
    post(Localization::text("表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）"), false);
}

std::optional<QByteArray> ClipboardWriter::boundedData(Pasteboard::Type type, Pasteboard::ReadFailure *failure)
{
    // One byte over the limit is enough to know that the content is too long.
    std::optional<QByteArray> read = m_pasteboard.data(type, maximumConversionBytes + 1, failure);
    if (read && read->size() > maximumConversionBytes) {
        *failure = Pasteboard::ReadFailure::tooLarge;
        return std::nullopt;
    }
    return read;
}

bool ClipboardWriter::refuseUnusable(Pasteboard::ReadFailure failure)
{
    switch (failure) {
    case Pasteboard::ReadFailure::notOffered:
        return false;
    case Pasteboard::ReadFailure::tooLarge:
        post(MarkdownDocument::tooLargeMessage(), true);
        return true;
    case Pasteboard::ReadFailure::unreadable:
        // The owner offered the content but did not hand it over (it refused, did not
        // answer in time or went away): copying again usually helps.
        post(Localization::text("剪贴板内容无法读取，请重新复制"), true);
        return true;
    }
    return false;
}

void ClipboardWriter::writeCurrentTable()
{
    if (containsSecret()) {
        post(Localization::text("当前内容被标记为私密，未读取或转换"), true);
        return;
    }
    Pasteboard::ReadFailure textFailure;
    Pasteboard::ReadFailure htmlFailure;
    const std::optional<QByteArray> text = boundedData(Pasteboard::Type::plainText, &textFailure);
    const std::optional<QByteArray> html = boundedData(Pasteboard::Type::html, &htmlFailure);
    // Too large wins over unreadable: copying again would not help there.
    if ((!text && textFailure == Pasteboard::ReadFailure::tooLarge)
        || (!html && htmlFailure == Pasteboard::ReadFailure::tooLarge)) {
        post(MarkdownDocument::tooLargeMessage(), true);
        return;
    }
    if ((!text && refuseUnusable(textFailure)) || (!html && refuseUnusable(htmlFailure)))
        return;
    writeTableInBackground(text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt, html);
}

void ClipboardWriter::writeTableOf(const ClipItem &item)
{
    writeTableInBackground(item.text, item.originalHTML);
}

void ClipboardWriter::writeTableInBackground(const std::optional<QString> &text, const std::optional<QByteArray> &html)
{
    // A newer search, conversion or write makes this result stale. A running conversion
    // goes on: only a table that is really written cancels it (in writeTableContent()).
    const quint64 generation = ++m_tableGeneration;
    m_tableExpectedCount = m_pasteboard.changeCount();
    const TableStyle style = m_store.preferences().tableStyle();
    inBackground<TableContent>(
        this, [text, html, style] { return tableContent(TableExtractor::rows(text, html), style); },
        [this, generation](const TableContent &table) {
            if (generation != m_tableGeneration)
                return;
            if (m_pasteboard.changeCount() != m_tableExpectedCount) {
                post(Localization::text("剪贴板已更新，未覆盖你刚复制的内容；请再次转换"), true);
                return;
            }
            writeTableContent(table);
        });
}

void ClipboardWriter::writeCleanedURL(const QString &text, const QString &source)
{
    PasteboardContent content;
    content.text = text;
    if (!writeOrReport(content))
        return;

    ClipItem clip;
    clip.kind = ClipItem::Kind::text;
    clip.text = text;
    clip.source = source;
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    m_store.add(clip);
    post(Localization::format("已清理 URL：%@", text), false);
}
