/*
 * Builds the settings row for the prompt templates and ties its list, buttons, sheet and questions
 * to the preferences. Mouse presses arrive as delegate signals and keys through eventFilter();
 * both lead to the same editTemplate() and deleteTemplate(), which look the template up by id.
 * Changes are made in the preferences and return through the model, whose reset makes showList()
 * fit the list again. m_sheet, m_restoreAlert and m_deleteAlert double as guards: while one is
 * set, a second window of that kind is not opened.
 */
#include "aisettings/PromptTemplatesSection.h"

#include "aisettings/PromptEditorView.h"
#include "aisettings/PromptTemplateListModel.h"
#include "aisettings/PromptTemplateRowDelegate.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "support/UuidText.h"
#include "views/DeletionQuestion.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

PromptTemplatesSection::PromptTemplatesSection(AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("promptTemplatesSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new PreferenceRow(Localization::text("自定义提示词"), this);
    outer->addWidget(row);

    auto *column = new QWidget(row);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    m_empty = new QLabel(Localization::text("还没有提示词，添加后即可在右键菜单中使用。"), column);
    m_empty->setObjectName(QStringLiteral("promptTemplatesEmpty"));
    m_empty->setWordWrap(true);
    QFont callout = m_empty->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    m_empty->setFont(callout);
    PreferenceNote::useSecondaryColour(m_empty);
    stack->addWidget(m_empty);

    m_model = new PromptTemplateListModel(m_preferences, this);
    m_list = new QListView(column);
    m_list->setObjectName(QStringLiteral("promptTemplateList"));
    m_list->setModel(m_model);
    // setItemDelegate() does not take ownership, so the list is made the parent.
    auto *delegate = new PromptTemplateRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    // The list still has a current row without a selection; the keys act on it and the delegate
    // rings it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // Scroll bars are not needed, as showList() makes the list as tall as all its rows together.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate's sizeHint() gives each row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(Localization::text("自定义提示词"));
    m_list->installEventFilter(this);
    stack->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_add = new QPushButton(Localization::text("添加提示词"), column);
    m_add->setObjectName(QStringLiteral("addPromptTemplate"));
    // In a dialog, an auto-default button could be pressed by an Enter meant for another control.
    m_add->setAutoDefault(false);
    buttons->addWidget(m_add);
    m_restore = new QPushButton(Localization::text("恢复默认"), column);
    m_restore->setObjectName(QStringLiteral("restorePromptTemplates"));
    m_restore->setAutoDefault(false);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    stack->addWidget(new PreferenceNote(
        Localization::text("启用的提示词会出现在剪贴板文本的右键菜单中；提示词正文会与你选中的内容一起发送给配置的服务。"),
        column));
    SettingsPageParts::fillRowWidth(column);
    row->addContent(column);

    connect(delegate, &PromptTemplateRowDelegate::editRequested, this, &PromptTemplatesSection::editTemplate);
    connect(delegate, &PromptTemplateRowDelegate::deleteRequested, this, &PromptTemplatesSection::deleteTemplate);
    connect(m_add, &QPushButton::clicked, this, &PromptTemplatesSection::addTemplate);
    connect(m_restore, &QPushButton::clicked, this, &PromptTemplatesSection::confirmRestore);
    // A reset is the only signal by which the number of rows changes: the model sends dataChanged
    // just when the ids and their order are the same. So showList() need not listen to that one.
    connect(m_model, &QAbstractItemModel::modelReset, this, &PromptTemplatesSection::showList);
    // The model filled itself in its constructor, before the connection above, so the first
    // fitting is done by hand.
    showList();
}

PromptEditorView *PromptTemplatesSection::editor() const
{
    return m_sheet ? m_sheet->findChild<PromptEditorView *>() : nullptr;
}

void PromptTemplatesSection::addTemplate()
{
    PromptTemplate fresh;
    // Templates are found by id alone, so two must not share one; the random UUID sees to that.
    fresh.id = QStringLiteral("custom.") + UuidText::toString(QUuid::createUuid());
    fresh.icon = QStringLiteral("sparkles");
    fresh.enabled = true;
    openEditor(fresh, true);
}

void PromptTemplatesSection::editTemplate(const QString &id)
{
    const int row = m_model->rowOf(id);
    // The editor gets a copy, so a reload of the model while the sheet is open does not alter what
    // is being edited.
    if (row >= 0)
        openEditor(m_model->templateAt(row), false);
}

void PromptTemplatesSection::deleteTemplate(const QString &id)
{
    const int row = m_model->rowOf(id);
    // Pressing Delete again while the question is open does not stack a second one.
    if (row < 0 || m_deleteAlert)
        return;
    // The id is captured by value because the answer can come after this call has returned. The
    // row is not kept, since the list may have changed by then.
    m_deleteAlert = PromptEditorView::askBeforeDeleting(this, m_model->templateAt(row).title, [this, id](bool confirmed) {
        m_deleteAlert = nullptr;
        if (confirmed)
            m_preferences.deletePromptTemplate(id);
    });
}

void PromptTemplatesSection::openEditor(const PromptTemplate &promptTemplate, bool isNew)
{
    // With a sheet open, a request to add or edit is dropped, not queued.
    if (m_sheet)
        return;
    m_sheet = PromptEditorView::openSheet(this, m_preferences, promptTemplate, isNew);
    // A closed sheet is deleted later; from its closing on, another may open.
    connect(m_sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
}

void PromptTemplatesSection::confirmRestore()
{
    if (m_restoreAlert)
        return;
    // The presets carry no hot keys: the templates' keys are given up with the list.
    m_restoreAlert = DeletionQuestion::ask(this,
                                           {QStringLiteral("restorePromptsAlert"), Localization::text("恢复默认"),
                                            Localization::text("恢复默认提示词？"),
                                            Localization::text("你添加和修改过的提示词会被替换为预置列表。"),
                                            Localization::text("恢复默认"), QString()},
                                           [this](bool restore) {
                                               // Cleared whatever the answer, or the guard above
                                               // would block the next question while the old box
                                               // still exists.
                                               m_restoreAlert = nullptr;
                                               if (restore)
                                                   m_preferences.setPromptTemplates(PromptTemplate::presets());
                                           });
}

// Gives the list its own keys: Space turns the switch, Return and Enter edit, Delete asks to
// delete. These return true, so the list does not handle them as well. Other keys, such as the
// arrows that move the current row, go on to the list, and so does FocusIn, which it needs to show
// its focus.
bool PromptTemplatesSection::eventFilter(QObject *watched, QEvent *event)
{
    // Reached with Tab, the list shows its first row as the one the keys act on.
    if (watched == m_list && event->type() == QEvent::FocusIn && !m_list->currentIndex().isValid()
        && m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const QModelIndex current = m_list->currentIndex();
        // Without a current row, as in an empty list, there is nothing to act on and the key
        // passes through.
        if (current.isValid()) {
            const QString id = current.data(PromptTemplateListModel::IdRole).toString();
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Space:
                m_model->setData(current, !current.data(PromptTemplateListModel::EnabledRole).toBool(),
                                 PromptTemplateListModel::EnabledRole);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                editTemplate(id);
                return true;
            case Qt::Key_Delete:
                deleteTemplate(id);
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Three rows give 3 * 62 = 186 pixels, so the list never scrolls by itself. With no rows it is
// hidden and the hint takes its place.
void PromptTemplatesSection::showList()
{
    const int rows = m_model->rowCount();
    m_list->setFixedHeight(rows * PromptTemplateRowDelegate::rowHeight);
    m_list->setVisible(rows > 0);
    m_empty->setVisible(rows == 0);
}
