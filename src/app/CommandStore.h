#pragma once

#include "ClipItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the command router needs of the clip store: the history, the current clipboard
// read as a clip, the clipboard writes, and the notice through which every outcome
// reaches the user as a toast.
class CommandStore {
public:
    virtual ~CommandStore() = default;

    // The history, newest first.
    virtual QList<ClipItem> items() const = 0;
    // The clip selected in the history window.
    virtual std::optional<ClipItem> selected() const = 0;
    // The clipboard's content as a clip; nothing for concealed content or when there
    // is nothing usable.
    virtual std::optional<ClipItem> readCurrent(bool respectingCaptureTypes) = 0;
    // Whether the clipboard's content is marked concealed or transient.
    virtual bool containsSecret() = 0;
    // Puts a clip at the top of the history (a clip with the same content moves up).
    virtual void add(const ClipItem &item) = 0;
    virtual void copy(const ClipItem &item) = 0;
    virtual void convertCurrent() = 0;
    virtual void convertToPlainText() = 0;
    virtual void writeTable(const std::optional<QList<QStringList>> &rows) = 0;
    virtual void writeCleanedURL(const QString &text, const QString &source) = 0;
    // `message` is already in the interface language.
    virtual void postNotice(const QString &message, bool isError) = 0;
};
