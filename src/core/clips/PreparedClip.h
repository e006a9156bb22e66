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
    const QString &composedSource() const
    {
        return m_rare && m_rare->composedSource ? *m_rare->composedSource : m_madeFromSource;
    }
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
    // What few clips need, apart, so that the form of a plain text costs a few dozen
    // bytes besides the clip (a synced history prepares tens of thousands at once).
    struct Rare {
        // Searched when the text does not hold it.
        QString title;
        // The text and source name composed, where composing (or the source's shown
        // name) made other strings of them.
        std::optional<QString> composedText;
        std::optional<QString> composedSource;
        std::optional<QStringList> madeFromPaths;
    };
    const QString *composedText() const;
    const Rare *rare() const { return m_rare.get(); }
    Rare &rareToFill();

    // The strings it was made from, kept (so fits() compares buffers that cannot have
    // been freed) and searched where composing left them as they were.
    QString m_madeFromText;
    QString m_madeFromSource;
    std::unique_ptr<Rare> m_rare;
    qint64 m_textBytes = 0;
    ClipItem::Kind m_kind = ClipItem::Kind::text;
    bool m_hasText = false;
    bool m_searchTitle = false;

    // -1 until first asked.
    mutable std::atomic<qint8> m_captureType = -1;
    mutable std::atomic<qint8> m_markdown = -1;
};
