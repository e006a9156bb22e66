#pragma once

#include "store/AppPreferences.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QSignalBlocker>

// Controls bound to one preference of the settings store, both ways: the control shows
// the stored value, follows every later change of it (from this page or elsewhere),
// and writes the user's change at once. A page is then a list of rows that name their
// preference; the store keeps the keys, defaults and validation.
namespace PreferenceBinding {

// A check box (or any checkable button) over a Boolean preference.
template <typename Setter, typename Signal>
void bindToggle(QAbstractButton *button, AppPreferences &preferences, bool (AppPreferences::*get)() const, Setter set,
                Signal changed)
{
    button->setCheckable(true);
    button->setChecked((preferences.*get)());
    QObject::connect(button, &QAbstractButton::toggled, &preferences, [&preferences, set](bool on) {
        (preferences.*set)(on);
    });
    QObject::connect(&preferences, changed, button, [button, &preferences, get] {
        const QSignalBlocker quiet(button);
        button->setChecked((preferences.*get)());
    });
}

// A pop-up of fixed entries over a preference; a stored value that no entry holds shows
// no selection. Choosing the entry already shown stores nothing.
template <typename T, typename Setter, typename Signal>
QComboBox *picker(AppPreferences &preferences, const QList<QPair<QString, T>> &entries,
                  T (AppPreferences::*get)() const, Setter set, Signal changed, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const auto &entry : entries)
        box->addItem(entry.first);
    auto show = [box, entries, &preferences, get] {
        const QSignalBlocker quiet(box);
        int index = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].second == (preferences.*get)())
                index = i;
        }
        box->setCurrentIndex(index);
    };
    show();
    QObject::connect(box, &QComboBox::activated, &preferences, [entries, &preferences, get, set](int index) {
        if (index >= 0 && index < entries.size() && entries[index].second != (preferences.*get)())
            (preferences.*set)(entries[index].second);
    });
    QObject::connect(&preferences, changed, box, show);
    return box;
}

// A one-line text field over a text preference; every edit is stored.
template <typename Setter, typename Signal>
QLineEdit *textField(AppPreferences &preferences, QString (AppPreferences::*get)() const, Setter set, Signal changed,
                     QWidget *parent)
{
    auto *field = new QLineEdit((preferences.*get)(), parent);
    QObject::connect(field, &QLineEdit::textEdited, &preferences, [&preferences, set](const QString &text) {
        (preferences.*set)(text);
    });
    QObject::connect(&preferences, changed, field, [field, &preferences, get] {
        if (field->text() != (preferences.*get)()) {
            const QSignalBlocker quiet(field);
            field->setText((preferences.*get)());
        }
    });
    return field;
}

} // namespace PreferenceBinding
