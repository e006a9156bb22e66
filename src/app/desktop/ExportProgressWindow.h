#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ExportProgressView;
class QLabel;
class WorkProgress;

// The small window of an export that was not started from a preview window (the
// history window's buttons and menus, the shelf, the tray, the hot keys): titled
// "正在导出", it says "正在导出“report.pdf”…" over the export's progress row. Closing
// it cancels the export as its "取消" button does. Fixed in size, without minimise or
// maximise. Whoever runs the export deletes the window when the export ends. Other long
// work of a file (recognising a table in a picture) shows the same window with its own texts.
class ExportProgressWindow final : public QWidget {
    Q_OBJECT
public:
    ExportProgressWindow(const QString &fileName, std::shared_ptr<WorkProgress> progress, std::function<void()> cancel);

    // The same window for other long work (recognising a table): its own title and
    // message, and what its steps are called.
    struct Texts {
        QString title;
        QString message;
        std::function<QString(qint64 done, qint64 total)> detail;
    };
    ExportProgressWindow(const Texts &texts, std::shared_ptr<WorkProgress> progress, std::function<void()> cancel);

    // The window an export is asked for from, over which its progress window stands
    // (above it, and not lost behind it after a click with its "取消"): the active
    // ordinary window, or none (the shelf, the tray, a hot key). Taken when the export
    // is asked for, before its save dialog takes the focus.
    static QWidget *startingWindow();
    // Stands over `window`, as a window of its own; none: on its own.
    void standOver(QWidget *window);

    QLabel *message() const { return m_message; }
    ExportProgressView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_cancel;
    QLabel *m_message = nullptr;
    ExportProgressView *m_view = nullptr;
};
