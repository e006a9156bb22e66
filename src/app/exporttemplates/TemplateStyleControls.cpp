/*
 * Creates the controls with which template styles are edited, each filled from a current value and
 * reporting a person's choice through a callback. The font and size pickers get their items from
 * fontEntries and sizeEntries, which make room for a stored value outside the usual list, and
 * refill themselves after each choice. The controls write to no style themselves; what happens
 * with a value is up to the callback. The colour field differs in that its text can be invalid
 * while someone types, so it reports only text that parses and marks the rest.
 */
#include "exporttemplates/TemplateStyleControls.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "styles/ColorHex.h"
#include "views/SettingsPageParts.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct FontChoice {
    const char *title;
    const char *value;
};

// The stored names are those Word documents carry; the titles are what a person
// calls them.
const FontChoice textStyleFonts[] = {
    {QT_TRANSLATE_NOOP("Vastel", "苹方"), "PingFang SC"}, {QT_TRANSLATE_NOOP("Vastel", "黑体"), "Heiti SC"},
    {QT_TRANSLATE_NOOP("Vastel", "楷体"), "Kaiti SC"},    {QT_TRANSLATE_NOOP("Vastel", "仿宋"), "Songti SC"},
    {QT_TRANSLATE_NOOP("Vastel", "宋体"), "SimSun"},      {"Arial", "Arial"},
    {"Times New Roman", "Times New Roman"},
};

const char *const followBody = QT_TRANSLATE_NOOP("Vastel", "跟随正文");
const char *const colourHint = QT_TRANSLATE_NOOP("Vastel", "请输入六位十六进制颜色，如 1F6FEB");
// Names the dynamic property that colourField sets and isColourField reads, so that such fields
// can be told from other line edits without a subclass.
const char *const colourFieldProperty = "hexColourField";

QComboBox *popUp(const QString &label, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(label);
    return box;
}

// The hex value comes without the leading "#", which is added here for QColor.
QIcon swatch(const QString &hex, const QPalette &palette)
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(SystemColor::secondary(palette));
    painter.setBrush(QColor(QLatin1Char('#') + hex));
    // The one-pixel outline is centred on the rectangle's edge. Starting at 0.5 and ending at 13.5
    // makes it cover whole pixels and stay inside the 14-pixel picture.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    return QIcon(picture);
}

} // namespace

// Returns pairs of shown title and stored name. With "Georgia" as the current font, which is not
// in the table, an eighth entry with that name as both title and value comes first, so opening the
// picker doesn't lose the stored font.
QList<QPair<QString, QString>> TemplateStyleControls::fontEntries(const QString &current, FontList list)
{
    QList<QPair<QString, QString>> entries;
    for (const FontChoice &font : textStyleFonts)
        entries.append({Localization::text(font.title), QString::fromUtf8(font.value)});
    // Goes in second place, with an empty name as its value. It has to be inserted before the
    // search below, which then finds an empty current name as a listed entry.
    if (list == FontList::orFollowBody)
        entries.insert(1, {Localization::text(followBody), QString()});
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&current](const auto &entry) { return entry.second == current; });
    // An empty name outside "follow the body" is no font: nothing is chosen.
    if (!listed && !current.isEmpty())
        entries.prepend({current, current});
    return entries;
}

// Adds the current size if it is missing and sorts: with textSizes() and a current size of 13, the
// result runs 9, 10, 11, 12, 13, 14 and so on. The caller's list is not changed.
QList<qint64> TemplateStyleControls::sizeEntries(qint64 current, const QList<qint64> &sizes)
{
    QList<qint64> entries = sizes;
    if (!entries.contains(current))
        entries.append(current);
    std::sort(entries.begin(), entries.end());
    return entries;
}

const QList<qint64> &TemplateStyleControls::textSizes()
{
    static const QList<qint64> sizes = {9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32};
    return sizes;
}

QComboBox *TemplateStyleControls::fontPicker(const QString &current, FontList list,
                                             std::function<void(const QString &)> chosen, QWidget *parent)
{
    QComboBox *box = popUp(Localization::text("字体"), parent);
    // Rebuilds the items around a value. Clearing and adding items moves the current index, so
    // signals are blocked to keep listeners from taking a refill for a change.
    auto fill = [box, list](const QString &value) {
        const QSignalBlocker quiet(box);
        box->clear();
        for (const auto &entry : fontEntries(value, list))
            box->addItem(entry.first, entry.second);
        // Index -1 shows no selection; it is used for an empty name where there is no entry to
        // follow the body.
        box->setCurrentIndex(value.isEmpty() && list == FontList::textStyle ? -1 : box->findData(value));
    };
    fill(current);
    // activated is emitted for a person's choice, not for setCurrentIndex, so filling the box
    // never calls chosen.
    QObject::connect(box, &QComboBox::activated, box, [box, fill, chosen = std::move(chosen)](int index) {
        // Copied out first, because fill clears the items. The box is still used after chosen
        // returns, so the callback must not delete it directly.
        const QString value = box->itemData(index).toString();
        chosen(value);
        // A name from outside the list goes once another is chosen.
        fill(value);
    });
    return box;
}

QComboBox *TemplateStyleControls::sizePicker(qint64 current, const QList<qint64> &sizes,
                                             std::function<void(qint64)> chosen, QWidget *parent)
{
    QComboBox *box = popUp(Localization::text("字号"), parent);
    auto fill = [box, sizes](qint64 value) {
        const QSignalBlocker quiet(box);
        box->clear();
        for (qint64 size : sizeEntries(value, sizes))
            box->addItem(Localization::format("%@ pt", size), size);
        box->setCurrentIndex(box->findData(value));
    };
    fill(current);
    // Works as in fontPicker: the value is read before the refill, and an unlisted size such as 13
    // disappears once a listed one is chosen.
    QObject::connect(box, &QComboBox::activated, box, [box, fill, chosen = std::move(chosen)](int index) {
        const qint64 value = box->itemData(index).toLongLong();
        chosen(value);
        fill(value);
    });
    return box;
}

QComboBox *TemplateStyleControls::alignmentPicker(TemplateAlignment current,
                                                  std::function<void(TemplateAlignment)> chosen, QWidget *parent)
{
    QComboBox *box = popUp(Localization::text("对齐"), parent);
    const std::pair<const char *, TemplateAlignment> entries[] = {
        {QT_TRANSLATE_NOOP("Vastel", "左对齐"), TemplateAlignment::left},
        {QT_TRANSLATE_NOOP("Vastel", "居中"), TemplateAlignment::center},
        {QT_TRANSLATE_NOOP("Vastel", "右对齐"), TemplateAlignment::right},
        {QT_TRANSLATE_NOOP("Vastel", "两端对齐"), TemplateAlignment::justified},
    };
    for (const auto &[title, alignment] : entries)
        box->addItem(Localization::text(title), int(alignment));
    // The enum is stored in the items as an int, so it is looked up as one here and cast back in
    // the callback. The list is fixed, so no refill is needed.
    box->setCurrentIndex(box->findData(int(current)));
    QObject::connect(box, &QComboBox::activated, box, [box, chosen = std::move(chosen)](int index) {
        chosen(TemplateAlignment(box->itemData(index).toInt()));
    });
    return box;
}

QDoubleSpinBox *TemplateStyleControls::stepper(double current, double minimum, double maximum, double step,
                                               int decimals, std::function<void(double)> changed, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    // Decimals and range come before the value, because the box rounds and clamps what it is given
    // to the settings in force at that moment.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    {
        // The initial value isn't reported, even when it is rounded or clamped; changed is
        // connected afterwards and then runs on every change of the value, typed or stepped.
        const QSignalBlocker quiet(box);
        box->setValue(current);
    }
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, std::move(changed));
    return box;
}

QLineEdit *TemplateStyleControls::colourField(const QString &current, std::function<void(const QString &)> changed,
                                              QWidget *parent)
{
    auto *field = new QLineEdit(current, parent);
    field->setPlaceholderText(QStringLiteral("RRGGBB"));
    field->setProperty(colourFieldProperty, true);
    field->setMaxLength(16);
    field->setFixedWidth(100);
    auto *sample = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The action's data holds the last valid colour. The swatch is redrawn from it when the
    // appearance changes, even while the text is invalid.
    sample->setData(current);
    // The swatch's outline is in the field's secondary colour, light or dark.
    SystemColor::follow(field, [field, sample] { sample->setIcon(swatch(sample->data().toString(), field->palette())); });
    // Takes the parsed colour, or nothing for invalid text. Invalid text turns red and gets a hint
    // as its tool tip, while the swatch keeps the last valid colour; valid text undoes both and
    // updates the swatch.
    auto show = [field, sample](const std::optional<QString> &colour) {
        if (colour)
            SystemColor::tint(field, QPalette::Text, [](const QPalette &palette) { return palette.color(QPalette::Text); });
        else
            SystemColor::tint(field, QPalette::Text, SystemColor::red);
        field->setToolTip(colour ? QString() : Localization::text(colourHint));
        if (colour) {
            sample->setData(*colour);
            sample->setIcon(swatch(*colour, field->palette()));
        }
    };
    // textEdited is emitted for typing but not for setText, so the rewriting below doesn't call
    // changed again. While the text is invalid, changed isn't called and the receiver keeps the
    // last valid colour.
    QObject::connect(field, &QLineEdit::textEdited, field, [show, changed = std::move(changed)](const QString &text) {
        const std::optional<QString> colour = ColorHex::parseTyped(text);
        show(colour);
        if (colour)
            changed(*colour);
    });
    // Once the person is done typing, a valid colour is shown as it is stored.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] {
        // Rewrites only when the stored form differs from the text; invalid text is left as it is
        // for the person to correct.
        if (const std::optional<QString> colour = ColorHex::parseTyped(field->text()); colour && *colour != field->text())
            field->setText(*colour);
    });
    return field;
}

// A line edit without the property yields an invalid variant, which reads as false. The field must
// not be null.
bool TemplateStyleControls::isColourField(const QLineEdit *field)
{
    return field->property(colourFieldProperty).toBool();
}

// Parses the current text with the same function as the typing handler, so both agree on what is
// valid.
bool TemplateStyleControls::holdsValidColour(const QLineEdit *field)
{
    return ColorHex::parseTyped(field->text()).has_value();
}

QWidget *TemplateStyleControls::captioned(const QString &caption, QWidget *control, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(SettingsPageParts::caption(caption, cell));
    // The control was created under another parent; from here on the cell owns it and deletes it.
    // Changing the parent hides a widget that is already visible, so this is for controls not yet
    // shown.
    control->setParent(cell);
    layout->addWidget(control, 0, Qt::AlignLeading);
    return cell;
}
