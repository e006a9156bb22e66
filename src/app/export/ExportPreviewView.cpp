#include "export/ExportPreviewView.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "desktop/ExportProgressView.h"
#include "preview/MarkdownPreview.h"
#include "settings/Localization.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExportPreviewView::ExportPreviewView(const QString &html, std::function<void()> exportClip, QWidget *parent)
    : QWidget(parent)
    , m_html(html)
    , m_export(std::move(exportClip))
{
    auto *header = new QWidget(this);
    auto *row = m_header = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    auto *icon = new QLabel(header);
    const int iconSize = fontMetrics().height();
    // A picture keeps the colour it was drawn in: drawn again in the text colour after a
    // switch between light and dark.
    SystemColor::follow(icon, [icon, iconSize] {
        icon->setPixmap(SymbolIcon::tinted(QStringLiteral("doc.text.magnifyingglass"), iconSize,
                                           icon->palette().color(QPalette::WindowText), icon->devicePixelRatioF()));
    });
    auto *title = new QLabel(Localization::text(QT_TRANSLATE_NOOP("Vastel", "文件预览")), header);
    QFont headline = title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    title->setFont(headline);
    m_button = new QPushButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "导出…")), header);
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_export)
            m_export();
    });
    row->addWidget(icon);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(m_button);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    m_preview = new MarkdownPreview(this);
    // The page as it will be exported, in a dark desktop too: its text is dark.
    m_preview->setPaper(Qt::white);
    m_preview->setHtml(html);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(divider);
    layout->addWidget(m_preview, 1);
}

void ExportPreviewView::showProgress(std::shared_ptr<WorkProgress> progress, std::function<void()> cancel)
{
    hideProgress();
    m_progress = new ExportProgressView(std::move(progress), std::move(cancel), m_button->parentWidget());
    // As wide as it needs, beside the title's stretch.
    m_progress->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Before the button, which waits until the export has ended.
    m_header->insertWidget(m_header->indexOf(m_button), m_progress);
    m_button->setEnabled(false);
}

void ExportPreviewView::hideProgress()
{
    if (m_progress) {
        // Its own button may be what ended the export: it goes once the click is over.
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_button->setEnabled(true);
}
