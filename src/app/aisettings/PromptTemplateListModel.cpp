/*
 * Serves a copy of the stored prompt templates to views, one row for each. A change makes a round
 * trip: setData() hands it to the preferences, their promptTemplatesChanged signal runs reload(),
 * and reload() fetches the list again. So m_templates is written only in the constructor and in
 * reload(), and views hear of a new list by dataChanged or by a model reset.
 */
#include "aisettings/PromptTemplateListModel.h"

#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/ToolTipText.h"

PromptTemplateListModel::PromptTemplateListModel(AppPreferences &preferences, QObject *parent)
    : QAbstractListModel(parent)
    , m_preferences(preferences)
{
    m_templates = m_preferences.promptTemplates();
    connect(&m_preferences, &AppPreferences::promptTemplatesChanged, this, &PromptTemplateListModel::reload);
}

int PromptTemplateListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_templates.size());
}

QVariant PromptTemplateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_templates.size())
        return {};
    const PromptTemplate &promptTemplate = m_templates.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return promptTemplate.title;
    case Qt::AccessibleTextRole:
        // The name and whether it is on, for assistive tools reading the row.
        return Localization::substitute(Localization::text(promptTemplate.enabled ? "%@，已启用" : "%@，已停用"),
                                        {promptTemplate.title});
    case Qt::ToolTipRole:
        return ToolTipText::of(promptTemplate.prompt);
    case PromptRole:
        return promptTemplate.prompt;
    case IdRole:
        return promptTemplate.id;
    case IconRole:
        return promptTemplate.icon;
    case EnabledRole:
        return promptTemplate.enabled;
    default:
        return {};
    }
}

bool PromptTemplateListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // True tells the caller that the change was handed to the store, even when the switch already
    // stood that way.
    if (!index.isValid() || index.row() >= m_templates.size() || role != EnabledRole)
        return false;
    // The store writes the list and publishes it; reload() then shows it.
    m_preferences.setPromptTemplateEnabled(m_templates.at(index.row()).id, value.toBool());
    return true;
}

Qt::ItemFlags PromptTemplateListModel::flags(const QModelIndex &index) const
{
    // Without ItemIsEditable the view opens no text editor on a row; the switch is turned by
    // direct calls of setData().
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int PromptTemplateListModel::rowOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates.at(i).id == id)
            return int(i);
    }
    return -1;
}

void PromptTemplateListModel::reload()
{
    const QList<PromptTemplate> templates = m_preferences.promptTemplates();
    // Ids are compared by position, so a, b against b, a differs at row 0. Lists of unequal size
    // skip the loop, which keeps at(i) within both.
    bool sameRows = templates.size() == m_templates.size();
    for (qsizetype i = 0; sameRows && i < templates.size(); ++i)
        sameRows = templates.at(i).id == m_templates.at(i).id;
    if (sameRows) {
        // The same templates in the same order (a switch, an edit): the rows stay, so
        // the current row and the focus stay where the user left them.
        m_templates = templates;
        if (!m_templates.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_templates.size()) - 1));
        return;
    }
    // A reset makes views drop their current row, so it is kept for rows added, removed or moved.
    beginResetModel();
    m_templates = templates;
    endResetModel();
}
