#pragma once

#include <QListView>
#include <QSet>
#include <QStringList>

#include <functional>

class QStringListModel;

// The files of a files clip (or of a picture that cannot be shown) in the detail pane:
// one row per path in stored order, with the file's name and a button that shows the
// file in the file manager. Whether each file still exists is checked off the main
// thread (a path may sit on a slow mount); the button of a missing file is disabled,
// and it is checked again when clicked. From the keyboard the list is one Tab stop: the
// arrows move between the rows, whose button shows the keyboard, and Space or Enter
// presses it. Main thread only.
class ClipFilesView final : public QListView {
    Q_OBJECT
public:
    explicit ClipFilesView(QWidget *parent = nullptr);

    // Asked to show one existing file in the file manager.
    std::function<void(const QString &path)> onReveal;

    void setPaths(const QStringList &paths);
    QStringList paths() const;
    bool exists(const QString &path) const { return m_existing.contains(path); }
    // The button of the row at `row`, in viewport coordinates.
    QRect buttonRect(int row) const;

    static QString buttonTitle();

Q_SIGNALS:
    // The existence check of the current paths has finished.
    void checked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Shows the row's file in the file manager, if it still exists.
    void reveal(int row);

    QStringListModel *m_model;
    QSet<QString> m_existing;
    quint64 m_generation = 0;
};
