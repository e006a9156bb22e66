/*
 * Builds, entirely in the constructor, a panel whose controls edit one text style through a pair
 * of functions. The style is read once to fill the controls; from then on data flows one way, from
 * a control's callback into edit() with a small function that sets a single field. The panel
 * therefore doesn't notice changes made to the style elsewhere while it is open, but it doesn't
 * overwrite them either, because no callback writes the whole style back.
 */
#include "exporttemplates/TemplateTextStyleEditor.h"

#include "exporttemplates/TemplateStyleControls.h"
#include "settings/Localization.h"
#include "views/TintedPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TemplateTextStyleEditor::TemplateTextStyleEditor(const QString &title, const QString &name,
                                                 TemplateTextStyleBinding style, QWidget *parent)
    : QWidget(parent)
{
    using Controls = TemplateStyleControls;
    const TemplateTextStyle current = style.read();
    // Copied out of the parameter, which is gone when the constructor returns; each callback then
    // keeps its own copy.
    const auto edit = style.edit;
    // Returns the control so that naming can sit inside the captioned() calls: the name "body" and
    // the field "size" give "body.size". It holds name by reference, so no callback that outlives
    // the constructor may capture it.
    const auto named = [&name](QWidget *control, const char *field) {
        control->setObjectName(name + QLatin1Char('.') + QLatin1String(field));
        return control;
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new TintedPanel(TintedPanel::Fill::tint, 10, 0.05, this);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto *caption = new QLabel(title, panel);
    // Without this the label would guess the format, and a title containing tags could be rendered
    // as rich text.
    caption->setTextFormat(Qt::PlainText);
    QFont semibold = caption->font();
    semibold.setWeight(QFont::DemiBold);
    caption->setFont(semibold);
    column->addWidget(caption);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    // The inner function holds font by reference, as the callbacks below hold their own values, so
    // edit() has to run it before returning and must not keep it for later.
    QComboBox *chinese = Controls::fontPicker(current.chineseFont, Controls::FontList::textStyle,
                                              [edit](const QString &font) { edit([&](TemplateTextStyle &s) { s.chineseFont = font; }); },
                                              panel);
    chinese->setMinimumWidth(90);
    QComboBox *western = Controls::fontPicker(current.westernFont, Controls::FontList::textStyle,
                                              [edit](const QString &font) { edit([&](TemplateTextStyle &s) { s.westernFont = font; }); },
                                              panel);
    western->setMinimumWidth(90);
    QComboBox *size = Controls::sizePicker(current.size, Controls::textSizes(),
                                           [edit](qint64 points) { edit([&](TemplateTextStyle &s) { s.size = points; }); },
                                           panel);
    QLineEdit *colour = Controls::colourField(current.colorHex,
                                              [edit](const QString &hex) { edit([&](TemplateTextStyle &s) { s.colorHex = hex; }); },
                                              panel);
    grid->addWidget(Controls::captioned(Localization::text("中文字体"), named(chinese, "chineseFont"), panel), 0, 0);
    grid->addWidget(Controls::captioned(Localization::text("西文字体"), named(western, "westernFont"), panel), 0, 1);
    grid->addWidget(Controls::captioned(Localization::text("字号"), named(size, "size"), panel), 0, 2);
    grid->addWidget(Controls::captioned(Localization::text("颜色"), named(colour, "colour"), panel), 0, 3);

    // One row per stepper: the member pointer serves both to read the initial value and to write
    // the changed one. The captions are just marked for translation here; Localization::text()
    // looks them up in the loop.
    const struct {
        const char *caption;
        const char *field;
        double TemplateTextStyle::*member;
        double minimum, maximum, step;
    } steppers[] = {
        {QT_TRANSLATE_NOOP("Vastel", "行距"), "lineSpacing", &TemplateTextStyle::lineSpacing, minimumLineSpacing,
         maximumLineSpacing, 0.1},
        {QT_TRANSLATE_NOOP("Vastel", "首行缩进"), "firstLineIndent", &TemplateTextStyle::firstLineIndent, 0,
         maximumIndent, 0.5},
        {QT_TRANSLATE_NOOP("Vastel", "段前"), "before", &TemplateTextStyle::beforeSpacing, 0, maximumParagraphSpacing,
         0.5},
        {QT_TRANSLATE_NOOP("Vastel", "段后"), "after", &TemplateTextStyle::afterSpacing, 0, maximumParagraphSpacing,
         0.5},
    };
    int column2 = 0;
    for (const auto &s : steppers) {
        // The member pointer is captured by value because s refers to a row of a local array that
        // doesn't outlive the constructor. One decimal is enough for the steps of 0.1 and 0.5.
        QDoubleSpinBox *box = Controls::stepper(current.*(s.member), s.minimum, s.maximum, s.step, 1,
                                                [edit, member = s.member](double value) {
                                                    edit([&](TemplateTextStyle &t) { t.*member = value; });
                                                },
                                                panel);
        // Row 1 sits under the fonts, size and colour of row 0; column2 runs from 0 to 3, so both
        // rows share the same four columns.
        grid->addWidget(Controls::captioned(Localization::text(s.caption), named(box, s.field), panel), 1, column2++);
    }
    column->addLayout(grid);

    auto *emphasis = new QHBoxLayout;
    emphasis->setSpacing(18);
    auto *bold = new QCheckBox(Localization::text("加粗"), panel);
    // Set before toggled is connected, so that filling the box doesn't write to the style; the two
    // numbering boxes below keep the same order.
    bold->setChecked(current.bold);
    connect(bold, &QCheckBox::toggled, bold, [edit](bool on) { edit([&](TemplateTextStyle &s) { s.bold = on; }); });
    emphasis->addWidget(named(bold, "bold"));
    QComboBox *alignment = Controls::alignmentPicker(current.alignment, [edit](TemplateAlignment value) {
        edit([&](TemplateTextStyle &s) { s.alignment = value; });
    }, panel);
    emphasis->addWidget(Controls::captioned(Localization::text("对齐"), named(alignment, "alignment"), panel));
    emphasis->addStretch(1);
    column->addLayout(emphasis);

    auto *numbering = new QHBoxLayout;
    numbering->setSpacing(18);
    auto *plain = new QCheckBox(Localization::text("纯文本编号"), panel);
    plain->setChecked(current.plainTextNumbering);
    connect(plain, &QCheckBox::toggled, plain,
            [edit](bool on) { edit([&](TemplateTextStyle &s) { s.plainTextNumbering = on; }); });
    numbering->addWidget(named(plain, "plainNumbering"));
    auto *period = new QCheckBox(Localization::text("有序列表用顿号（1、2、3、）"), panel);
    period->setChecked(current.orderedListUsesPeriod);
    connect(period, &QCheckBox::toggled, period,
            [edit](bool on) { edit([&](TemplateTextStyle &s) { s.orderedListUsesPeriod = on; }); });
    numbering->addWidget(named(period, "orderedPeriod"));
    numbering->addStretch(1);
    column->addLayout(numbering);
}
