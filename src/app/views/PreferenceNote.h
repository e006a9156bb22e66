#pragma once

#include <QLabel>

// A help line under a settings control: smaller, in the secondary text colour, wrapped
// over as many lines as it needs and never cut.
class PreferenceNote final : public QLabel {
    Q_OBJECT
public:
    // The callout size of secondary texts, in pixels.
    static constexpr int calloutPixelSize = 12;

    // `text` is shown as passed (the caller localises it).
    explicit PreferenceNote(const QString &text, QWidget *parent = nullptr);

    // Draws `label`'s text in the secondary colour of the appearance, also after a switch
    // between light and dark.
    static void useSecondaryColour(QLabel *label);
};
