/*
 * Keeps a number beside the text that shows it: typing that parses updates and reports the value
 * unclamped, and commit brings it into range when editing finishes.
 */
#include "views/NumberField.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

NumberField::NumberField(double value, double minimum, double maximum, int decimals, QWidget *parent)
    : QLineEdit(parent)
    , m_value(value)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_decimals(decimals)
{
    setText(textFor(value));
    // textEdited fires for the user's edits only, so the setText in setValue reports nothing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const double typed = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(typed))
            return;
        m_value = m_decimals == 0 ? std::round(typed) : typed;
        Q_EMIT valueEdited(m_value);
    });
    // Return, and leaving the field.
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

QString NumberField::textFor(double value) const
{
    const QLocale locale;
    const double shown = std::round(value * std::pow(10.0, m_decimals)) / std::pow(10.0, m_decimals);
    // Whole numbers drop their decimals: with two, 3.0 shows as "3" but 2.5 keeps both places.
    if (shown == std::trunc(shown) && std::abs(shown) < 1e15)
        return locale.toString(qint64(shown));
    return locale.toString(shown, 'f', m_decimals);
}

void NumberField::setValue(double value)
{
    m_value = value;
    setText(textFor(value));
}

void NumberField::commit()
{
    // With a maximum of 10, typing 50 reports 50, then 10 here; unparsable text gives way to the
    // last value.
    const double clamped = std::clamp(m_value, m_minimum, m_maximum);
    const bool changed = clamped != m_value;
    setValue(clamped);
    if (changed)
        Q_EMIT valueEdited(clamped);
}
