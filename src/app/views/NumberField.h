#pragma once

#include <QLineEdit>

// A text field for a number in the interface's number format (group separators shown
// and accepted), with a range. Typing keeps any number that parses, so a person can pass
// through values outside the range on the way; the number is brought into the range
// when Return is pressed, when the field is left, and when the form is saved (commit()).
// Text that does not parse leaves the last number in place. Main thread only.
class NumberField final : public QLineEdit {
    Q_OBJECT
public:
    // `decimals` is 0 for whole numbers, else the fraction digits shown at most.
    NumberField(double value, double minimum, double maximum, int decimals, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shows `value` as it is, without bringing it into the range.
    void setValue(double value);
    // Brings the number into the range and shows it; reports a change.
    void commit();
    // The text the field shows for `value`.
    QString textFor(double value) const;

Q_SIGNALS:
    // The number changed by typing or by commit().
    void valueEdited(double value);

private:
    double m_value;
    double m_minimum;
    double m_maximum;
    int m_decimals;
};
