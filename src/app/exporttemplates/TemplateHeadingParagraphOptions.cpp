/*
 * Builds a form with one block per style: a caption, a row of four number boxes and a row of two
 * check boxes. The constructor makes the title's block first, then a block for each heading with a
 * divider before it. A block reads its style once to fill the controls; after that data flows only
 * outward, as a changed control passes a small function through the binding's edit that sets one
 * member. Nothing here refreshes the controls when the style changes elsewhere.
 */
#include "exporttemplates/TemplateHeadingParagraphOptions.h"

#include "exporttemplates/EditorFrame.h"
#include "exporttemplates/TemplateHeadingStylesTable.h"
#include "exporttemplates/TemplateStyleControls.h"
#include "exporttemplates/TemplateTextStyleEditor.h"
#include "settings/Localization.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *block(const QString &title, const QString &name, const TemplateTextStyleBinding &style, QWidget *parent)
{
    using Editor = TemplateTextStyleEditor;
    // A snapshot for the initial values only. The callbacks below change one member of the style
    // that edit hands them, so they never write this copy's other, possibly outdated, members
    // back.
    const TemplateTextStyle current = style.read();
    // The callbacks outlive this call, so each captures its own copy of the function rather than a
    // reference to the binding.
    const auto edit = style.edit;
    auto *widget = new QWidget(parent);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *caption = new QLabel(title, widget);
    caption->setTextFormat(Qt::PlainText);
    QFont medium = caption->font();
    medium.setWeight(QFont::Medium);
    caption->setFont(medium);
    column->addWidget(caption);

    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(16);
    // The captions are only marked for translation here and are looked up in the loop. The last
    // three fields start at 0, so a negative indent or spacing can't be entered.
    const struct {
        const char *caption;
        const char *field;
        double TemplateTextStyle::*member;
        double minimum, maximum;
    } fields[] = {
        {QT_TRANSLATE_NOOP("Vastel", "行距"), "lineSpacing", &TemplateTextStyle::lineSpacing, Editor::minimumLineSpacing,
         Editor::maximumLineSpacing},
        {QT_TRANSLATE_NOOP("Vastel", "首行缩进"), "firstLineIndent", &TemplateTextStyle::firstLineIndent, 0,
         Editor::maximumIndent},
        {QT_TRANSLATE_NOOP("Vastel", "段前"), "before", &TemplateTextStyle::beforeSpacing, 0,
         Editor::maximumParagraphSpacing},
        {QT_TRANSLATE_NOOP("Vastel", "段后"), "after", &TemplateTextStyle::afterSpacing, 0,
         Editor::maximumParagraphSpacing},
    };
    for (const auto &f : fields) {
        // The member pointer is copied because the table is gone once this function returns. The
        // inner function refers to value on the stack, so edit has to run it before returning. One
        // step takes 1.5 to 1.6.
        QDoubleSpinBox *box = TemplateStyleControls::stepper(current.*(f.member), f.minimum, f.maximum, 0.1, 1,
            [edit, member = f.member](double value) { edit([&](TemplateTextStyle &s) { s.*member = value; }); }, widget);
        box->setObjectName(name + QLatin1Char('.') + QLatin1String(f.field));
        numbers->addWidget(TemplateStyleControls::captioned(Localization::text(f.caption), box, widget));
    }
    numbers->addStretch(1);
    column->addLayout(numbers);

    auto *switches = new QHBoxLayout;
    switches->setSpacing(18);
    auto *plain = new QCheckBox(Localization::text("纯文本编号"), widget);
    plain->setObjectName(name + QStringLiteral(".plainNumbering"));
    // Set before toggled is connected, so filling the form is not taken for an edit.
    plain->setChecked(current.plainTextNumbering);
    QObject::connect(plain, &QCheckBox::toggled, plain,
                     [edit](bool on) { edit([&](TemplateTextStyle &s) { s.plainTextNumbering = on; }); });
    switches->addWidget(plain);
    auto *period = new QCheckBox(Localization::text("有序列表用顿号（1、2、3、）"), widget);
    period->setObjectName(name + QStringLiteral(".orderedPeriod"));
    period->setChecked(current.orderedListUsesPeriod);
    QObject::connect(period, &QCheckBox::toggled, period,
                     [edit](bool on) { edit([&](TemplateTextStyle &s) { s.orderedListUsesPeriod = on; }); });
    switches->addWidget(period);
    switches->addStretch(1);
    column->addLayout(switches);
    return widget;
}

} // namespace

TemplateHeadingParagraphOptions::TemplateHeadingParagraphOptions(TemplateTextStyleBinding title,
                                                                 const QList<TemplateTextStyleBinding> &headings,
                                                                 QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Index -1 gives the title's names, such as "title.before"; heading index 0 gives
    // "heading1.before" and a caption with the number 1.
    column->addWidget(block(Localization::text("主标题"), TemplateHeadingStylesTable::controlName(-1), title, this));
    for (int i = 0; i < headings.size(); ++i) {
        column->addWidget(EditorFrame::divider(this));
        column->addWidget(block(Localization::format("标题级别 %@", i + 1),
                                TemplateHeadingStylesTable::controlName(i), headings[i], this));
    }
}
