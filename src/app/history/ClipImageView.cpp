#include "history/ClipImageView.h"

#include "platform/ImageSafety.h"

#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

ClipImageView::ClipImageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("clipImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ClipImageView::clear()
{
    ++m_generation;
    m_image = QImage();
    update();
}

void ClipImageView::setImageData(const QByteArray &data)
{
    clear();
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<std::optional<QImage>>(this);
    QPointer<ClipImageView> self(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [self, watcher, generation] {
        watcher->deleteLater();
        if (!self || generation != self->m_generation)
            return; // another clip was shown meanwhile
        const std::optional<QImage> image = watcher->result();
        if (!image || image->isNull()) {
            Q_EMIT self->failed();
            return;
        }
        self->m_image = *image;
        self->update();
        Q_EMIT self->decoded();
    });
    watcher->setFuture(QtConcurrent::run([data] { return ImageSafety::decode(data); }));
}

void ClipImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QSize size = m_image.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
