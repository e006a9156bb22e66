#pragma once

#include "desktop/UnsavedEdits.h"
#include "settings/PromptTemplate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppPreferences;
class QAbstractButton;
class QDialog;
class QLabel;
class LongLineTextEdit;
class QLineEdit;
class QMessageBox;
class QPushButton;

// The sheet in which the user adds a prompt template or changes one: its icon, its name
// and its prompt. It works on its own copy and writes only when the user saves (the
// template replaced in place, or appended when new) or deletes it; Cancel, Escape and
// closing the sheet change nothing. The enable switch and the hot key are not shown: a
// save carries them over from the copy the editor was opened with. The name and prompt
// are stored as typed; only a save of a blank name or a blank prompt is refused.
//
// Main thread only; the preferences must outlive it.
class PromptEditorView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 520;

    PromptEditorView(AppPreferences &preferences, const PromptTemplate &promptTemplate, bool isNew,
                     QWidget *parent = nullptr);

    // Shows the editor as a window-modal sheet over `host`'s window, owned by `host`
    // and deleted when it closes. Gives the sheet. With changes, "取消", Escape and the
    // window's close button ask first whether to save them (a prompt typed at length was
    // lost to one Escape).
    static QDialog *openSheet(QWidget *host, AppPreferences &preferences, const PromptTemplate &promptTemplate,
                              bool isNew);

    // The name of an icon the editor offers, in the interface language.
    static QString iconTitle(const QString &icon);

    // The working copy as it stands.
    PromptTemplate workingCopy() const;
    // The name and the prompt each hold something besides white space and line breaks.
    bool canSave() const;
    // The icon, the name or the prompt differ from what the editor was opened with.
    bool hasChanges() const;
    void chooseIcon(const QString &icon);
    // Stores the working copy, then closes; nothing while canSave() is false.
    void save();
    // Removes the template, then closes (only for a template that was stored). Its "删除"
    // asks first.
    void deleteTemplate();
    // The question before the template named `title` is deleted for good: "删除提示词“%@”？",
    // "取消" and "删除"; `answered` learns whether it was confirmed.
    static QMessageBox *askBeforeDeleting(QWidget *parent, const QString &title, std::function<void(bool)> answered);

    QLabel *titleLabel() const { return m_title; }
    QLineEdit *nameField() const { return m_name; }
    LongLineTextEdit *promptField() const { return m_prompt; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Null for a new template.
    QPushButton *deleteButton() const { return m_delete; }
    QAbstractButton *iconCell(const QString &icon) const { return m_cells.value(icon); }

Q_SIGNALS:
    // After a save or a delete.
    void finished();
    // "取消": the sheet closes as its close button does, asking first about changes.
    void cancelled();

private:
    void refresh();

    AppPreferences &m_preferences;
    const PromptTemplate m_original;
    PromptTemplate m_template;
    bool m_isNew;
    bool m_finished = false;
    UnsavedEdits::Registration m_unsaved;
    QLabel *m_title = nullptr;
    QLineEdit *m_name = nullptr;
    LongLineTextEdit *m_prompt = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
    QPointer<QMessageBox> m_deleteQuestion;
    QHash<QString, QAbstractButton *> m_cells;
};
