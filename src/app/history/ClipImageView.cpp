/*
 * Shows one picture, or the reason it cannot be shown. setImageData() empties the view and decodes
 * in the background; the result fills either m_image or m_refusal, and paintEvent() chooses by
 * these two what to draw. With neither set, as while decoding, the pane stays blank. m_generation
 * ties a result to the request that started it.
 */
#include "history/ClipImageView.h"

#include "appearance/SystemColor.h"
#include "platform/ImageSafety.h"
#include "shelfcards/PictureNotice.h"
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
    // Also disowns a decode still running, so its result cannot fill the view after it was
    // cleared.
    ++m_generation;
    m_image = QImage();
    m_refusal = ImageSafety::Refusal::none;
    update();
}

void ClipImageView::setImageData(const QByteArray &data)
{
    // Must come before m_generation is read: clear() raises it, and a number taken earlier would
    // make this decode's own result look outdated.
    clear();
    const quint64 generation = m_generation;
    struct Decoded {
        std::optional<QImage> image;
        ImageSafety::Refusal refusal = ImageSafety::Refusal::none;
    };
    inBackground<Decoded>(
        this,
        [data] {
            Decoded decoded;
            decoded.image = ImageSafety::decode(data, &decoded.refusal);
            return decoded;
        },
        [this, generation](const Decoded &result) {
            if (generation != m_generation)
                return; // another clip was shown meanwhile
            if (!result.image || result.image->isNull()) {
                // A failure without a stated reason becomes unreadable, since paintEvent() takes
                // none to mean there is nothing to tell and would leave the pane blank.
                m_refusal = result.refusal == ImageSafety::Refusal::none ? ImageSafety::Refusal::unreadable
                                                                         : result.refusal;
                update();
                Q_EMIT failed();
                return;
            }
            m_image = *result.image;
            update();
            Q_EMIT decoded();
        });
}

QString ClipImageView::notice() const
{
    return PictureNotice::text(m_refusal);
}

void ClipImageView::paintEvent(QPaintEvent *)
{
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    if (m_image.isNull()) {
        if (m_refusal == ImageSafety::Refusal::none)
            return;
        QPainter painter(this);
        painter.setPen(SystemColor::secondary(palette()));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, notice());
        return;
    }
    // Small pictures are enlarged too: 100 x 50 in an area of 400 x 400 becomes 400 x 200.
    QSize size = m_image.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
