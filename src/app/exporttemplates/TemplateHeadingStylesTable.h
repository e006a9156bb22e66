#pragma once

#include "exporttemplates/TemplateTextStyleBinding.h"

#include <QList>
#include <QWidget>

// The title and heading styles of a Word template as a table: a row for the title and
// one per heading level, with columns for the Chinese and Western fonts, the size, the
// colour, bold and the alignment. Every change goes at once into the bound styles.
// The rows' controls are named "title.<field>" and "heading<N>.<field>". Main thread only.
class TemplateHeadingStylesTable final : public QWidget {
    Q_OBJECT
public:
    TemplateHeadingStylesTable(TemplateTextStyleBinding title, const QList<TemplateTextStyleBinding> &headings,
                               QWidget *parent = nullptr);

    // The name of heading level `index` (0 for level 1): "一级", "二级", "三级", then
    // "标题级别 N".
    static QString levelName(int index);
    // The names of the styles' controls: "title", "heading1", ...
    static QString controlName(int headingIndex);
};
