#pragma once

#include "settings/PromptTemplate.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppPreferences;
class PreferenceRow;
class PromptEditorView;
class PromptTemplateListModel;
class QLabel;
class QListView;
class QPushButton;

// The AI page's row "自定义提示词": every prompt template with its icon, name and the start
// of its prompt, a switch to turn it on or off, and buttons to edit or delete it; below
// them "添加提示词" and "恢复默认". Adding and editing open the prompt editor as a sheet;
// deleting takes effect at once; restoring the presets asks first. Every change goes
// through the settings store, which writes the list and publishes it, so the clip menus
// and the template hot keys follow by themselves.
//
// Main thread only; the preferences must outlive it.
class PromptTemplatesSection final : public QWidget {
    Q_OBJECT
public:
    explicit PromptTemplatesSection(AppPreferences &preferences, QWidget *parent = nullptr);

    // Opens the add sheet with a new template: "custom." and a new UUID, "sparkles",
    // blank, on, without a hot key.
    void addTemplate();
    // Opens the edit sheet with a copy of the stored template (nothing for an unknown id).
    void editTemplate(const QString &id);
    // Asks "删除提示词“%@”？" (the trash of a row, Delete in the list); confirmed, the
    // template is gone for good.
    void deleteTemplate(const QString &id);
    // Asks "恢复默认提示词？"; confirmed, the list becomes the built-in presets.
    void confirmRestore();

    PromptTemplateListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QLabel *emptyLine() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *restoreButton() const { return m_restore; }
    // The open sheet and its editor, else null.
    QDialog *sheet() const { return m_sheet; }
    PromptEditorView *editor() const;
    QMessageBox *restoreAlert() const { return m_restoreAlert; }
    QMessageBox *deleteAlert() const { return m_deleteAlert; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openEditor(const PromptTemplate &promptTemplate, bool isNew);
    void showList();

    AppPreferences &m_preferences;
    PromptTemplateListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_restore = nullptr;
    QPointer<QDialog> m_sheet;
    QPointer<QMessageBox> m_restoreAlert;
    QPointer<QMessageBox> m_deleteAlert;
};
