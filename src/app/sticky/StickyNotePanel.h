#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// The floating window of one note: frameless, in the note's colour, with a narrow top
// strip to drag it by and a close button, and a grip in the lower right corner to
// resize it. It takes the keyboard like any window so that the note can be typed in.
// Closing it by the button or the window manager is the user deleting the note; the
// controller owns the panel and decides what a close means.
class StickyNotePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 22;
    static constexpr QSize minimumPanelSize{160, 120};

    StickyNotePanel(const QUuid &noteID, QWidget *content);

    QUuid noteID() const { return m_noteID; }
    // The note's colour, and a light palette made from it for everything on the note.
    void setBackground(const QColor &color);
    // Notes are light in a dark appearance too: their close button, scroll bar and grip
    // are drawn as on a light window of the note's colour.
    static QPalette notePalette(const QColor &background);
    QColor background() const { return m_background; }
    QToolButton *closeButton() const { return m_closeButton; }
    // A line at the foot of the note saying that its text is not saved; none when empty.
    void setWarning(const QString &text);
    QString warning() const;

    // Keeps the panel above ordinary windows or not, also while it is shown.
    void setStaysOnTop(bool on);
    bool staysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    // Asked when the panel is about to close: false keeps it open (the controller asks
    // the user first and closes it again once answered).
    void setCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }

Q_SIGNALS:
    // The user closed the panel.
    void closeRequested();
    // The panel was moved or resized.
    void frameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUuid m_noteID;
    QColor m_background;
    QWidget *m_strip;
    QToolButton *m_closeButton;
    QLabel *m_warning;
    // Where the pointer grabbed the strip, when the window manager does not move the
    // panel itself.
    std::optional<QPoint> m_dragOffset;
    std::function<bool()> m_closeCheck;
};
