#pragma once

#include "exporttemplates/TemplateTextStyleBinding.h"

#include <QWidget>

// The panel that edits one text style of a Word template (the body text): its Chinese
// and Western fonts, size and colour, line spacing, first-line indent, the space before
// and after, bold, alignment and the two list-numbering switches. Every change goes at
// once into the bound style of the editor's working copy; the panel keeps no state.
// Its controls are named `<name>.<field>` ("body.size"). Main thread only.
class TemplateTextStyleEditor final : public QWidget {
    Q_OBJECT
public:
    // The ranges of its steppers. The space before and after reaches as far as Word
    // documents use it, so that a style imported from one shows its own values.
    static constexpr double minimumLineSpacing = 0.5, maximumLineSpacing = 3;
    static constexpr double maximumIndent = 8;
    static constexpr double maximumParagraphSpacing = 72;

    // `title` is shown as passed.
    TemplateTextStyleEditor(const QString &title, const QString &name, TemplateTextStyleBinding style,
                            QWidget *parent = nullptr);
};
