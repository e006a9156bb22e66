/*
 * Shows a row of bar, text and cancel button, and keeps it in step with a shared WorkProgress by
 * polling. A timer calls refresh(), which reads the two counts, sets the bar and asks the detail
 * function for the words. The button only runs the callback it was given; ending the work and
 * removing the row are left to the owner.
 */
#include "desktop/ExportProgressView.h"

#include "settings/Localization.h"
#include "support/WorkProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

ExportProgressView::ExportProgressView(std::shared_ptr<WorkProgress> progress, std::function<void()> cancel,
                                       QWidget *parent, DetailText detail)
    : QWidget(parent)
    , m_progress(std::move(progress))
    , m_detailText(detail ? std::move(detail) : DetailText(&ExportProgressView::detailText))
{
    setObjectName(QStringLiteral("exportProgress"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("exportProgressBar"));
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(120);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("exportProgressDetail"));
    // Wide enough for the largest page numbers, so that the row does not jump.
    m_detail->setMinimumWidth(fontMetrics().horizontalAdvance(m_detailText(88888, 88888)) + 4);
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_cancel->setObjectName(QStringLiteral("exportProgressCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_bar, 1);
    row->addWidget(m_detail);
    row->addWidget(m_cancel);

    m_timer.setInterval(refreshInterval);
    connect(&m_timer, &QTimer::timeout, this, &ExportProgressView::refresh);
    m_timer.start();
    // The first timeout comes a full interval later; without this call the row would start out
    // blank.
    refresh();
}

QString ExportProgressView::detailText(qint64 done, qint64 total)
{
    if (total <= 0)
        return Localization::text(QT_TRANSLATE_NOOP("Vastel", "正在处理…"));
    return Localization::substitute(Localization::text(QT_TRANSLATE_NOOP("Vastel", "第 %@ / %@ 页")),
                                    {QString::number(qMin(done, total)), QString::number(total)});
}

void ExportProgressView::refresh()
{
    const qint64 total = m_progress ? m_progress->total() : 0;
    // Never more than the total: 7 done of 5 counts as 5, and without a progress both are 0, which
    // shows as unknown.
    const qint64 done = m_progress ? qMin(m_progress->done(), total) : 0;
    if (total <= 0) {
        // A bar without a range moves on its own.
        m_bar->setRange(0, 0);
    } else {
        // QProgressBar counts in int; a document has far fewer pages.
        m_bar->setRange(0, int(qMin<qint64>(total, INT_MAX)));
        // Set after the range, since QProgressBar ignores a value outside the range it has.
        m_bar->setValue(int(qMin<qint64>(done, INT_MAX)));
    }
    const QString text = m_detailText(done, total);
    // Refreshes come ten times a second, so an unchanged text is not set again.
    if (m_detail->text() != text)
        m_detail->setText(text);
}
