/*
 * Lays the styles out in a single grid, so that the columns line up across the title and all
 * headings. The constructor writes the captions into row 0 and then calls addRow for each style,
 * which reads the style once, creates the six controls and connects each to the binding's edit
 * function. A choice in a control sets one member of the bound style; the table itself keeps no
 * copy of the styles. The two static functions supply the row titles and the object names, and the
 * names are also used outside this file.
 */
#include "exporttemplates/TemplateHeadingStylesTable.h"

#include "exporttemplates/EditorFrame.h"
#include "exporttemplates/TemplateStyleControls.h"
#include "settings/Localization.h"
#include "views/HexColorWell.h"
#include "views/PreferenceNote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

// The order is the grid's column order and has to match the captions array in the constructor.
// columnCount stays last, so it equals 7. The enumerators are unscoped: a local in addRow named
// size or bold would hide the column of that name.
enum Column { label, chinese, western, size, colour, bold, alignment, columnCount };

void addRow(QGridLayout *grid, int row, const QString &title, const QString &name,
            const TemplateTextStyleBinding &style, QWidget *parent)
{
    using Controls = TemplateStyleControls;
    // Used only to fill the controls. Each callback holds its own copy of edit, since it runs long
    // after this function has returned.
    const TemplateTextStyle current = style.read();
    const auto edit = style.edit;
    // Names a control and puts it into its column. For the name "heading2" and the field "size"
    // the object name becomes "heading2.size".
    const auto place = [&](QWidget *control, const char *field, int column) {
        control->setObjectName(name + QLatin1Char('.') + QLatin1String(field));
        grid->addWidget(control, row, column, Qt::AlignLeading | Qt::AlignVCenter);
    };
    auto *caption = new QLabel(title, parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setContentsMargins(0, 2, 0, 2);
    grid->addWidget(caption, row, label);
    // The inner function captures font by reference, as the other callbacks here do with their
    // values, so edit must call it before returning.
    QComboBox *chineseFont = Controls::fontPicker(current.chineseFont, Controls::FontList::textStyle,
        [edit](const QString &font) { edit([&](TemplateTextStyle &s) { s.chineseFont = font; }); }, parent);
    chineseFont->setMinimumWidth(95);
    place(chineseFont, "chineseFont", chinese);
    QComboBox *westernFont = Controls::fontPicker(current.westernFont, Controls::FontList::textStyle,
        [edit](const QString &font) { edit([&](TemplateTextStyle &s) { s.westernFont = font; }); }, parent);
    westernFont->setMinimumWidth(115);
    place(westernFont, "westernFont", western);
    QComboBox *points = Controls::sizePicker(current.size, Controls::textSizes(),
        [edit](qint64 value) { edit([&](TemplateTextStyle &s) { s.size = value; }); }, parent);
    points->setMinimumWidth(66);
    place(points, "size", size);
    auto *well = new HexColorWell(current.colorHex, QSize(32, 22), parent);
    well->setAccessibleName(Localization::text("颜色"));
    QObject::connect(well, &HexColorWell::picked, well,
                     [edit](const QString &hex) { edit([&](TemplateTextStyle &s) { s.colorHex = hex; }); });
    place(well, "colour", colour);
    auto *strong = new QCheckBox(parent);
    strong->setAccessibleName(Localization::text("加粗"));
    // Comes before the connect, so showing the stored state doesn't call edit.
    strong->setChecked(current.bold);
    QObject::connect(strong, &QCheckBox::toggled, strong,
                     [edit](bool on) { edit([&](TemplateTextStyle &s) { s.bold = on; }); });
    place(strong, "bold", bold);
    QComboBox *aligned = Controls::alignmentPicker(current.alignment,
        [edit](TemplateAlignment value) { edit([&](TemplateTextStyle &s) { s.alignment = value; }); }, parent);
    aligned->setMinimumWidth(80);
    place(aligned, "alignment", alignment);
}

} // namespace

// Indexes 0 to 2 use the fixed names; index 3 falls through to the numbered form and shows the
// number 4. A negative index is not meant for this function, as the title has its own caption.
QString TemplateHeadingStylesTable::levelName(int index)
{
    const char *const names[] = {QT_TRANSLATE_NOOP("Vastel", "一级"), QT_TRANSLATE_NOOP("Vastel", "二级"),
                                 QT_TRANSLATE_NOOP("Vastel", "三级")};
    if (index >= 0 && index < 3)
        return Localization::text(names[index]);
    return Localization::format("标题级别 %@", index + 1);
}

// Any negative index means the title. Others are shifted by one, so index 0 gives "heading1". Both
// the table and the paragraph options build their control names from this, so a change here
// renames the controls of both.
QString TemplateHeadingStylesTable::controlName(int headingIndex)
{
    return headingIndex < 0 ? QStringLiteral("title") : QStringLiteral("heading%1").arg(headingIndex + 1);
}

TemplateHeadingStylesTable::TemplateHeadingStylesTable(TemplateTextStyleBinding title,
                                                       const QList<TemplateTextStyleBinding> &headings,
                                                       QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    // One caption per Column value, in the same order; the loop below reads columnCount entries,
    // so a new column needs a caption here too.
    const char *const captions[] = {
        QT_TRANSLATE_NOOP("Vastel", "级别"), QT_TRANSLATE_NOOP("Vastel", "中文字体"),
        QT_TRANSLATE_NOOP("Vastel", "西文字体"), QT_TRANSLATE_NOOP("Vastel", "字号"),
        QT_TRANSLATE_NOOP("Vastel", "颜色"), QT_TRANSLATE_NOOP("Vastel", "加粗"),
        QT_TRANSLATE_NOOP("Vastel", "对齐"),
    };
    for (int column = 0; column < columnCount; ++column) {
        auto *heading = new QLabel(Localization::text(captions[column]), this);
        heading->setTextFormat(Qt::PlainText);
        QFont font = heading->font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        PreferenceNote::useSecondaryColour(heading);
        grid->addWidget(heading, 0, column);
    }
    // Row 0 holds the captions. Row 1 is a divider and row 2 the title; heading i then takes a
    // divider in row 3 + 2i and its controls in row 4 + 2i, so the first heading sits in row 4.
    int row = 1;
    grid->addWidget(EditorFrame::divider(this), row++, 0, 1, columnCount);
    addRow(grid, row++, Localization::text("主标题"), controlName(-1), title, this);
    for (int i = 0; i < headings.size(); ++i) {
        grid->addWidget(EditorFrame::divider(this), row++, 0, 1, columnCount);
        addRow(grid, row++, levelName(i), controlName(i), headings[i], this);
    }
    // Column 7 lies past the last control and is empty. As the only one with a stretch, it takes
    // the spare width and keeps the columns together at the leading side.
    grid->setColumnStretch(columnCount, 1);
}
