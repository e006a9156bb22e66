#pragma once

#include "commands/WordSplitterTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class BangSplitView;
class ClipboardStore;
class ClipboardWriter;
class Pasteboard;
class WindowPresenter;

// Opens word splitter windows, on the clipboard's text or on one clip of the history,
// and reports through the store's notice why it cannot. Every call opens a window of
// its own; the controller keeps all that are open and forgets each as it closes.
// Texts longer than 20,000 characters are cut to their first 20,000.
//
// Main thread only.
class BangSplitController final : public QObject, public WordSplitterTarget {
    Q_OBJECT
public:
    static constexpr int maximumCharacters = 20'000;
    // The value of the private clipboard marker on everything the splitter copies.
    static inline const QByteArray clipboardMarker = QByteArrayLiteral("bang");

    // All three must outlive the controller; the presenter may be null (tests).
    BangSplitController(ClipboardWriter &clipboard, Pasteboard &pasteboard, WindowPresenter *presenter,
                        QObject *parent = nullptr);
    ~BangSplitController() override;

    void showCurrent() override;
    void show(const ClipItem &item) override;

    // The header's title for a clip: its title, with "…" where its first line goes on.
    static QString shownTitle(const ClipItem &item);

    // The open windows, oldest first, and the newest of them.
    QList<BangSplitView *> windows() const;
    BangSplitView *window() const;

private:
    void present(const QString &text, const QString &title, const QString &source);
    void report(const char *message);

    ClipboardWriter &m_clipboard;
    ClipboardStore &m_store;
    Pasteboard &m_pasteboard;
    QPointer<WindowPresenter> m_presenter;
    QList<QPointer<BangSplitView>> m_windows;
};
