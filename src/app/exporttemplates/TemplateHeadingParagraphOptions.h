#pragma once

#include "exporttemplates/TemplateTextStyleBinding.h"

#include <QList>
#include <QWidget>

// The paragraph spacing of the title and heading styles of a Word template, one block
// per level: line spacing, first-line indent, the space before and after, and the two
// list-numbering switches. Every change goes at once into the bound styles. The
// controls are named as in TemplateHeadingStylesTable. Main thread only.
class TemplateHeadingParagraphOptions final : public QWidget {
    Q_OBJECT
public:
    TemplateHeadingParagraphOptions(TemplateTextStyleBinding title, const QList<TemplateTextStyleBinding> &headings,
                                    QWidget *parent = nullptr);
};
