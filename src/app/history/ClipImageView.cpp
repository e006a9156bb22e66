#include "history/ClipImageView.h"

#include "platform/ImageSafety.h"
#include "support/BackgroundWork.h"

#include <QPainter>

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
    inBackground<std::optional<QImage>>(
        this, [data] { return ImageSafety::decode(data); },
        [this, generation](const std::optional<QImage> &image) {
            if (generation != m_generation)
                return; // another clip was shown meanwhile
            if (!image || image->isNull()) {
                Q_EMIT failed();
                return;
            }
            m_image = *image;
            update();
            Q_EMIT decoded();
        });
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
