#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipItem.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class AppPreferences;
class Pasteboard;
class Workspace;

// Turns the clipboard into one new clip, or decides that this change must not be kept:
// concealed or transient content, the program's own writes, recording off, an ignored
// application in front, a type the user does not capture. Never writes the clipboard and
// never tells the user anything: every refusal simply gives no clip. Main thread only.
class PasteboardCapture {
public:
    // The private type that the program's own writes carry; content offering it is
    // never captured, whatever its value.
    static const QString ownType;
    // Types by which password managers and other tools mark content as concealed,
    // transient or generated; content offering any of them is never read.
    static const QStringList secretTypes;

    // Limits of what one capture reads and keeps.
    static constexpr qint64 maximumTextBytes = 2 * 1024 * 1024;
    static constexpr qsizetype maximumFiles = 100;

    // The preferences that decide a capture, taken as they are at the moment.
    struct Settings {
        bool recording = true;
        QSet<CaptureType> captureTypes;
        QSet<QString> ignoredBundleIDs;

        static Settings from(const AppPreferences &preferences);
    };

    PasteboardCapture(Pasteboard &pasteboard, Workspace &workspace);

    // One capture attempt of the poll timer. `lastCount` is the change count last seen;
    // it advances on every change observed once its content has been read (see
    // Pasteboard::isSettled), whatever the outcome. Without a change the clipboard is not
    // read at all.
    std::optional<ClipItem> poll(qint64 &lastCount, const Settings &settings);

    // The current clipboard as a clip, or nothing. With `respectingCaptureTypes` only
    // the kinds in `captureTypes` come back (files are filtered path by path).
    std::optional<ClipItem> readCurrent(bool respectingCaptureTypes, const QSet<CaptureType> &captureTypes);

    // Whether the last readCurrent() gave no clip for a picture because it was larger
    // than the limits of ImageSafety (in bytes or pixels).
    bool lastImageTooLarge() const { return m_imageTooLarge; }

    // Whether the clipboard offers any of `secretTypes`.
    bool containsSecret();

    // The picture behind content copied from the WeChat chat program, which often
    // offers a cached picture file instead of (or beside) the picture itself.
    std::optional<QByteArray> weChatImage(const QList<QUrl> &urls, bool sourceIsWeChat);

    // Image data of any supported format decoded and re-encoded as PNG, within limits.
    static std::optional<QByteArray> normalizedPNG(const QByteArray &data);

    // The id of the application in front; empty when there is none.
    QString frontmostBundleID();

private:
    std::optional<ClipItem> imageClip();

    Pasteboard &m_pasteboard;
    Workspace &m_workspace;
    bool m_imageTooLarge = false;
};
