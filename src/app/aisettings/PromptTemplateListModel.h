#pragma once

#include "settings/PromptTemplate.h"

#include <QAbstractListModel>
#include <QList>

class AppPreferences;

// The prompt templates as the AI page lists them: every template in list order with its
// icon, name, prompt and whether it is on. Switching one on or off goes to the settings
// store, which writes the list at once; the model follows every change of the list,
// made here or elsewhere.
class PromptTemplateListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QString
        IconRole,                  // QString: the symbol's name
        PromptRole,                // QString
        EnabledRole,               // bool; settable
    };

    explicit PromptTemplateListModel(AppPreferences &preferences, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    PromptTemplate templateAt(int row) const { return m_templates.value(row); }
    // The row of the first template with this id, or -1.
    int rowOf(const QString &id) const;

private:
    void reload();

    AppPreferences &m_preferences;
    QList<PromptTemplate> m_templates;
};
