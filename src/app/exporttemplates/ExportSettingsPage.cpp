/*
 * Builds the export page out of preference rows and keeps its controls in step with the
 * preferences and the two template stores. A user's choice goes to the preferences or a store, and
 * their change signals run the slots that redraw the pickers and menus, so a picker shows what is
 * stored and not just what was clicked. Commands act on whichever template or style is active when
 * they run. Word templates are edited through the callback given to the constructor, while image
 * styles are edited in a window this code opens itself. Deletions go through a confirmation first.
 */
#include "exporttemplates/ExportSettingsPage.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "exporttemplates/EditorFrame.h"
#include "exporttemplates/ImageStyleEditor.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ExportTemplateStore.h"
#include "store/ImageExportTemplateStore.h"
#include "views/DeletionQuestion.h"
#include "views/PreferenceBinding.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SegmentedPicker.h"
#include "views/SettingsPageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The stored spellings of the border weight, with the array index doubling as the segment id in
// tableRows(). The order must match the titles there, thin to thick: segment 1 is shown as "中" and
// stored as "medium". Changing a string here would leave an already stored weight without a
// matching segment.
const char *const weightNames[] = {"thin", "medium", "thick"};

QHBoxLayout *controlLine(PreferenceRow *row)
{
    return SettingsPageParts::spanningLine(row, 8);
}

// The title is a translation key that is looked up here, so callers wrap it in QT_TRANSLATE_NOOP
// to have it collected without being translated twice. The object name is a fixed identifier and
// stays the same in every language.
QPushButton *plainButton(const char *title, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(Localization::text(title), parent);
    button->setObjectName(QLatin1String(name));
    // In a dialog a push button may otherwise become the one that Enter presses, and Enter in some
    // other control would then start a template command.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The list is built once on the first call and handed out by reference, so callers may keep the
// reference. The first of each pair is an untranslated key that tableRows() translates when it
// fills the picker, and the second is the value to be stored, six hex digits without a leading
// "#".
const QList<QPair<const char *, QString>> &ExportSettingsPage::borderColours()
{
    static const QList<QPair<const char *, QString>> colours = {
        {QT_TRANSLATE_NOOP("Vastel", "深灰"), QStringLiteral("404040")},
        {QT_TRANSLATE_NOOP("Vastel", "黑色"), QStringLiteral("000000")},
        {QT_TRANSLATE_NOOP("Vastel", "浅灰"), QStringLiteral("9AA6AB")},
        {QT_TRANSLATE_NOOP("Vastel", "青绿"), QStringLiteral("2E7D86")},
        {QT_TRANSLATE_NOOP("Vastel", "蓝色"), QStringLiteral("1F6FEB")},
    };
    return colours;
}

// Tries the bare base first and then counts up from 2 until the predicate answers false. With "A"
// and "A 2" taken, the candidates run "A", "A 2", "A 3" and the last is returned. There is no
// upper limit, so the predicate must answer false at some point or the loop does not end. Nothing
// is reserved: the name is free only at the moment of asking.
QString ExportSettingsPage::freeName(const QString &base, const std::function<bool(const QString &)> &taken)
{
    QString candidate = base;
    for (qint64 n = 2; taken(candidate); ++n)
        candidate = base + QLatin1Char(' ') + QString::number(n);
    return candidate;
}

// Builds the page from top to bottom in one pass, so the order of the addWidget calls is the order
// on screen. Only references to the preferences and the image store are kept; the Word template
// store is reached through the preferences each time it is needed.
ExportSettingsPage::ExportSettingsPage(AppPreferences &preferences, ImageExportTemplateStore &imageStyles,
                                       OpenEditor openEditor, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_imageStyles(imageStyles)
    , m_openEditor(std::move(openEditor))
{
    setObjectName(QStringLiteral("exportPage"));
    QVBoxLayout *column = SettingsPageParts::pageColumn(this, Qt::AlignTop);

    // 1-5. The table look.
    column->addWidget(groupHeader(Localization::text("通用表格"), Localization::text("Word、Excel 与“复制为表格”共用"),
                                  QStringLiteral("square.grid.3x3")));
    column->addWidget(tableRows());

    // 6-8. Word export.
    column->addWidget(groupHeader(Localization::text("Word 导出"), Localization::text("DOCX 文件与 Word 富文本粘贴"),
                                  QStringLiteral("doc.richtext")));
    column->addWidget(templateRow());
    auto *paste = new PreferenceRow(Localization::text("粘贴与导出"), this);
    paste->addContent(new PreferenceNote(
        Localization::text("当前模板用于 Word 富文本粘贴与 DOCX 导出。标题、列表、链接、代码块和表格保留为可编辑内容。"), paste));
    paste->addContent(new PreferenceNote(Localization::text("在 Word 中使用普通粘贴 Ctrl+V，并选择保留源格式。"), paste));
    column->addWidget(paste);

    // 9-10. Excel export.
    column->addWidget(groupHeader(Localization::text("Excel 导出"), Localization::text("XLSX 文件与表格工作表"),
                                  QStringLiteral("tablecells")));
    auto *prose = new PreferenceRow(Localization::text("正文工作表"), this);
    auto *proseBorders = new QCheckBox(Localization::text("“正文”工作表也加边框"), prose);
    proseBorders->setObjectName(QStringLiteral("proseBordersToggle"));
    // Passing getter, setter and change signal together ties the box to the preference in both
    // directions, so no separate slot is needed for it.
    PreferenceBinding::bindToggle(proseBorders, preferences, &AppPreferences::excelProseBorders,
                                  &AppPreferences::setExcelProseBorders, &AppPreferences::excelProseBordersChanged);
    prose->addContent(proseBorders);
    prose->addContent(new PreferenceNote(Localization::text("默认只给表格加边框，正文保持普通段落。"), prose));
    column->addWidget(prose);

    // 11-13. Page images.
    column->addWidget(groupHeader(Localization::text("图片导出"), Localization::text("Markdown 渲染为分享图片"),
                                  QStringLiteral("photo.on.rectangle.angled")));
    column->addWidget(imageStyleRow());
    auto *notes = new PreferenceRow(Localization::text("导出说明"), this);
    notes->addContent(new PreferenceNote(
        Localization::text("内容较多时自动分页，多页会按「名称、名称-2、名称-3…」保存；以第一个标题作为封面标题。"), notes));
    column->addWidget(notes);

    // Both delete actions exist by now. The first refresh, made while the template row was being
    // built, could set only the template's action because the style's was still null.
    updateMenus();
}

// Makes the heading that opens a group: a divider, then symbol, title and detail on one line. The
// holder is returned without being placed, and the caller adds it to the page column.
QWidget *ExportSettingsPage::groupHeader(const QString &title, const QString &detail, const QString &symbol)
{
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(EditorFrame::divider(holder));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    row->addWidget(SettingsPageParts::tintedSymbol(symbol, 16, SystemColor::teal, holder));
    auto *heading = new QLabel(title, holder);
    // Plain text keeps Qt from guessing at rich text, so a title holding angle brackets is shown
    // as written.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    row->addWidget(heading);
    auto *note = new QLabel(detail, holder);
    note->setTextFormat(Qt::PlainText);
    QFont callout = note->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    note->setFont(callout);
    PreferenceNote::useSecondaryColour(note);
    // The detail has the only stretch in the row and takes the spare width, which keeps the symbol
    // and title together at the leading edge.
    row->addWidget(note, 1);
    column->addLayout(row);
    return holder;
}

// Builds the rows for borders, weight, colour and header. The toggles and the colour picker are
// bound by helpers, while the weight picker is wired by hand because its segments carry numbers
// and the preference holds a word.
QWidget *ExportSettingsPage::tableRows()
{
    using namespace PreferenceBinding;
    // The lambdas below capture this reference and so refer to the preferences object itself, not
    // to a local of this function. They stay usable after the function has returned, as long as
    // the preferences live.
    AppPreferences &preferences = m_preferences;
    auto *holder = new QWidget(this);
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(SettingsPageParts::itemSpacing);

    auto *borders = new PreferenceRow(Localization::text("表格边框"), holder);
    auto *bordersToggle = new QCheckBox(Localization::text("显示表格边框"), borders);
    bordersToggle->setObjectName(QStringLiteral("tableBordersToggle"));
    bindToggle(bordersToggle, preferences, &AppPreferences::tableBorders, &AppPreferences::setTableBorders,
               &AppPreferences::tableBordersChanged);
    borders->addContent(bordersToggle);
    rows->addWidget(borders);

    auto *weight = new PreferenceRow(Localization::text("边框粗细"), holder);
    auto *weights = new SegmentedPicker(weight);
    weights->setObjectName(QStringLiteral("borderWeightPicker"));
    weights->setAccessibleName(Localization::text("边框粗细"));
    const char *const weightTitles[] = {QT_TRANSLATE_NOOP("Vastel", "细"), QT_TRANSLATE_NOOP("Vastel", "中"),
                                        QT_TRANSLATE_NOOP("Vastel", "粗")};
    // The index serves as segment id and as position in both weightTitles and weightNames, so a
    // fourth weight needs an entry in each array and a new bound in the three places that count to
    // 3.
    for (int i = 0; i < 3; ++i) {
        weights->addSegment(Localization::text(weightTitles[i]), i)
            ->setObjectName(QStringLiteral("borderWeight.") + QLatin1String(weightNames[i]));
    }
    weights->setFixedWidth(180);
    // Turns the stored word back into a segment id. With "thick" stored the loop ends with 2; a
    // word that is not in weightNames leaves -1, which matches no segment, so no weight is claimed
    // that is not stored.
    const auto showWeight = [weights, &preferences] {
        int chosen = -1;
        for (int i = 0; i < 3; ++i) {
            if (preferences.tableBorderWeight() == QLatin1String(weightNames[i]))
                chosen = i;
        }
        weights->setSelected(chosen);
    };
    // The change signal reports later changes only, so the stored weight has to be shown once by
    // hand.
    showWeight();
    // The click path: id 1 becomes "medium" and is written only if it differs from what is stored,
    // so picking the current segment again causes no write. The range check guards the array
    // access.
    connect(weights, &SegmentedPicker::chosen, &preferences, [&preferences](int id) {
        if (id >= 0 && id < 3 && preferences.tableBorderWeight() != QLatin1String(weightNames[id]))
            preferences.setTableBorderWeight(QLatin1String(weightNames[id]));
    });
    // The picker is the context object here, so the connection ends with it and a later change
    // does not reach a page that has been destroyed.
    connect(&preferences, &AppPreferences::tableBorderWeightChanged, weights, showWeight);
    weight->addContent(weights);
    rows->addWidget(weight);

    auto *colour = new PreferenceRow(Localization::text("边框颜色"), holder);
    QList<QPair<QString, QString>> colours;
    // The titles are translated now, while the hex value goes along unchanged as the value the
    // picker reads and writes.
    for (const auto &entry : borderColours())
        colours.append({Localization::text(entry.first), entry.second});
    QComboBox *colourPicker = picker<QString>(preferences, colours, &AppPreferences::tableBorderColor,
                                              &AppPreferences::setTableBorderColor,
                                              &AppPreferences::tableBorderColorChanged, colour);
    colourPicker->setObjectName(QStringLiteral("borderColorPicker"));
    colourPicker->setAccessibleName(Localization::text("边框颜色"));
    colourPicker->setFixedWidth(180);
    colour->addContent(colourPicker);
    rows->addWidget(colour);
    // Without borders their weight and colour keep their values, out of reach.
    const auto reach = [weights, colourPicker, &preferences] {
        weights->setEnabled(preferences.tableBorders());
        colourPicker->setEnabled(preferences.tableBorders());
    };
    reach();
    // Any change of the border preference counts, wherever it was made, because this listens to
    // the preference and not to the checkbox above.
    connect(&preferences, &AppPreferences::tableBordersChanged, holder, reach);

    auto *header = new PreferenceRow(Localization::text("表头"), holder);
    QHBoxLayout *headerLine = controlLine(header);
    auto *bold = new QCheckBox(Localization::text("表头加粗"), header);
    bold->setObjectName(QStringLiteral("headerBoldToggle"));
    bindToggle(bold, preferences, &AppPreferences::tableHeaderBold, &AppPreferences::setTableHeaderBold,
               &AppPreferences::tableHeaderBoldChanged);
    headerLine->addWidget(bold);
    auto *shading = new QCheckBox(Localization::text("表头底纹"), header);
    shading->setObjectName(QStringLiteral("headerShadingToggle"));
    bindToggle(shading, preferences, &AppPreferences::tableHeaderShading, &AppPreferences::setTableHeaderShading,
               &AppPreferences::tableHeaderShadingChanged);
    headerLine->addWidget(shading);
    headerLine->addStretch(1);
    rows->addWidget(header);
    return holder;
}

// Makes the round "more" button used by both picker lines. It comes without a menu; the caller
// builds one and attaches it with setMenu.
QToolButton *ExportSettingsPage::menuButton(const char *name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setIcon(SymbolIcon::icon(QStringLiteral("ellipsis.circle")));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    // The button has no action of its own, so a press opens the menu at once instead of needing a
    // long press.
    button->setPopupMode(QToolButton::InstantPopup);
    // A button with a menu normally draws a small arrow as well; this removes it and the width it
    // takes beside the ellipsis.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // The button shows an icon only, so this text is what a screen reader has to read out.
    button->setAccessibleName(Localization::text("更多"));
    button->setToolTip(Localization::text("更多"));
    return button;
}

// Builds the Word template line with its picker, buttons, menu, note and error line. The members
// it sets are used by showTemplates() and updateMenus(), so they are filled in before the first
// refresh near the end.
QWidget *ExportSettingsPage::templateRow()
{
    ExportTemplateStore &templates = m_preferences.templateStore();
    auto *row = new PreferenceRow(Localization::text("当前模板"), this);
    QHBoxLayout *line = controlLine(row);
    m_templatePicker = new QComboBox(row);
    m_templatePicker->setObjectName(QStringLiteral("templatePicker"));
    m_templatePicker->setAccessibleName(Localization::text("当前模板"));
    m_templatePicker->setFixedWidth(200);
    // The signal activated comes from the user and not from setCurrentIndex, so refilling the
    // picker cannot select a template. It also comes when the current entry is picked again, hence
    // the comparison of ids. The choice goes through the preferences rather than straight to the
    // store, as it does after a copy or a deletion.
    connect(m_templatePicker, &QComboBox::activated, this, [this](int index) {
        const QUuid id = m_templatePicker->itemData(index).toUuid();
        if (id != m_preferences.templateStore().activeTemplateID())
            m_preferences.selectExportTemplate(id);
    });
    line->addWidget(m_templatePicker);
    QPushButton *create = plainButton(QT_TRANSLATE_NOOP("Vastel", "新建模板"), "newTemplateButton", row);
    connect(create, &QPushButton::clicked, this, &ExportSettingsPage::beginNewTemplate);
    line->addWidget(create);
    QPushButton *edit = plainButton(QT_TRANSLATE_NOOP("Vastel", "编辑"), "editTemplateButton", row);
    connect(edit, &QPushButton::clicked, this, &ExportSettingsPage::editTemplate);
    line->addWidget(edit);
    m_templateMenu = menuButton("templateMenuButton");
    auto *menu = new QMenu(m_templateMenu);
    menu->setObjectName(QStringLiteral("templateMenu"));
    connect(menu->addAction(Localization::text("复制模板")), &QAction::triggered, this,
            &ExportSettingsPage::duplicateActiveTemplate);
    connect(menu->addAction(Localization::text("设为默认")), &QAction::triggered, this,
            &ExportSettingsPage::setActiveTemplateDefault);
    menu->addSeparator();
    // This action is kept in a member, unlike the other two, because updateMenus() has to enable
    // and disable it later.
    m_deleteTemplate = menu->addAction(Localization::text("删除模板"));
    connect(m_deleteTemplate, &QAction::triggered, this, &ExportSettingsPage::confirmDeleteTemplate);
    // Refreshes once more just before the menu opens, so the delete entry fits the template that
    // is active at that moment.
    connect(menu, &QMenu::aboutToShow, this, &ExportSettingsPage::updateMenus);
    m_templateMenu->setMenu(menu);
    line->addWidget(m_templateMenu);
    line->addStretch(1);
    row->addContent(new PreferenceNote(
        Localization::text("字体、字号及其他文档格式统一在模板中设置，可编辑当前模板或从 Word 文件导入样式。"), row));
    QLabel *error = SettingsPageParts::warningLine(PreferenceNote::calloutPixelSize, row);
    error->setObjectName(QStringLiteral("templateStoreError"));
    SettingsPageParts::fillRowWidth(error);
    row->addContent(error);
    // The page is made anew each time, so an error that arose before it existed has to be picked
    // up here; the connection below only brings later ones.
    SettingsPageParts::showWarning(error, templates.lastError());
    connect(&templates, &ExportTemplateStore::lastErrorChanged, error,
            [error, &templates] { SettingsPageParts::showWarning(error, templates.lastError()); });

    // Fills the picker before the signals are connected, since neither of them is bound to come on
    // its own for a store that is already loaded.
    showTemplates();
    connect(&templates, &ExportTemplateStore::templatesChanged, this, &ExportSettingsPage::showTemplates);
    // Choosing another template may leave the list itself as it was, so the active id needs its
    // own connection besides the one for the list.
    connect(&templates, &ExportTemplateStore::activeTemplateIDChanged, this, &ExportSettingsPage::showTemplates);
    return row;
}

// The counterpart of templateRow() for image styles. It has no entry for a default, since image
// styles know only an active one, and it talks to its store directly instead of through the
// preferences.
QWidget *ExportSettingsPage::imageStyleRow()
{
    auto *row = new PreferenceRow(Localization::text("当前风格"), this);
    QHBoxLayout *line = controlLine(row);
    m_stylePicker = new QComboBox(row);
    m_stylePicker->setObjectName(QStringLiteral("stylePicker"));
    m_stylePicker->setAccessibleName(Localization::text("当前风格"));
    m_stylePicker->setFixedWidth(200);
    // The id travels as item data, so the choice does not depend on the visible name. Choosing the
    // current style again is passed on to the store too.
    connect(m_stylePicker, &QComboBox::activated, this,
            [this](int index) { m_imageStyles.select(m_stylePicker->itemData(index).toUuid()); });
    line->addWidget(m_stylePicker);
    QPushButton *create = plainButton(QT_TRANSLATE_NOOP("Vastel", "新建风格"), "newStyleButton", row);
    connect(create, &QPushButton::clicked, this, &ExportSettingsPage::beginNewImageStyle);
    line->addWidget(create);
    QPushButton *edit = plainButton(QT_TRANSLATE_NOOP("Vastel", "编辑"), "editStyleButton", row);
    connect(edit, &QPushButton::clicked, this, &ExportSettingsPage::editImageStyle);
    line->addWidget(edit);
    m_styleMenu = menuButton("styleMenuButton");
    auto *menu = new QMenu(m_styleMenu);
    menu->setObjectName(QStringLiteral("styleMenu"));
    connect(menu->addAction(Localization::text("复制风格")), &QAction::triggered, this,
            &ExportSettingsPage::duplicateActiveImageStyle);
    menu->addSeparator();
    m_deleteStyle = menu->addAction(Localization::text("删除风格"));
    connect(m_deleteStyle, &QAction::triggered, this, &ExportSettingsPage::confirmDeleteImageStyle);
    connect(menu, &QMenu::aboutToShow, this, &ExportSettingsPage::updateMenus);
    m_styleMenu->setMenu(menu);
    line->addWidget(m_styleMenu);
    line->addStretch(1);
    row->addContent(new PreferenceNote(
        Localization::text("风格定义封面标题、正文、配色与页面尺寸；导出图片时选择风格即按该配置渲染为 PNG。"), row));
    QLabel *error = SettingsPageParts::warningLine(PreferenceNote::calloutPixelSize, row);
    error->setObjectName(QStringLiteral("styleStoreError"));
    SettingsPageParts::fillRowWidth(error);
    row->addContent(error);
    SettingsPageParts::showWarning(error, m_imageStyles.lastError());
    connect(&m_imageStyles, &ImageExportTemplateStore::lastErrorChanged, error,
            [this, error] { SettingsPageParts::showWarning(error, m_imageStyles.lastError()); });

    showImageStyles();
    connect(&m_imageStyles, &ImageExportTemplateStore::templatesChanged, this, &ExportSettingsPage::showImageStyles);
    connect(&m_imageStyles, &ImageExportTemplateStore::activeTemplateIDChanged, this,
            &ExportSettingsPage::showImageStyles);
    return row;
}

// Rebuilds the picker from the store instead of patching it, so additions, renames, deletions and
// a new default all take the same path.
void ExportSettingsPage::showTemplates()
{
    const ExportTemplateStore &templates = m_preferences.templateStore();
    // clear(), addItem() and setCurrentIndex() would each announce a new current index, and a
    // listener would see half-filled states. The blocker lasts to the end of the function.
    const QSignalBlocker quiet(m_templatePicker);
    m_templatePicker->clear();
    for (const ExportTemplateFile &file : templates.templates()) {
        // The mark for the default belongs to the entry's text only. Code that needs the name
        // takes it from the store, so a copy of "A · 默认" is named after "A".
        const QString title = file.isDefault ? file.name + QStringLiteral(" · ") + Localization::text("默认") : file.name;
        m_templatePicker->addItem(title, file.id);
    }
    // Looks the entry up by id, as its position may have changed with the refill. If the id is not
    // in the list findData gives -1 and the picker shows no choice.
    m_templatePicker->setCurrentIndex(m_templatePicker->findData(templates.activeTemplate().id));
    updateMenus();
}

// Works like showTemplates() but shows the bare names, since no style is marked as default.
void ExportSettingsPage::showImageStyles()
{
    const QSignalBlocker quiet(m_stylePicker);
    m_stylePicker->clear();
    for (const ImageExportTemplateFile &file : m_imageStyles.templates())
        m_stylePicker->addItem(file.name, file.id);
    m_stylePicker->setCurrentIndex(m_stylePicker->findData(m_imageStyles.activeTemplate().id));
    updateMenus();
}

// Runs after each refill and whenever a menu is about to open. The null checks matter while the
// page is being built: the template row calls this before the style menu exists.
void ExportSettingsPage::updateMenus()
{
    // The store refuses both as well; the entries say so before they are chosen.
    if (m_deleteTemplate)
        m_deleteTemplate->setEnabled(!m_preferences.templateStore().activeTemplate().isDefault);
    // With two styles the entry is enabled, and once one of them is deleted the remaining one
    // greys it out.
    if (m_deleteStyle)
        m_deleteStyle->setEnabled(m_imageStyles.templates().size() > 1);
}

// The new template gets an id of its own and starts with the style of the active template, so the
// user begins from a familiar look and not from blank values. It is never marked as default here.
void ExportSettingsPage::beginNewTemplate()
{
    // Nothing is stored until the editor saves; a name in use is said there.
    const ExportTemplateStore &templates = m_preferences.templateStore();
    ExportTemplateEditorSession session;
    session.profile = ExportTemplateFile(QUuid::createUuid(), Localization::text("新建模板"), false,
                                         templates.activeTemplate().style);
    session.isNew = true;
    // Calling an empty std::function throws, so a page made without a callback simply does
    // nothing.
    if (m_openEditor)
        m_openEditor(session);
}

// Hands over the active template with its id, and isNew tells the receiver that this is an
// existing template and not a further one.
void ExportSettingsPage::editTemplate()
{
    ExportTemplateEditorSession session;
    session.profile = m_preferences.templateStore().activeTemplate();
    session.isNew = false;
    if (m_openEditor)
        m_openEditor(session);
}

// Copies the active template under a free name. For "A" that is "A 副本", and if this is taken, "A
// 副本 2".
void ExportSettingsPage::duplicateActiveTemplate()
{
    ExportTemplateStore &templates = m_preferences.templateStore();
    const QString name = freeName(templates.activeTemplate().name + QLatin1Char(' ') + Localization::text("副本"),
                                  [&templates](const QString &candidate) { return templates.nameExists(candidate); });
    // The copy becomes the active template only if the store returns an id. When copying fails the
    // current choice stays as it was.
    if (const std::optional<QUuid> copy = templates.duplicate(templates.activeTemplateID(), name))
        m_preferences.selectExportTemplate(*copy);
}

void ExportSettingsPage::setActiveTemplateDefault()
{
    ExportTemplateStore &templates = m_preferences.templateStore();
    templates.setDefault(templates.activeTemplateID());
}

// Asks before deleting. The checks are repeated here because the method is public and can be
// called without the menu, whose entry would be disabled.
void ExportSettingsPage::confirmDeleteTemplate()
{
    // The pointer goes null when the question box is destroyed, and a box that still exists but is
    // hidden does not block a new question. Only a visible one does, so two boxes never ask about
    // the same thing.
    if ((m_deleteTemplateAlert && m_deleteTemplateAlert->isVisible()) || m_preferences.templateStore().activeTemplate().isDefault)
        return;
    m_deleteTemplateAlert = confirmation("deleteTemplateAlert", QT_TRANSLATE_NOOP("Vastel", "删除当前模板？"),
                                         QT_TRANSLATE_NOOP("Vastel", "删除后无法恢复模板文件。"),
                                         QT_TRANSLATE_NOOP("Vastel", "删除模板"), [this] {
                                             ExportTemplateStore &templates = m_preferences.templateStore();
                                             // The id is read when the user agrees, and it is read
                                             // again after the deletion because the active
                                             // template is then a different one.
                                             templates.deleteTemplate(templates.activeTemplateID());
                                             // The template now in use lends its style to the preferences.
                                             m_preferences.selectExportTemplate(templates.activeTemplateID());
                                         });
}

// Unlike a new Word template, a new image style gets a free name before the editor opens: with
// "新建风格" in use it starts out as "新建风格 2".
void ExportSettingsPage::beginNewImageStyle()
{
    const QString name = freeName(Localization::text("新建风格"),
                                  [this](const QString &candidate) { return m_imageStyles.nameExists(candidate); });
    openImageEditor(ImageExportTemplateFile(QUuid::createUuid(), name, m_imageStyles.activeTemplate().style), true);
}

void ExportSettingsPage::editImageStyle()
{
    openImageEditor(m_imageStyles.activeTemplate(), false);
}

void ExportSettingsPage::duplicateActiveImageStyle()
{
    const QString name = freeName(m_imageStyles.activeTemplate().name + QLatin1Char(' ') + Localization::text("副本"),
                                  [this](const QString &candidate) { return m_imageStyles.nameExists(candidate); });
    if (const std::optional<QUuid> copy = m_imageStyles.duplicate(m_imageStyles.activeTemplateID(), name))
        m_imageStyles.select(*copy);
}

// The limit here is the number of styles and not a default mark: at least one must remain, so that
// there is an active style to draw with.
void ExportSettingsPage::confirmDeleteImageStyle()
{
    if ((m_deleteStyleAlert && m_deleteStyleAlert->isVisible()) || m_imageStyles.templates().size() <= 1)
        return;
    m_deleteStyleAlert = confirmation("deleteStyleAlert", QT_TRANSLATE_NOOP("Vastel", "删除当前风格？"),
                                      QT_TRANSLATE_NOOP("Vastel", "删除后无法恢复该风格。"),
                                      QT_TRANSLATE_NOOP("Vastel", "删除风格"),
                                      [this] { m_imageStyles.deleteTemplate(m_imageStyles.activeTemplateID()); });
}

// Opens the editor for a new or an existing style. Both callers come through here, so the rule of
// one editor at a time holds for them together.
void ExportSettingsPage::openImageEditor(const ImageExportTemplateFile &profile, bool isNew)
{
    // An open editor is brought to the front and the profile passed in is dropped, so edits in
    // progress are not replaced.
    if (m_imageEditor) {
        m_imageEditor->raise();
        m_imageEditor->activateWindow();
        return;
    }
    ImageStyleEditorSession session;
    session.id = QUuid::createUuid();
    session.profile = profile;
    session.isNew = isNew;
    // Over the settings window; it outlives a page made anew meanwhile.
    auto *editor = new ImageStyleEditor(session, m_imageStyles, window());
    // Closing destroys the editor, which also clears the QPointer m_imageEditor; without this a
    // closed editor would block the next one.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_imageEditor = editor;
    editor->open();
}

// Translates the keys and runs the action only on a yes. Callers keep the returned box in a
// QPointer, which is how they notice that a question is still open.
QMessageBox *ExportSettingsPage::confirmation(const char *name, const char *title, const char *message,
                                              const char *action, std::function<void()> confirmed)
{
    return DeletionQuestion::ask(this,
                                 {QLatin1String(name), QString(), Localization::text(title), Localization::text(message),
                                  Localization::text(action), QString()},
                                 [confirmed = std::move(confirmed)](bool yes) {
                                     if (yes)
                                         confirmed();
                                 });
}
