#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class WorkProgress;

// What a running export shows wherever it runs: a progress bar, the pages drawn as
// text ("第 3 / 120 页"), and a "取消" button. The bar moves on its own while the amount
// of work is not known (the document is still being laid out, or the work tells no
// pages). Follows its WorkProgress on a timer; the steps it reads are pages.
// Main thread only.
class ExportProgressView final : public QWidget {
    Q_OBJECT
public:
    // How often the bar follows the work.
    static constexpr int refreshInterval = 100;

    // What the row says of `done` of `total` steps.
    using DetailText = std::function<QString(qint64 done, qint64 total)>;

    // `cancel` runs when the button is pressed; the steps are pages unless `detail`
    // says otherwise.
    ExportProgressView(std::shared_ptr<WorkProgress> progress, std::function<void()> cancel,
                       QWidget *parent = nullptr, DetailText detail = {});

    // "第 %@ / %@ 页" once the pages are known, "正在处理…" before.
    static QString detailText(qint64 done, qint64 total);

    QProgressBar *bar() const { return m_bar; }
    QLabel *detail() const { return m_detail; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void refresh();

    std::shared_ptr<WorkProgress> m_progress;
    DetailText m_detailText;
    QProgressBar *m_bar = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer m_timer;
};
