/*
 * Shows a colour as a clickable swatch and lets the user change it in a colour dialog. The value
 * is kept as hex text and turned into a QColor when painted or handed to the dialog. A choice
 * comes back through setHex() and is then announced by picked(); calling setHex() directly emits
 * nothing.
 */
#include "views/HexColorWell.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "styles/ColorHex.h"

#include <QColorDialog>
#include <QPainter>

HexColorWell::HexColorWell(const QString &hex, QSize size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setHex(hex);
    connect(this, &QAbstractButton::clicked, this, &HexColorWell::openDialog);
}

void HexColorWell::setHex(const QString &hex)
{
    // Stored as given; colour() normalizes it at each use.
    m_hex = hex;
    setToolTip(hex);
    update();
}

QColor HexColorWell::colour(const QString &hex)
{
    return QColor(QLatin1Char('#') + ColorHex::normalize(hex, QStringLiteral("000000")));
}

QString HexColorWell::hexOf(const QColor &colour)
{
    // The colour may be in another model such as HSV, so it is converted first. Alpha is dropped:
    // red 255, green 128, blue 0 gives "FF8000".
    const QColor rgb = colour.toRgb();
    return QString::asprintf("%02X%02X%02X", rgb.red(), rgb.green(), rgb.blue());
}

void HexColorWell::openDialog()
{
    // A click while the dialog is open brings it forward instead of opening a second one.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto *dialog = new QColorDialog(colour(m_hex), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("colourDialog"));
    dialog->setWindowTitle(Localization::text("颜色"));
    dialog->setWindowModality(Qt::WindowModal);
    // colorSelected comes when the dialog is accepted, so cancelling leaves the value unchanged.
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor &chosen) {
        if (!chosen.isValid())
            return;
        setHex(hexOf(chosen));
        Q_EMIT picked(m_hex);
    });
    m_dialog = dialog;
    dialog->open();
}

void HexColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // With the keyboard, a ring in the focus colour for the outline.
    if (hasFocus())
        painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
    else
        painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.25), 1));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(outer, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(m_hex));
    // The inset leaves a rim of the button colour between swatch and outline.
    painter.drawRoundedRect(outer.adjusted(3, 3, -3, -3), 3, 3);
}
