#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipItem.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

// What is derived from a clip's content once instead of at every keystroke, request
// or redraw: its searchable fields composed as ClipSearch compares them (folded as
// they are scanned: a folded copy of every text would cost as much memory as the
// texts), and its capture type and Markdown test (worked out on first use). Made by ClipItem::prepare() and shared by the clip's copies. It keeps the
// strings it was made from, so fits() can tell cheaply (by identity, not by content)
// whether a clip still holds them. Immutable apart from the two cached answers, which
// are atomic: safe on any thread.
class PreparedClip {
public:
    static std::shared_ptr<const PreparedClip> make(const ClipItem &clip);

    // Whether this form was made from the clip's current kind, text, source and paths.
    bool fits(const ClipItem &clip) const;
    // ClipSearch::matches() for a query prepared by ClipSearch::prepared().
    bool matches(const QString &preparedQuery) const;

    // The source name composed (NFC), as the shelf's source filter compares it.
    const QString &composedSource() const { return m_composedSource; }
    // The UTF-8 length of the clip's text, counted against the history limits at every
    // trim (0 without text).
    qint64 textBytes() const { return m_textBytes; }
    // The clip's capture type and Markdown test; `clip` is the clip this fits.
    CaptureType captureType(const ClipItem &clip) const;
    bool isMarkdown(const ClipItem &clip) const;

    // A text clip's title is a piece of its first non-blank line, so whatever the title
    // contains the text contains too; only a blank text has a title of its own, and
    // the title of other clips is searched besides their text.
    static bool titleIsInText(const ClipItem &clip);

private:
    // Empty and not searched when the text holds the title.
    QString m_title;
    bool m_searchTitle = false;
    // The text itself unless it was not composed.
    std::optional<QString> m_text;
    QString m_composedSource;

    qint64 m_textBytes = 0;

    ClipItem::Kind m_kind = ClipItem::Kind::text;
    std::optional<QString> m_madeFromText;
    QString m_madeFromSource;
    std::optional<QStringList> m_madeFromPaths;

    // -1 until first asked.
    mutable std::atomic<int> m_captureType = -1;
    mutable std::atomic<int> m_markdown = -1;
};
