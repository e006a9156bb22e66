/*
 * Edits one prompt template on a working copy and writes it to the preferences only on saving.
 * Edits to the name, the text or the icon change m_template and end in refresh(), which marks the
 * chosen icon and decides whether saving is allowed; m_original stays as it was opened and serves
 * for detecting changes. Saving and deleting end with the finished signal, while the cancel button
 * only emits cancelled and leaves the decision to the surrounding sheet. openSheet() supplies that
 * sheet and connects both signals, and the editor also registers itself with UnsavedEdits so that
 * pending changes can be handled from outside.
 */
#include "aisettings/PromptEditorView.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "desktop/FixedSizeWindow.h"
#include "desktop/UnsavedChangesQuestion.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/DeletionQuestion.h"
#include "views/HairlineFrame.h"
#include "views/LongLineTextEdit.h"
#include "views/MenuAction.h"
#include "views/PreferenceNote.h"
#include "views/SettingsPageParts.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wider than the 28 pixel glyph frame, which leaves 3 pixels on either side of it in the cell.
constexpr int cellWidth = 34;
constexpr int cellSpacing = 6;
constexpr QSize glyphFrame(28, 24);
constexpr int glyphEdge = 15;

// One icon of the row: the symbol in a 28 × 24 frame, on a faint accent-coloured
// rounded rectangle and in the accent colour while it is the chosen one.
class IconCell final : public QAbstractButton {
public:
    IconCell(const QString &icon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        setObjectName(QStringLiteral("promptIcon.") + icon);
        const QString title = PromptEditorView::iconTitle(icon);
        setAccessibleName(title);
        setToolTip(title);
        setCheckable(true);
        // Focus comes by the Tab key and not by a click, so choosing an icon with the mouse does
        // not move the focus away from a text field.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(cellWidth, glyphFrame.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taken from the active group on purpose, so that the chosen icon keeps its accent colour
        // while the window is inactive.
        const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        QRectF frame(QPointF(0, 0), QSizeF(glyphFrame));
        frame.moveCenter(QRectF(rect()).center());
        QPainterPath shape;
        shape.addRoundedRect(frame, 5, 5);
        if (isChecked())
            painter.fillPath(shape, SystemColor::faded(accent, 0.18));
        if (hasFocus()) {
            painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
            painter.drawPath(shape);
        }
        const QColor tint = isChecked() ? accent : SystemColor::secondary(palette());
        const QPixmap glyph = SymbolIcon::tinted(m_icon, glyphEdge, tint, devicePixelRatioF());
        QRectF target(0, 0, glyphEdge, glyphEdge);
        target.moveCenter(frame.center());
        // The whole pixmap is fitted into the 15 by 15 target in logical units, so its own pixel
        // count, rendered for the screen's device pixel ratio, affects only the sharpness and not
        // the size.
        painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    }

private:
    QString m_icon;
};

// A block's caption: callout size, secondary colour.
QLabel *blockCaption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(Localization::text(text), parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(PreferenceNote::calloutPixelSize);
    label->setFont(font);
    PreferenceNote::useSecondaryColour(label);
    return label;
}

QVBoxLayout *block(QVBoxLayout *form)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    form->addLayout(column);
    return column;
}

bool blank(const QString &text)
{
    // Text made of whitespace alone counts as blank, so "  " is treated like an empty field.
    return text.trimmed().isEmpty();
}

} // namespace

PromptEditorView::PromptEditorView(AppPreferences &preferences, const PromptTemplate &promptTemplate, bool isNew,
                                   QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_original(promptTemplate)
    , m_template(promptTemplate)
    , m_isNew(isNew)
{
    setObjectName(QStringLiteral("promptEditor"));
    setFixedWidth(formWidth);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);

    m_title = new QLabel(Localization::text(isNew ? "添加提示词" : "编辑提示词"), this);
    m_title->setObjectName(QStringLiteral("promptEditorTitle"));
    QFont headline = m_title->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    form->addWidget(m_title);

    QVBoxLayout *icons = block(form);
    icons->addWidget(blockCaption("图标", this));
    auto *grid = new QHBoxLayout;
    grid->setSpacing(cellSpacing);
    grid->addStretch(1);
    for (const QString &icon : PromptTemplate::iconChoices()) {
        auto *cell = new IconCell(icon, this);
        // The icon name is captured by value, since the loop variable is gone by the time a cell
        // is clicked.
        connect(cell, &QAbstractButton::clicked, this, [this, icon] { chooseIcon(icon); });
        m_cells.insert(icon, cell);
        grid->addWidget(cell);
    }
    grid->addStretch(1);
    icons->addLayout(grid);

    QVBoxLayout *name = block(form);
    name->addWidget(blockCaption("名称", this));
    m_name = new QLineEdit(m_template.title, this);
    m_name->setObjectName(QStringLiteral("promptNameField"));
    m_name->setPlaceholderText(Localization::text("例如：提取要点"));
    m_name->setAccessibleName(Localization::text("名称"));
    name->addWidget(m_name);

    QVBoxLayout *prompt = block(form);
    prompt->addWidget(blockCaption("提示词", this));
    m_prompt = new LongLineTextEdit(this);
    // Filled before textChanged is connected below, so loading the text does not pass for an edit.
    m_prompt->setText(m_template.prompt);
    m_prompt->setObjectName(QStringLiteral("promptTextField"));
    m_prompt->setFrameShape(QFrame::NoFrame);
    // Tab leaves the field instead of inserting a tab character, which keeps the buttons reachable
    // from the keyboard.
    m_prompt->setTabChangesFocus(true);
    m_prompt->setMinimumHeight(120);
    m_prompt->setAccessibleName(Localization::text("提示词"));
    prompt->addWidget(new HairlineFrame(m_prompt, this));
    prompt->addWidget(SettingsPageParts::caption(Localization::text("选中的内容会附加在提示词之后一起发送给服务。"), this));

    auto *buttons = new QHBoxLayout;
    // A new template is not stored yet, so it gets no delete button and m_delete is not assigned
    // here.
    if (!isNew) {
        m_delete = MenuAction{Localization::text("删除"), QString(), MenuAction::Role::destructive,
                              [this] {
                                  // A second click while the question is open must not raise
                                  // another one.
                                  if (m_deleteQuestion)
                                      return;
                                  // Asks about the title the template was opened with, not one
                                  // being typed, because that is the name the user knows the
                                  // stored prompt by.
                                  m_deleteQuestion = askBeforeDeleting(this, m_original.title, [this](bool confirmed) {
                                      if (confirmed)
                                          deleteTemplate();
                                  });
                              }}
                       .makeButton(this);
        m_delete->setObjectName(QStringLiteral("promptDeleteButton"));
        buttons->addWidget(m_delete);
    }
    buttons->addStretch(1);
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_cancel->setObjectName(QStringLiteral("promptCancelButton"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &PromptEditorView::cancelled);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(Localization::text("保存"), this);
    m_save->setObjectName(QStringLiteral("promptSaveButton"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &PromptEditorView::save);
    buttons->addWidget(m_save);
    form->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_template.title = text;
        refresh();
    });
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        m_template.prompt = m_prompt->text();
        refresh();
    });
    // Sets the first state by hand: the current icon is marked and, for a template with a blank
    // name or text, saving is disabled.
    refresh();

    // Neither save() nor deleteTemplate() updates m_original, so hasChanges() may stay true after
    // them; this flag is what ends the unsaved state. It is connected before openSheet() adds its
    // handler, and slots run in the order of connection, so the flag is set before the sheet
    // closes.
    connect(this, &PromptEditorView::finished, this, [this] { m_finished = true; });
    // The functions passed in order tell whether edits are pending, name them, save them, drop
    // them, return them as a draft and bring the editor to the front. They capture this and read
    // the working copy at the time of the call.
    m_unsaved = UnsavedEdits::add({
        [this] { return !m_finished && hasChanges(); },
        [this] {
            return blank(m_template.title) ? Localization::text("新的提示词")
                                           : Localization::format("提示词“%@”", m_template.title.trimmed());
        },
        [this] {
            // save() returns silently when a field is blank, so the check is made here first to
            // report that nothing was stored.
            if (!canSave())
                return false;
            save();
            return true;
        },
        [this] { Q_EMIT finished(); },
        [this] {
            // A draft is made even when saving is not allowed. Title "A" and prompt "B" give the
            // UTF-8 text "A", an empty line, then "B" with a closing line break.
            return std::optional<UnsavedEdits::Draft>(UnsavedEdits::Draft{
                QStringLiteral("unsaved-prompt"), QStringLiteral("txt"),
                (m_template.title + QStringLiteral("\n\n") + m_template.prompt + u'\n').toUtf8()});
        },
        [this] {
            // Its window may have been closed meanwhile (the editor lives on in it).
            window()->show();
            window()->raise();
            window()->activateWindow();
        },
    });
}

namespace {

// The editor's sheet: Escape, the window's close button and "取消" reject it, and a
// rejection with changes asks first.
class PromptEditorSheet final : public QDialog {
public:
    using QDialog::QDialog;
    // Set by openSheet() once the editor exists; until then it is null and the sheet counts as
    // having no changes.
    PromptEditorView *editor = nullptr;

    void reject() override
    {
        // The closing action names QDialog::reject() explicitly, because a plain reject() would
        // land here again and repeat the question while the changes remain. The saving action
        // needs no closing of its own: save() emits finished, which closes the sheet, and with a
        // blank field it does nothing and the sheet stays.
        UnsavedChangesQuestion::closeOrAsk(this, m_question, editor && editor->hasChanges(), [this] { editor->save(); },
                                           [this] { QDialog::reject(); });
    }

private:
    QPointer<QMessageBox> m_question;
};

} // namespace

QDialog *PromptEditorView::openSheet(QWidget *host, AppPreferences &preferences, const PromptTemplate &promptTemplate,
                                     bool isNew)
{
    auto *sheet = new PromptEditorSheet(host, FixedSizeWindow::flags(Qt::Dialog));
    sheet->setObjectName(QStringLiteral("promptEditorSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(Localization::text(isNew ? "添加提示词" : "编辑提示词"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *editor = new PromptEditorView(preferences, promptTemplate, isNew, sheet);
    sheet->editor = editor;
    layout->addWidget(editor);
    // Escape and the window's close button reject the sheet: nothing is written.
    QPointer<QDialog> guard(sheet);
    // Uses done() and not reject(), which would ask about changes that have just been saved or
    // dropped. The result code is therefore Rejected even after a save, so it does not tell
    // whether anything was stored.
    connect(editor, &PromptEditorView::finished, sheet, [guard] {
        if (guard)
            guard->done(QDialog::Rejected);
    });
    // Cancelling goes through the overridden reject() and so can still lead to the question about
    // unsaved changes.
    connect(editor, &PromptEditorView::cancelled, sheet, &QDialog::reject);
    sheet->open();
    editor->nameField()->setFocus();
    // The sheet is already open and deletes itself on closing, so a caller that keeps this pointer
    // needs a guarded one such as QPointer.
    return sheet;
}

QString PromptEditorView::iconTitle(const QString &icon)
{
    // Built once and holding untranslated texts; the translation is looked up at each call.
    static const QHash<QString, const char *> titles = {
        {QStringLiteral("list.bullet"), QT_TRANSLATE_NOOP("Vastel", "列表")},
        {QStringLiteral("text.badge.checkmark"), QT_TRANSLATE_NOOP("Vastel", "校对")},
        {QStringLiteral("doc.plaintext"), QT_TRANSLATE_NOOP("Vastel", "纯文本")},
        {QStringLiteral("highlighter"), QT_TRANSLATE_NOOP("Vastel", "荧光笔")},
        {QStringLiteral("checklist"), QT_TRANSLATE_NOOP("Vastel", "清单")},
        {QStringLiteral("face.smiling"), QT_TRANSLATE_NOOP("Vastel", "笑脸")},
        {QStringLiteral("envelope"), QT_TRANSLATE_NOOP("Vastel", "信封")},
        {QStringLiteral("chart.bar"), QT_TRANSLATE_NOOP("Vastel", "图表")},
        {QStringLiteral("arrow.2.squarepath"), QT_TRANSLATE_NOOP("Vastel", "改写")},
        {QStringLiteral("arrow.triangle.branch"), QT_TRANSLATE_NOOP("Vastel", "分支")},
        {QStringLiteral("globe"), QT_TRANSLATE_NOOP("Vastel", "地球")},
        {QStringLiteral("sparkles"), QT_TRANSLATE_NOOP("Vastel", "闪光")},
    };
    const auto found = titles.constFind(icon);
    // An icon missing from the table is shown under its own symbol name, so "globe" gives its
    // translated title while an unlisted "star" would give "star".
    return found == titles.constEnd() ? icon : Localization::text(*found);
}

PromptTemplate PromptEditorView::workingCopy() const
{
    return m_template;
}

bool PromptEditorView::hasChanges() const
{
    // Compares the three fields that can be edited here, character by character: an added trailing
    // space is a change, and typing something and removing it again is not.
    return m_template.icon != m_original.icon || m_template.title != m_original.title
        || m_template.prompt != m_original.prompt;
}

bool PromptEditorView::canSave() const
{
    return !blank(m_template.title) && !blank(m_template.prompt);
}

void PromptEditorView::chooseIcon(const QString &icon)
{
    // A click on the cell already chosen unchecks it, as with any checkable button. The refresh()
    // below checks it again, so the choice cannot be switched off.
    m_template.icon = icon;
    refresh();
}

void PromptEditorView::save()
{
    // Repeated here because save() can be called without the button, which is disabled for a blank
    // name or text.
    if (!canSave())
        return;
    // Stored as typed: the trimming above only decides whether saving is allowed.
    m_preferences.savePromptTemplate(m_template);
    Q_EMIT finished();
}

void PromptEditorView::deleteTemplate()
{
    // A new template was never stored by this editor, so there is nothing to remove and finished
    // is not emitted.
    if (m_isNew)
        return;
    m_preferences.deletePromptTemplate(m_template.id);
    Q_EMIT finished();
}

QMessageBox *PromptEditorView::askBeforeDeleting(QWidget *parent, const QString &title,
                                               std::function<void(bool)> answered)
{
    // Only asks and uses none of the editor's state; the deletion itself is up to the callback,
    // which receives the decision.
    return DeletionQuestion::ask(
        parent,
        {QStringLiteral("deletePromptAlert"), Localization::text("删除提示词"),
         Localization::format("删除提示词“%@”？", DeletionQuestion::named(title)),
         Localization::text("删除后无法恢复该提示词。"), Localization::text("删除"), QStringLiteral("confirmDeletePrompt")},
        std::move(answered));
}

// Can be called after any edit without starting a loop: setChecked() emits toggled but not
// clicked, and clicked is the only cell signal that leads to chooseIcon().
void PromptEditorView::refresh()
{
    // A stored icon the editor does not offer stays, with no cell marked.
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
        it.value()->setChecked(it.key() == m_template.icon);
    m_save->setEnabled(canSave());
}
