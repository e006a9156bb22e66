#pragma once

#include <QAbstractButton>
#include <QColorDialog>
#include <QPointer>

// A colour well over a colour kept as six hexadecimal digits ("2F6FED"): it shows the
// colour, and a click opens the colour dialog at it; the colour picked there is written
// back as six upper-case digits without "#". A text that is no colour shows black until
// a colour is picked. Opacity plays no part. Main thread only.
class HexColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    HexColorWell(const QString &hex, QSize size, QWidget *parent = nullptr);

    QString hex() const { return m_hex; }
    // Shows another colour text; reports nothing.
    void setHex(const QString &hex);
    // The colour shown for `hex`.
    static QColor colour(const QString &hex);
    // Six upper-case digits of a colour, in sRGB.
    static QString hexOf(const QColor &colour);

    // The colour dialog while it is open, else null.
    QColorDialog *dialog() const { return m_dialog; }

    QSize sizeHint() const override { return m_size; }

Q_SIGNALS:
    // The person picked a colour; `hex` is already shown.
    void picked(const QString &hex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QString m_hex;
    QSize m_size;
    QPointer<QColorDialog> m_dialog;
};
