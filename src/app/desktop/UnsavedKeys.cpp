/*
 * Compares the text in a page's key fields with the values last handed to setStored(), and from
 * that decides whether there is anything to ask about. The constructor registers the object with
 * UnsavedEdits through callbacks, while leaveOrAsk() finds it among the page's children for a
 * switch or close. Both ways end in the same save() and discard(). setStored() has to run before
 * any difference counts.
 */
#include "desktop/UnsavedKeys.h"

#include "desktop/UnsavedChangesQuestion.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

UnsavedKeys::UnsavedKeys(QWidget *page, QList<QLineEdit *> fields, QString title, Save store)
    : QObject(page)
    , m_fields(std::move(fields))
    , m_title(std::move(title))
    , m_save(std::move(store))
{
    setObjectName(QStringLiteral("unsavedKeys"));
    m_unsaved = UnsavedEdits::add({
        [this] { return hasChanges(); },
        [this] { return m_title; },
        {},
        [this] { discard(); },
        // A key may go into no file of ours.
        [] { return std::optional<UnsavedEdits::Draft>(); },
        [page] {
            QWidget *window = page->window();
            window->show();
            window->raise();
            window->activateWindow();
        },
        [this](std::function<void(bool)> done) { this->save(std::move(done)); },
    });
}

void UnsavedKeys::setStored(const QStringList &values)
{
    // An empty list counts as an answer too: each field is then compared with empty text.
    m_stored = values;
    m_known = true;
}

bool UnsavedKeys::hasChanges() const
{
    // Nothing typed can be told from a key never read.
    if (!m_known)
        return false;
    // value(i) gives an empty string past the end of the list. With two fields and one stored
    // value, text typed in the second field is therefore a change, while " abc " against a stored
    // "abc" is none.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->text().trimmed() != m_stored.value(i).trimmed())
            return true;
    }
    return false;
}

void UnsavedKeys::discard()
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(m_stored.value(i));
}

void UnsavedKeys::save(std::function<void(bool)> done)
{
    m_save(std::move(done));
}

UnsavedKeys *UnsavedKeys::changedOn(const QWidget *page)
{
    if (!page)
        return nullptr;
    for (UnsavedKeys *keys : page->findChildren<UnsavedKeys *>()) {
        if (keys->hasChanges())
            return keys;
    }
    return nullptr;
}

bool UnsavedKeys::leaveOrAsk(const QWidget *page, QWidget *owner, const std::function<void()> &leave)
{
    UnsavedKeys *keys = changedOn(page);
    if (!keys || UnsavedEdits::isEnding()) {
        leave();
        return true;
    }
    // A second try to leave while the question is open brings that question forward, and its own
    // `leave` is dropped: the answer runs the first one.
    if (keys->m_question) {
        keys->m_question->raise();
        return false;
    }
    // The answer comes later, when the page may be gone. Saving then does nothing, while
    // discarding still leaves.
    const QPointer<UnsavedKeys> guarded(keys);
    keys->m_question = UnsavedChangesQuestion::ask(
        owner,
        [guarded, leave] {
            if (!guarded)
                return;
            // A refused save stays on the page, which says why.
            guarded->save([leave](bool saved) {
                if (saved)
                    leave();
            });
        },
        [guarded, leave] {
            if (guarded)
                guarded->discard();
            leave();
        });
    return false;
}
