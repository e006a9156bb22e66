#pragma once

#include "platform/ImageSafety.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

// A picture clip in the detail pane, scaled to fill the pane's area within a margin,
// its aspect kept. The picture is decoded off the main thread
// within the image safety limits; a newer picture replaces one still being decoded,
// whose result is dropped. A picture that cannot be shown (too large, damaged) leaves
// its notice in the middle of the pane. Main thread only.
class ClipImageView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 28;

    explicit ClipImageView(QWidget *parent = nullptr);

    // Starts decoding `data`; decoded() or failed() follows.
    void setImageData(const QByteArray &data);
    void clear();
    const QImage &image() const { return m_image; }
    // Why the last picture could not be shown; none while it decodes or once it has.
    ImageSafety::Refusal refusal() const { return m_refusal; }
    QString notice() const;

Q_SIGNALS:
    void decoded();
    void failed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    ImageSafety::Refusal m_refusal = ImageSafety::Refusal::none;
    quint64 m_generation = 0;
};
