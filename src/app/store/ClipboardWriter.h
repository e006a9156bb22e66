#pragma once

#include "clips/ClipItem.h"
#include "documents/MarkdownDocument.h"
#include "documents/TableExtractor.h"
#include "platform/Pasteboard.h"
#include "store/PasteboardCapture.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class ClipboardStore;
class Workspace;

// The program's side of the desktop clipboard: the monitor that turns every copy into a
// clip of the history, and every write of the program's own (a clip copied back, Markdown
// converted to rich text, plain text, a table, a cleaned link). The two share the change
// count, so that what the program wrote is never captured back. Outcomes are posted as
// the store's notices. The shell makes one beside the store; the store, the clipboard
// and the desktop must outlive it.
//
// Main thread only; conversions and table searches run on the thread pool and a
// generation number drops a result that something newer superseded.
class ClipboardWriter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool converting READ converting NOTIFY convertingChanged)

public:
    // The clipboard is asked for changes this often (milliseconds).
    static constexpr int pollInterval = 600;
    // The largest text that is converted or searched for a table (UTF-8 bytes).
    static constexpr qint64 maximumConversionBytes = MarkdownDocument::maximumSourceBytes;

    // Follows the recording preference; does not watch the clipboard until
    // setMonitoring(true).
    ClipboardWriter(ClipboardStore &store, Pasteboard &pasteboard, Workspace &workspace, QObject *parent = nullptr);

    ClipboardStore &store() const { return m_store; }
    bool converting() const { return m_converting; }

    // The clipboard monitor.
    void setMonitoring(bool on);
    bool isMonitoring() const { return m_timer.isActive(); }
    // The clipboard change count last seen or written; what has this count is never
    // captured.
    qint64 lastCount() const { return m_lastCount; }
    void setLastCount(qint64 count) { m_lastCount = count; }
    // At shut-down: stops monitoring for good.
    void stop();

    // One capture attempt: called by the poll timer.
    void poll();
    // Told of every clip the monitor captured, after the store took it.
    std::function<void(const ClipItem &clip)> onCaptured;
    // The current clipboard as a clip (see PasteboardCapture); with
    // `respectingCaptureTypes` only the kinds the user captures.
    std::optional<ClipItem> readCurrent(bool respectingCaptureTypes);
    // Whether the last readCurrent() found a picture on the clipboard larger than any
    // picture is taken (a picture it gave no clip for).
    bool lastReadImageTooLarge() const { return m_capture.lastImageTooLarge(); }
    // Whether the clipboard's content is marked concealed or transient.
    bool containsSecret();
    // Runs `command` once the clipboard's latest change has been read: at once when it
    // has, else as soon as it is (an owner gets a few seconds in all). A newer command
    // replaces one still waiting, so a key pressed twice acts once.
    void whenSettled(std::function<void()> command);

    // Clipboard writes. Each write carries the private marker (except the cleaned link)
    // and is never captured back; the outcome is posted as a notice.
    void copy(const ClipItem &item);
    // Converts the clipboard's Markdown (or plain text) into rich text in the
    // background and writes it unless something else was copied meanwhile.
    void convertCurrent();
    void convert(const ClipItem &item);
    void convertToPlainText();
    void writeTable(const std::optional<TableExtractor::Table> &rows);
    // The table in the clipboard's text or HTML, found and laid out off the main thread
    // and written unless something else was copied meanwhile.
    void writeCurrentTable();
    // The same for a clip's text or HTML ("复制为表格" on a shelf card, in its menu and
    // in the history window): a 2 MB table takes a second or more to find and lay out.
    void writeTableOf(const ClipItem &item);
    void writeCleanedURL(const QString &text, const QString &source);
    // Replaces the clipboard with plain text carrying the private marker with `marker`
    // as its value (the word splitter's "bang"), so that it is not captured back.
    // Posts nothing when it works: the caller shows its own outcome. False, with the
    // failure posted, when the desktop did not take the write.
    bool writeMarkedText(const QString &text, const QByteArray &marker);

Q_SIGNALS:
    void convertingChanged();

private:
    void post(const QString &message, bool isError);
    // What writeCurrentTable() and writeTableOf() share once the text and HTML are read.
    void writeTableInBackground(const std::optional<QString> &text, const std::optional<QByteArray> &html);
    void writeTableContent(const std::optional<PasteboardContent> &table);
    void setConverting(bool value);
    // What every write but the cleaned link does first: a running conversion is
    // dropped.
    void cancelConversion();
    void convert(const QString &text, qint64 expectedCount);
    // The clipboard's text of a role, read only up to the conversion limit. `failure`
    // tells an absent role from one over the limit and from one that could not be read.
    std::optional<QByteArray> boundedData(Pasteboard::Type type, Pasteboard::ReadFailure *failure);
    // Posts why a role that is offered could not be used; false when it was absent.
    bool refuseUnusable(Pasteboard::ReadFailure failure);
    // Replaces the clipboard with our own content and remembers its change count; false,
    // with the failure posted, when the desktop did not take the write.
    bool writeOwn(PasteboardContent content, const QByteArray &marker);
    bool writeOrReport(const PasteboardContent &content);

    ClipboardStore &m_store;
    Pasteboard &m_pasteboard;
    PasteboardCapture m_capture;
    QTimer m_timer;
    // The command waiting for the clipboard's content, and what asks for it again.
    std::function<void()> m_waitingCommand;
    QTimer m_settleTimer;
    bool m_stopped = false;
    bool m_converting = false;
    qint64 m_lastCount = 0;
    // Raised by every new conversion and every write that supersedes one; a finished
    // conversion whose number is no longer current writes nothing.
    quint64 m_conversionGeneration = 0;
    // The same for the search of the clipboard's table, raised also by a newer search.
    // A search never cancels a conversion by itself: only the table write it may end in.
    quint64 m_tableGeneration = 0;
    // The change count the latest search expects to find when it is done. A conversion
    // that was already running writes without making the search stale.
    qint64 m_tableExpectedCount = -1;
    struct Converted {
        QString source;
        qint64 count = 0;
    };
    std::optional<Converted> m_lastConverted;
};
