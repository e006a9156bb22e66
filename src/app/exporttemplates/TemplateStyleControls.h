#pragma once

#include "styles/TemplateAlignment.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QWidget;

// The controls the Word template editor and its style panels share: pop-ups of fonts,
// sizes and alignments, steppers and colour fields. Each shows a value and reports the
// user's change through its callback; none writes anything itself. Main thread only.
class TemplateStyleControls {
public:
    // The fonts of a text style, and those of the editor's own pickers (table and page
    // number), which can also follow the body text (the empty name).
    enum class FontList { textStyle, orFollowBody };
    // (shown, stored) pairs of a font pop-up for `current`: a name outside the list comes
    // first, shown as it is, so that a font read from a Word file stays selectable.
    static QList<QPair<QString, QString>> fontEntries(const QString &current, FontList list);
    // The sizes of a size pop-up: `sizes` and `current`, once each, ascending.
    static QList<qint64> sizeEntries(qint64 current, const QList<qint64> &sizes);
    // The sizes a text style offers: 9 to 32 points.
    static const QList<qint64> &textSizes();

    static QComboBox *fontPicker(const QString &current, FontList list, std::function<void(const QString &)> chosen,
                                 QWidget *parent);
    static QComboBox *sizePicker(qint64 current, const QList<qint64> &sizes, std::function<void(qint64)> chosen,
                                 QWidget *parent);
    static QComboBox *alignmentPicker(TemplateAlignment current, std::function<void(TemplateAlignment)> chosen,
                                      QWidget *parent);
    // A stepper over `minimum`...`maximum` by `step`, its value shown with `decimals`
    // digits and no unit. A stored value outside the range is shown at the nearest end
    // and reported only once the user changes it.
    static QDoubleSpinBox *stepper(double current, double minimum, double maximum, double step, int decimals,
                                   std::function<void(double)> changed, QWidget *parent);
    // A field for a colour as six hexadecimal digits ("RRGGBB", a "#" allowed), with a
    // swatch of the colour. Only a valid colour is reported, upper-cased without "#";
    // other text is shown in red with what is expected and reported nothing.
    static QLineEdit *colourField(const QString &current, std::function<void(const QString &)> changed,
                                  QWidget *parent);
    // Whether `field` is a colour field, and whether it holds a valid colour now.
    static bool isColourField(const QLineEdit *field);
    static bool holdsValidColour(const QLineEdit *field);
    // `control` under its caption (the caption font, secondary colour), 4 apart.
    static QWidget *captioned(const QString &caption, QWidget *control, QWidget *parent);
};
