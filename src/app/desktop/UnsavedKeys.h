#pragma once

#include "desktop/UnsavedEdits.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLineEdit;
class QMessageBox;
class QWidget;

// The key fields of a settings page that "保存" stores in the keyring: what they hold
// typed and not saved. Leaving the page, closing its window and the user's quit ask
// "保存所做的更改？" about it (asking the keyring answers later, so the question waits for
// that answer); an end nobody is asked about keeps nothing, since a key may go into no
// file of ours, and the log says so. Lives as a child of its page, where the settings
// window finds it. Main thread only.
class UnsavedKeys final : public QObject {
    Q_OBJECT
public:
    // Stores the fields as typed, then calls `done` with whether they were stored.
    using Save = std::function<void(std::function<void(bool)> done)>;

    UnsavedKeys(QWidget *page, QList<QLineEdit *> fields, QString title, Save store);

    // What the keyring holds, as the fields show it (after a read or a save): the
    // fields hold changes while one of them differs from it, leading and trailing spaces
    // aside, since a save trims them.
    void setStored(const QStringList &values);
    bool hasChanges() const;
    // The fields back to what the keyring holds.
    void discard();
    void save(std::function<void(bool)> done);

    // The page's keys, when it has any with changes; null otherwise.
    static UnsavedKeys *changedOn(const QWidget *page);
    // What leaving `page` does (`leave`: a switch of page, a close): at once without
    // changed keys or once the program is ending; otherwise after the question over
    // `owner`, "保存" once the keyring has stored them, "不保存" with the fields given back,
    // "取消" not at all. False when it did not leave at once.
    static bool leaveOrAsk(const QWidget *page, QWidget *owner, const std::function<void()> &leave);

private:
    QList<QLineEdit *> m_fields;
    QString m_title;
    Save m_save;
    QStringList m_stored;
    bool m_known = false;
    UnsavedEdits::Registration m_unsaved;
    QPointer<QMessageBox> m_question;
};
