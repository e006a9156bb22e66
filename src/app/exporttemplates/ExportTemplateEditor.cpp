/*
 * Edits one Word export template on a working copy and hands it to the owner only on saving.
 * Controls write each change straight into the draft, so saving does not collect values from the
 * form, and unsaved changes are found by comparing the draft with the state at opening. Word files
 * and pictures are read in the background; their results return to the editor, which drops
 * outdated ones. An imported style replaces the draft's style and the whole form is rebuilt from
 * it. Saving and closing reach the owner through the callbacks onSave and onClose.
 */
#include "exporttemplates/ExportTemplateEditor.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "desktop/UnsavedChangesQuestion.h"
#include "exporttemplates/BackgroundPicture.h"
#include "exporttemplates/EditorFrame.h"
#include "exporttemplates/TemplateHeadingParagraphOptions.h"
#include "exporttemplates/TemplateHeadingStylesTable.h"
#include "exporttemplates/TemplateStyleControls.h"
#include "exporttemplates/TemplateTextStyleBinding.h"
#include "exporttemplates/TemplateTextStyleEditor.h"
#include "office/WordTemplateImporter.h"
#include "platform/FileChooser.h"
#include "settings/Localization.h"
#include "support/BackgroundWork.h"
#include "views/PreferenceNote.h"
#include "views/SegmentedPicker.h"
#include "views/SettingsPageParts.h"
#include "views/TintedPanel.h"
#include "views/ToggleSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QJsonDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These three are translation keys. They are translated when an error is shown, so they can be
// plain constants built before any language is chosen.
const char *const nameMissing = QT_TRANSLATE_NOOP("Vastel", "请输入模板名称。");
const char *const nameTaken = QT_TRANSLATE_NOOP("Vastel", "模板名称已存在，请使用其他名称。");
// Localization::format puts the text of the offending field in place of %@.
const char *const colourInvalid = QT_TRANSLATE_NOOP("Vastel", "颜色“%@”无效：请输入六位十六进制数字，如 1F6FEB。");

// Makes a row without margins, so rows nested in a section line up with its edge. The layout has
// no owner yet; each caller must give it one through setLayout or addLayout.
QHBoxLayout *line(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A stepper followed by its unit.
QWidget *withUnit(QWidget *stepper, const QString &unit, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    QHBoxLayout *layout = line(6);
    holder->setLayout(layout);
    // The stepper arrives with a different parent and moves into the holder, so that number and
    // unit are placed in the grid as a single widget.
    stepper->setParent(holder);
    layout->addWidget(stepper);
    layout->addWidget(SettingsPageParts::caption(unit, holder));
    return holder;
}

// Carries the outcome of a Word import from the background to the editor. Without a style, the
// error holds the text to show; with one, the error stays empty.
struct ReadWord {
    std::optional<ExportTemplateStyle> style;
    QString error;
};

} // namespace

// The original and the draft both start as the given profile, and the default switch is kept twice
// in the same way. A new template therefore counts as unchanged until the user edits something.
ExportTemplateEditor::ExportTemplateEditor(const ExportTemplateFile &profile, bool makeDefault, bool isNew,
                                           FileChooser &chooser, QWidget *parent)
    : QWidget(parent)
    , m_original(profile)
    , m_originalMakeDefault(makeDefault)
    , m_draft(profile)
    , m_makeDefault(makeDefault)
    , m_isNew(isNew)
    , m_chooser(chooser)
{
    setObjectName(QStringLiteral("templateEditor"));
    const EditorFrame::Parts frame =
        EditorFrame::build(this, Localization::text(isNew ? "新建模板" : "编辑模板"), Localization::text("保存模板"),
                           SystemColor::red);
    m_scroll = frame.scroll;
    m_error = frame.error;
    connect(frame.close, &QToolButton::clicked, this, &ExportTemplateEditor::requestClose);
    connect(frame.cancel, &QPushButton::clicked, this, &ExportTemplateEditor::requestClose);
    // Both save buttons share one path; the flag is passed on to onSave, where true asks for the
    // saved template to be put to use as well.
    connect(frame.save, &QPushButton::clicked, this, [this] { save(false); });
    connect(frame.saveAndUse, &QPushButton::clicked, this, [this] { save(true); });

    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    // The key works only while the focus is in the editor or one of its children, so it leaves the
    // rest of the window alone.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { save(false); });
    // Escape is no shortcut: a shortcut is matched before an open pop-up sees the key,
    // and closed the editor instead of the pop-up.

    m_orderTabs = [frame] { EditorFrame::orderTabs(frame); };
    // Needs the scroll area and the tab order callback set above, and creates the name field that
    // the next line uses.
    buildForm();
    setFocusProxy(m_name);

    // Registers the edits with the following callbacks in order: whether anything is unsaved, what
    // to call it, how to save it, how to give it up, how to write it out as a draft, and how to
    // bring its window forward. Once closeNow() has set m_closed the first answers no, even though
    // the draft may still differ from the original.
    m_unsaved = UnsavedEdits::add({
        [this] { return !m_closed && hasChanges(); },
        [this] {
            const QString name = m_draft.name.trimmed();
            // A name made of spaces only would show up as an empty quotation, so a general wording
            // takes its place.
            return name.isEmpty() ? Localization::text("新的 Word 模板") : Localization::format("Word 模板“%@”", name);
        },
        [this] { return save(false); },
        [this] { closeNow(); },
        [this]() -> std::optional<UnsavedEdits::Draft> {
            const std::optional<QJsonObject> json = m_draft.toJson();
            // A draft that cannot be turned into JSON yields no value at all instead of an empty
            // file.
            if (!json)
                return std::nullopt;
            return UnsavedEdits::Draft{QStringLiteral("unsaved-word-template"), QStringLiteral("json"),
                                       QJsonDocument(*json).toJson()};
        },
        [this] {
            // Its window may have been closed meanwhile (the editor lives on in it).
            window()->show();
            window()->raise();
            window()->activateWindow();
        },
    });
}

// The reads on the pool hold nothing of the editor: a result for an editor that has gone
// is dropped with its watcher.
ExportTemplateEditor::~ExportTemplateEditor() = default;

// Compares with the state at opening and keeps no "touched" flag, so a change that the user takes
// back by hand counts as none. The default switch is compared separately because it is not part of
// the draft.
bool ExportTemplateEditor::hasChanges() const
{
    return m_draft != m_original || m_makeDefault != m_originalMakeDefault;
}

// Closes without asking. Saving ends here too, as does giving up the changes.
void ExportTemplateEditor::closeNow()
{
    // Set before anything else, so that whatever runs during the closing steps below already finds
    // the editor without unsaved edits.
    m_closed = true;
    // A question about unsaved changes may still be open when the editor closes by another way,
    // for instance through the save key, and it would then ask about nothing.
    if (m_closeQuestion)
        m_closeQuestion->close();
    if (onClose)
        onClose();
}

// The close button, the cancel button and Escape all come through here. The save answer needs no
// close of its own, because save() closes the editor when it succeeds and leaves it open with a
// message when it fails.
void ExportTemplateEditor::requestClose()
{
    UnsavedChangesQuestion::closeOrAsk(this, m_closeQuestion, hasChanges(), [this] { save(false); },
                                       [this] { closeNow(); });
}

void ExportTemplateEditor::keyPressEvent(QKeyEvent *event)
{
    // Only Escape on its own closes; together with a modifier it goes on to the base class like
    // any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString ExportTemplateEditor::errorMessage() const
{
    return m_errorText;
}

// Keeps the message for errorMessage() as well as showing it. An empty message takes an earlier
// one away, which the readers rely on after a success.
void ExportTemplateEditor::showError(const QString &message)
{
    m_errorText = message;
    EditorFrame::showError(m_error, message);
}

// Counts the reads in progress instead of keeping a flag, because a Word file and a picture can be
// read at the same time. If both are running the count is 2; when the first ends it is 1 and the
// progress text stays, and only at 0 does it go and the import button come back. Each call with
// true needs exactly one with false.
void ExportTemplateEditor::setReading(bool reading)
{
    m_reading += reading ? 1 : -1;
    if (m_progress)
        m_progress->setVisible(m_reading > 0);
    if (m_importButton)
        m_importButton->setEnabled(m_reading == 0);
}

// Gives the controls a way to read and edit the title style without holding a reference to it.
// Both functions go through the draft on every call, so they still reach the right style after an
// import has replaced it.
TemplateTextStyleBinding ExportTemplateEditor::bindTitle()
{
    return {[this] { return m_draft.style.title; },
            [this](const std::function<void(TemplateTextStyle &)> &edit) { edit(m_draft.style.title); }};
}

// Like bindTitle(), for one entry of the heading list. The index is checked on each call since the
// list can be exchanged: with three headings, index 3 reads as a default style and an edit to it
// does nothing.
TemplateTextStyleBinding ExportTemplateEditor::bindHeading(int index)
{
    return {[this, index] { return m_draft.style.headings.value(index); },
            [this, index](const std::function<void(TemplateTextStyle &)> &edit) {
                if (index < m_draft.style.headings.size())
                    edit(m_draft.style.headings[index]);
            }};
}

// Builds all sections from the draft and puts them into the scroll area. The member pointers to
// the name field, the progress text and the import button are set anew here, so the other methods
// work on the current form.
void ExportTemplateEditor::buildForm()
{
    // The form is made anew after an import, from the working copy; its scroll position
    // and the state of the form's parts start afresh.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("editorForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *nameRow = line(14);
    m_name = new QLineEdit(m_draft.name, form);
    m_name->setObjectName(QStringLiteral("templateName"));
    m_name->setPlaceholderText(Localization::text("模板名称"));
    m_name->setAccessibleName(Localization::text("模板名称"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    // The signal textEdited comes from typing only. When save() sets the trimmed name with
    // setText, nothing is written back.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.name = text; });
    nameRow->addWidget(m_name, 1);
    auto *defaultLabel = new QLabel(Localization::text("设为默认"), form);
    defaultLabel->setTextFormat(Qt::PlainText);
    nameRow->addWidget(defaultLabel);
    auto *makeDefault = new ToggleSwitch(Localization::text("设为默认"), form);
    makeDefault->setObjectName(QStringLiteral("makeDefaultSwitch"));
    makeDefault->setChecked(m_makeDefault);
    connect(makeDefault, &ToggleSwitch::toggled, this, [this](bool on) { m_makeDefault = on; });
    nameRow->addWidget(makeDefault);
    column->addLayout(nameRow);

    auto *importRow = line(10);
    auto *import = new QPushButton(SymbolIcon::icon(QStringLiteral("square.and.arrow.down")),
                                   Localization::text("从 Word 文件导入样式"), form);
    import->setObjectName(QStringLiteral("importWordButton"));
    import->setAutoDefault(false);
    import->setEnabled(m_reading == 0);
    // While any read is running this button is disabled, including in a form that is built during
    // one.
    connect(import, &QPushButton::clicked, this, &ExportTemplateEditor::chooseWordFile);
    m_importButton = import;
    importRow->addWidget(import);
    m_progress = new QLabel(Localization::text("正在读取…"), form);
    m_progress->setObjectName(QStringLiteral("readProgress"));
    PreferenceNote::useSecondaryColour(m_progress);
    // A form can be rebuilt while a read is under way: if a Word import finishes while a picture
    // is still loading, the count is 1 and the new form has to show the progress text from the
    // start.
    m_progress->setVisible(m_reading > 0);
    importRow->addWidget(m_progress);
    importRow->addStretch(1);
    column->addLayout(importRow);
    // The line appears only for a draft that names the document its style came from, which
    // importWordFile() fills in.
    if (m_draft.sourceDocument && !m_draft.sourceDocument->isEmpty()) {
        auto *source = new PreferenceNote(Localization::format("样式来自 %@", *m_draft.sourceDocument), form);
        source->setObjectName(QStringLiteral("sourceDocument"));
        column->addWidget(source);
    }

    column->addWidget(section(Localization::text("页边距（cm）"), QStringLiteral("doc"), marginsSection()));
    column->addWidget(section(Localization::text("页面背景"), QStringLiteral("photo"), backgroundSection()));
    column->addWidget(section(Localization::text("标题样式"), QStringLiteral("pencil.line"), headingsSection()));
    // The body style is bound in the same manner as the title, only written out in place because
    // it is used once.
    auto *body = new TemplateTextStyleEditor(
        Localization::text("正文"), QStringLiteral("body"),
        {[this] { return m_draft.style.body; },
         [this](const std::function<void(TemplateTextStyle &)> &edit) { edit(m_draft.style.body); }});
    column->addWidget(section(Localization::text("正文样式"), QStringLiteral("text.alignleft"), body));
    column->addWidget(section(Localization::text("表格样式"), QStringLiteral("tablecells"), tableSection()));
    column->addWidget(section(Localization::text("页眉页脚"), QStringLiteral("text.justify"), headerFooterSection()));

    column->addStretch(1);

    // The scroll area deletes its former widget immediately. A rebuild must therefore not be
    // started from a signal of a control inside the form, which would be destroyed while still at
    // work.
    m_scroll->setWidget(form); // the old form goes
    // The tab order was chained through controls that no longer exist, so it is set again now that
    // the new form is in place.
    if (m_orderTabs)
        m_orderTabs();
    // save() searches this widget for colour fields, so it has to be the form now on display.
    m_form = form;
}

// Frames a section's content in a card under a headline. The content widgets are built without a
// parent and get one here, which also settles who deletes them.
QWidget *ExportTemplateEditor::section(const QString &title, const QString &symbol, QWidget *content)
{
    auto *card = new TintedPanel(TintedPanel::Fill::window, 14, 0, m_scroll);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->addWidget(SettingsPageParts::headline(title, symbol, SystemColor::blue, card));
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget *ExportTemplateEditor::marginsSection()
{
    auto *holder = new QWidget;
    QHBoxLayout *row = line(10);
    holder->setLayout(row);
    // Pairs each caption and object name with a pointer to the margin it edits, so one loop can
    // build all the fields. A margin that is added to the struct needs one more entry here.
    const struct {
        const char *caption;
        const char *name;
        double PageMargins::*side;
    } sides[] = {
        {QT_TRANSLATE_NOOP("Vastel", "上"), "margin.top", &PageMargins::top},
        {QT_TRANSLATE_NOOP("Vastel", "下"), "margin.bottom", &PageMargins::bottom},
        {QT_TRANSLATE_NOOP("Vastel", "左"), "margin.left", &PageMargins::left},
        {QT_TRANSLATE_NOOP("Vastel", "右"), "margin.right", &PageMargins::right},
    };
    for (const auto &s : sides) {
        auto *panel = new TintedPanel(TintedPanel::Fill::tint, 8, 0.06, holder);
        QHBoxLayout *inner = line(6);
        inner->setContentsMargins(10, 10, 10, 10);
        panel->setLayout(inner);
        inner->addWidget(SettingsPageParts::caption(Localization::text(s.caption), panel));
        // The stepper runs from 0 to maximumMargin in steps of 0.1 with one decimal. The member
        // pointer is copied into the lambda because the table is a local and is gone when the user
        // edits: entering 2.5 in "margin.top" then sets margins.top to 2.5.
        QDoubleSpinBox *stepper = TemplateStyleControls::stepper(
            m_draft.style.margins.*(s.side), 0, maximumMargin, 0.1, 1,
            [this, side = s.side](double value) { m_draft.style.margins.*side = value; }, panel);
        stepper->setObjectName(QLatin1String(s.name));
        stepper->setAccessibleName(Localization::text(s.caption));
        inner->addWidget(stepper, 1);
        row->addWidget(panel, 1);
    }
    return holder;
}

// Shows a picker for the kind of background and beneath it a detail area that depends on the kind.
// The detail has a container and layout of its own, so that it can be exchanged without rebuilding
// the section.
QWidget *ExportTemplateEditor::backgroundSection()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_backgroundKind = new SegmentedPicker(holder);
    m_backgroundKind->setObjectName(QStringLiteral("backgroundKind"));
    m_backgroundKind->setAccessibleName(Localization::text("页面背景"));
    const std::pair<const char *, PageBackground::Kind> kinds[] = {
        {QT_TRANSLATE_NOOP("Vastel", "无背景"), PageBackground::Kind::none},
        {QT_TRANSLATE_NOOP("Vastel", "纯色"), PageBackground::Kind::solid},
        {QT_TRANSLATE_NOOP("Vastel", "图片"), PageBackground::Kind::image},
    };
    for (const auto &[title, kind] : kinds) {
        // The enum value serves as segment id and is cast back when a segment is chosen, so the
        // ids need no table of their own.
        m_backgroundKind->addSegment(Localization::text(title), int(kind))
            ->setObjectName(QStringLiteral("backgroundKind.") + rawValue(kind));
    }
    m_backgroundKind->setFixedWidth(280);
    m_backgroundKind->setSelected(int(m_draft.style.background.kind));
    // Only the kind changes: the colour and the picture stay in the working copy.
    connect(m_backgroundKind, &SegmentedPicker::chosen, this, [this](int id) {
        m_draft.style.background.kind = PageBackground::Kind(id);
        showBackgroundDetail();
    });
    column->addWidget(m_backgroundKind);
    m_backgroundDetail = new QWidget(holder);
    m_backgroundDetailLayout = new QVBoxLayout(m_backgroundDetail);
    m_backgroundDetailLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_backgroundDetail);
    // The container and its layout must exist before this call, which puts in the first detail
    // row.
    showBackgroundDetail();
    return holder;
}

// Replaces the detail row to suit the draft's current background. It runs when the section is
// built, when the kind changes and when a new picture has arrived.
void ExportTemplateEditor::showBackgroundDetail()
{
    // takeAt hands the layout item over to the caller, who has to delete it; the widget inside is
    // separate and needs its own removal. deleteLater lets a control of the old row finish the
    // event it may be handling.
    while (QLayoutItem *item = m_backgroundDetailLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const PageBackground &background = m_draft.style.background;
    // Hiding the container for "no background" keeps it from taking up room. The row below is
    // still added in that case, only empty.
    m_backgroundDetail->setVisible(background.kind != PageBackground::Kind::none);
    auto *row = new QWidget(m_backgroundDetail);
    QHBoxLayout *layout = line(8);
    row->setLayout(layout);
    if (background.kind == PageBackground::Kind::solid) {
        layout->addWidget(SettingsPageParts::caption(Localization::text("背景色"), row));
        // The callback stores the colour in the draft, and save() checks the field's text once
        // more before anything is handed on.
        QLineEdit *colour = TemplateStyleControls::colourField(background.colorHex, [this](const QString &hex) {
            m_draft.style.background.colorHex = hex;
        }, row);
        colour->setObjectName(QStringLiteral("background.colour"));
        colour->setFixedWidth(110);
        layout->addWidget(colour);
        layout->addStretch(1);
    } else if (background.kind == PageBackground::Kind::image) {
        auto *name = new QLabel(background.imageName.value_or(Localization::text("未选择图片")), row);
        name->setObjectName(QStringLiteral("backgroundPictureName"));
        name->setTextFormat(Qt::PlainText);
        PreferenceNote::useSecondaryColour(name);
        name->setMinimumWidth(40);
        // The label ignores the width its text would like to have, so a long file name cannot
        // widen the form. It gets what the button leaves over, but at least the 40 pixels set
        // above.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(name, 1);
        auto *choose = new QPushButton(Localization::text("选择图片…"), row);
        choose->setObjectName(QStringLiteral("chooseBackgroundButton"));
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, this, &ExportTemplateEditor::choosePicture);
        layout->addWidget(choose);
    }
    m_backgroundDetailLayout->addWidget(row);
}

// Gives the title and the headings a table for their text styles and a folding part for their
// paragraph spacing. Both are given the same bindings, so they edit the same styles in the draft.
QWidget *ExportTemplateEditor::headingsSection()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QList<TemplateTextStyleBinding> headings;
    // One binding is made for each heading present now. If an import brings a different number,
    // the rebuilt form makes a matching set.
    for (int i = 0; i < m_draft.style.headings.size(); ++i)
        headings.append(bindHeading(i));
    column->addWidget(new TemplateHeadingStylesTable(bindTitle(), headings, holder));
    auto *disclosure = new QToolButton(holder);
    disclosure->setObjectName(QStringLiteral("headingSpacingToggle"));
    disclosure->setText(Localization::text("标题段落间距"));
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    QFont callout = disclosure->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    disclosure->setFont(callout);
    column->addWidget(disclosure, 0, Qt::AlignLeading);
    auto *options = new TemplateHeadingParagraphOptions(bindTitle(), headings, holder);
    options->setObjectName(QStringLiteral("headingSpacing"));
    // The part is built at once and merely hidden, so opening it only changes its visibility.
    // After a rebuild it is closed again, in line with the arrow pointing right.
    options->setVisible(false);
    column->addWidget(options);
    connect(disclosure, &QToolButton::toggled, options, [disclosure, options](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        options->setVisible(open);
    });
    return holder;
}

// Lays the table settings out in three rows of three, with a line of switches below. The switches
// edit fields of the style itself, not of its table part.
QWidget *ExportTemplateEditor::tableSection()
{
    using Controls = TemplateStyleControls;
    // This reference is for the starting values only. The lambdas go through the draft instead of
    // capturing it.
    TemplateTableStyle &table = m_draft.style.table;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    // Returns the control it has named, so that naming fits inside the calls that place the
    // control in the grid.
    const auto named = [](QWidget *control, const char *name) {
        control->setObjectName(QLatin1String(name));
        return control;
    };

    auto *kind = new QComboBox(holder);
    kind->setAccessibleName(Localization::text("样式"));
    const std::pair<const char *, TemplateTableStyle::Kind> kinds[] = {
        {QT_TRANSLATE_NOOP("Vastel", "默认带边框"), TemplateTableStyle::Kind::bordered},
        {QT_TRANSLATE_NOOP("Vastel", "网格"), TemplateTableStyle::Kind::grid},
        {QT_TRANSLATE_NOOP("Vastel", "简洁"), TemplateTableStyle::Kind::minimal},
    };
    // The enum value is stored as item data and read back on a choice, so the entries can be
    // reordered without changing what is saved.
    for (const auto &[title, value] : kinds)
        kind->addItem(Localization::text(title), int(value));
    kind->setCurrentIndex(kind->findData(int(table.kind)));
    connect(kind, &QComboBox::activated, this, [this, kind](int index) {
        m_draft.style.table.kind = TemplateTableStyle::Kind(kind->itemData(index).toInt());
    });
    grid->addWidget(Controls::captioned(Localization::text("样式"), named(kind, "table.kind"), holder), 0, 0);
    // Whole units only: the step is 1 and there are no decimals, while the spacing after the table
    // further down moves by 0.5 and shows one decimal.
    QDoubleSpinBox *padding = Controls::stepper(table.cellPadding, 0, ExportTemplateStyle::maximumCellPadding, 1, 0,
        [this](double value) { m_draft.style.table.cellPadding = value; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("单元格边距"),
                                        withUnit(named(padding, "table.cellPadding"), Localization::text("磅"), holder),
                                        holder), 0, 1);
    QComboBox *textAlignment = Controls::alignmentPicker(table.textAlignment,
        [this](TemplateAlignment value) { m_draft.style.table.textAlignment = value; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("文字对齐"), named(textAlignment, "table.textAlignment"),
                                        holder), 0, 2);

    QDoubleSpinBox *after = Controls::stepper(table.afterSpacing, 0, ExportTemplateStyle::maximumTableSpacing, 0.5, 1,
        [this](double value) { m_draft.style.table.afterSpacing = value; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("表格后间距"),
                                        withUnit(named(after, "table.afterSpacing"), Localization::text("行"), holder),
                                        holder), 1, 0);
    auto *autoHeader = new QCheckBox(Localization::text("AI 自动起表名"), holder);
    autoHeader->setChecked(table.autoHeader);
    connect(autoHeader, &QCheckBox::toggled, this, [this](bool on) { m_draft.style.table.autoHeader = on; });
    grid->addWidget(named(autoHeader, "table.autoHeader"), 1, 1, Qt::AlignLeading | Qt::AlignBottom);
    QComboBox *headerAlignment = Controls::alignmentPicker(table.headerAlignment,
        [this](TemplateAlignment value) { m_draft.style.table.headerAlignment = value; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("表名对齐"), named(headerAlignment, "table.headerAlignment"),
                                        holder), 1, 2);

    // The list for orFollowBody also offers to follow the body font, so a table does not need a
    // font of its own.
    QComboBox *chinese = Controls::fontPicker(table.chineseFont, Controls::FontList::orFollowBody,
        [this](const QString &font) { m_draft.style.table.chineseFont = font; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("中文字体"), named(chinese, "table.chineseFont"), holder), 2, 0);
    QComboBox *western = Controls::fontPicker(table.westernFont, Controls::FontList::orFollowBody,
        [this](const QString &font) { m_draft.style.table.westernFont = font; }, holder);
    grid->addWidget(Controls::captioned(Localization::text("西文字体"), named(western, "table.westernFont"), holder), 2, 1);
    // 0 stands for "follow the body", which stores no size.
    auto *size = new QComboBox(holder);
    size->setAccessibleName(Localization::text("字号"));
    size->addItem(Localization::text("跟随正文"), 0);
    // A stored size such as 13 is passed along with the fixed list. Without a stored size 12 is
    // passed, which the list already contains.
    for (qint64 points : Controls::sizeEntries(table.fontSize.value_or(12), {9, 10, 11, 12, 14, 16}))
        size->addItem(Localization::format("%@ pt", points), points);
    // No stored size becomes 0 and so finds the first entry, "跟随正文".
    size->setCurrentIndex(size->findData(table.fontSize.value_or(0)));
    connect(size, &QComboBox::activated, this, [this, size](int index) {
        const qint64 points = size->itemData(index).toLongLong();
        // The way back: choosing the first entry gives 0 and clears the size, while "14 pt" stores
        // 14. A literal 0 is never stored as a size.
        m_draft.style.table.fontSize = points == 0 ? std::nullopt : std::optional<qint64>(points);
    });
    grid->addWidget(Controls::captioned(Localization::text("字号"), named(size, "table.fontSize"), holder), 2, 2);
    // The controls use columns 0 to 2. The empty column 3 takes the spare width, so they keep
    // together at the leading edge.
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);

    const struct {
        const char *title;
        const char *name;
        bool ExportTemplateStyle::*field;
    } switches[] = {
        {QT_TRANSLATE_NOOP("Vastel", "表头加粗"), "table.headerBold", &ExportTemplateStyle::tableHeaderBold},
        {QT_TRANSLATE_NOOP("Vastel", "表头底纹"), "table.headerShading", &ExportTemplateStyle::tableHeaderShading},
        {QT_TRANSLATE_NOOP("Vastel", "显示表格边框"), "table.borders", &ExportTemplateStyle::tableBorders},
    };
    QHBoxLayout *switchRow = line(18);
    for (const auto &s : switches) {
        auto *box = new QCheckBox(Localization::text(s.title), holder);
        box->setChecked(m_draft.style.*(s.field));
        // The member pointer is captured by value, since the table of switches is a local of this
        // function.
        connect(box, &QCheckBox::toggled, this, [this, field = s.field](bool on) { m_draft.style.*field = on; });
        switchRow->addWidget(named(box, s.name));
    }
    switchRow->addStretch(1);
    column->addLayout(switchRow);
    return holder;
}

// Edits the header and footer texts and the place, font and size of the page number. The font and
// size stay editable when the page number is not shown, so they are kept for when it is.
QWidget *ExportTemplateEditor::headerFooterSection()
{
    using Controls = TemplateStyleControls;
    // Supplies the starting values only, as in the table section.
    TemplateHeaderFooter &hf = m_draft.style.headerFooter;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QLineEdit(hf.headerText, holder);
    header->setObjectName(QStringLiteral("header.text"));
    header->setPlaceholderText(Localization::text("页眉文字"));
    connect(header, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.style.headerFooter.headerText = text; });
    column->addWidget(header);
    auto *footer = new QLineEdit(hf.footerText, holder);
    footer->setObjectName(QStringLiteral("footer.text"));
    footer->setPlaceholderText(Localization::text("页脚文字"));
    connect(footer, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.style.headerFooter.footerText = text; });
    column->addWidget(footer);

    QHBoxLayout *numbers = line(10);
    auto *label = new QLabel(Localization::text("页码"), holder);
    label->setTextFormat(Qt::PlainText);
    numbers->addWidget(label);
    auto *position = new QComboBox(holder);
    position->setObjectName(QStringLiteral("pageNumber.position"));
    position->setAccessibleName(Localization::text("页码"));
    label->setBuddy(position);
    const std::pair<const char *, TemplateHeaderFooter::PageNumber> places[] = {
        {QT_TRANSLATE_NOOP("Vastel", "不显示"), TemplateHeaderFooter::PageNumber::none},
        {QT_TRANSLATE_NOOP("Vastel", "左侧页码"), TemplateHeaderFooter::PageNumber::left},
        {QT_TRANSLATE_NOOP("Vastel", "居中页码"), TemplateHeaderFooter::PageNumber::center},
        {QT_TRANSLATE_NOOP("Vastel", "右侧页码"), TemplateHeaderFooter::PageNumber::right},
    };
    for (const auto &[title, value] : places)
        position->addItem(Localization::text(title), int(value));
    position->setCurrentIndex(position->findData(int(hf.pageNumber)));
    connect(position, &QComboBox::activated, this, [this, position](int index) {
        // The item data holds the enum value that was put in above, so the cast gives back one of
        // the four places.
        m_draft.style.headerFooter.pageNumber = TemplateHeaderFooter::PageNumber(position->itemData(index).toInt());
    });
    numbers->addWidget(position);
    QComboBox *font = Controls::fontPicker(hf.pageNumberFont, Controls::FontList::orFollowBody,
        [this](const QString &name) { m_draft.style.headerFooter.pageNumberFont = name; }, holder);
    font->setObjectName(QStringLiteral("pageNumber.font"));
    numbers->addWidget(font);
    // The stepper works in double and the draft stores an integer. With a step of 1 and no
    // decimals the cast loses nothing: 9.0 is stored as 9.
    QDoubleSpinBox *size = Controls::stepper(double(hf.pageNumberSize), 6, 24, 1, 0,
        [this](double value) { m_draft.style.headerFooter.pageNumberSize = qint64(value); }, holder);
    size->setObjectName(QStringLiteral("pageNumber.size"));
    size->setSuffix(QStringLiteral(" pt"));
    size->setAccessibleName(Localization::text("页码字号"));
    numbers->addWidget(size);
    numbers->addStretch(1);
    column->addLayout(numbers);
    return holder;
}

// Checks the colours, then the name, then lets the owner store the draft, and closes last. Any
// failure shows a message, returns false and leaves the editor open with the edits intact. The
// order matters because onSave must not run before the checks have passed.
bool ExportTemplateEditor::save(bool activate)
{
    // A colour that is no colour is said before anything is stored, rather than dropped.
    if (m_form) {
        // The search covers all levels of the form, so colour fields nested in the heading and
        // body editors are found along with the background's.
        for (QLineEdit *field : m_form->findChildren<QLineEdit *>()) {
            if (TemplateStyleControls::isColourField(field) && !TemplateStyleControls::holdsValidColour(field)) {
                showError(Localization::format(colourInvalid, field->text()));
                // The field may lie outside the visible part of the form, so it is scrolled into
                // view and focused for correction. The first invalid field ends the search, and
                // any others are reported on later attempts.
                m_scroll->ensureWidgetVisible(field);
                field->setFocus();
                return false;
            }
        }
    }
    const QString name = m_draft.name.trimmed();
    if (name.isEmpty()) {
        showError(Localization::text(nameMissing));
        return false;
    }
    // The trimmed name goes into the draft, so " A " is stored as "A". This happens before onSave,
    // and the name stays trimmed even if saving is then refused.
    m_draft.name = name;
    // Brings the field into line with the draft, and leaves it alone when the text is already
    // right so that the cursor does not jump.
    if (m_name && m_name->text() != name)
        m_name->setText(name);
    QString error;
    // The owner does the storing and reports a problem through the error text. A refusal without a
    // text is shown as a name already in use.
    if (!onSave || !onSave(m_draft, m_makeDefault, activate, &error)) {
        showError(error.isEmpty() ? Localization::text(nameTaken) : error);
        return false;
    }
    closeNow();
    return true;
}

void ExportTemplateEditor::chooseWordFile()
{
    // The chooser answers through a callback, and the editor may have been destroyed by then; the
    // guarded pointer is null in that case. An answer without a path is ignored as well.
    QPointer<ExportTemplateEditor> self(this);
    m_chooser.chooseOpenFile({Localization::text("从 Word 文件导入样式"), Localization::text("Word 文档"),
                              {QStringLiteral("docx")}},
                             [self](const std::optional<QString> &path) {
                                 if (self && path)
                                     self->importWordFile(*path);
                             });
}

// Reads the file in the background and takes over its style when the result is back. Until then
// the form stays usable, and edits to the style made in the meantime are replaced by the file's
// values.
void ExportTemplateEditor::importWordFile(const QString &path)
{
    // Each read gets a number of its own. If read 2 starts before read 1 has returned, the result
    // of read 1 finds m_wordGeneration at 2 and is dropped, so the file chosen last wins no matter
    // which read finishes first.
    const quint64 generation = ++m_wordGeneration;
    setReading(true);
    // Runs away from the editor's thread and captures only a copy of the path. It must not touch
    // the draft or any widget, so failures are carried back as text in the result.
    const auto read = [path] {
        WordTemplateImportError error;
        ReadWord result;
        result.style = WordTemplateImporter::read(path, &error);
        if (!result.style)
            result.error = error.localizedDescription();
        return result;
    };
    inBackground<ReadWord>(this, read, [this, generation, path](const ReadWord &result) {
        // Comes before the generation check on purpose: an outdated read was counted too, and
        // skipping it here would leave the progress text on for good.
        setReading(false);
        if (generation != m_wordGeneration)
            return; // another read was started since
        if (!result.style) {
            // A failed read changes neither the draft nor the form; the message is all the user
            // sees of it.
            showError(result.error);
        } else {
            // An earlier failure no longer stands once a file has been read.
            showError(QString());
            // Every section takes the file's values; name and default switch stay.
            m_draft.style = *result.style;
            // Only the file name is kept and not the folder, so "/docs/A.docx" is remembered as
            // "A.docx".
            m_draft.sourceDocument = QFileInfo(path).fileName();
            // The controls still show the values from before the import, because they write to the
            // draft but do not watch it.
            buildForm();
        }
        // Comes last, so a listener finds the new form in place. It is sent after a failure too,
        // but not for a read that was overtaken.
        Q_EMIT readFinished();
    });
}

void ExportTemplateEditor::choosePicture()
{
    QPointer<ExportTemplateEditor> self(this);
    m_chooser.chooseOpenFile({Localization::text("选择背景图片"), Localization::text("图片"),
                              {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                               QStringLiteral("gif"), QStringLiteral("webp")}},
                             [self](const std::optional<QString> &path) {
                                 if (self && path)
                                     self->takePicture(*path);
                             });
}

// Follows the same path as importWordFile(), but with its own counter, so a Word import and a
// picture read do not cancel each other.
void ExportTemplateEditor::takePicture(const QString &path)
{
    const quint64 generation = ++m_pictureGeneration;
    setReading(true);
    inBackground<BackgroundPicture::Result>(
        this, [path] { return BackgroundPicture::read(path); },
        [this, generation](const BackgroundPicture::Result &result) {
            setReading(false);
            if (generation != m_pictureGeneration)
                return;
            // A result without bytes is a failure, and the picture chosen before stays in the
            // draft.
            if (!result.bytes) {
                showError(result.error);
            } else {
                showError(QString());
                // The picture's bytes themselves go into the draft, not the path, so the template
                // does not depend on the file staying where it is.
                m_draft.style.background.imageData = result.bytes;
                m_draft.style.background.imageName = result.name;
                // Only the detail row shows the picture's name, so the rest of the form is left
                // alone, with its scroll position and open parts.
                showBackgroundDetail();
            }
            Q_EMIT readFinished();
        });
}
