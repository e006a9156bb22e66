/*
 * Builds a fixed-size, window-modal dialog that edits one image export style. The controls start
 * from a working copy of the session's profile, and their handlers write each change back into
 * that copy; the typed name alone stays in its field until it is needed. Closing compares both
 * with the session and asks first when they differ. Saving commits the number fields, checks the
 * name, clamps a second copy and hands it to the store, so the store sees nothing before that. A
 * refused save leaves the dialog open with a message.
 */
#include "exporttemplates/ImageStyleEditor.h"

#include "appearance/SystemColor.h"
#include "desktop/FixedSizeWindow.h"
#include "desktop/UnsavedChangesQuestion.h"
#include "desktop/VisibleFocus.h"
#include "exporttemplates/EditorFrame.h"
#include "settings/Localization.h"
#include "store/ImageExportTemplateStore.h"
#include "views/HexColorWell.h"
#include "views/NumberField.h"
#include "views/PreferenceNote.h"
#include "views/SettingsPageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog never resizes, so a form taller than this is reached by scrolling inside the frame.
constexpr int sheetWidth = 560;
constexpr int sheetHeight = 540;

QLabel *secondary(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like HTML would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    PreferenceNote::useSecondaryColour(label);
    return label;
}

// A group of rows under its title (12 px, semibold, secondary).
QWidget *section(const QString &title, const QList<QLayout *> &rows, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *heading = secondary(title, group);
    QFont font = heading->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    // The column is already installed on group, so adding a row also moves the row's widgets from
    // the parent they were made with to group.
    for (QLayout *row : rows)
        column->addLayout(row);
    return group;
}

// The layout has no parent yet: the caller must add it to another layout or set it on a widget,
// which then owns it. The margins are zeroed because numberField() and colorWell() set it on a
// holder widget, where the style's default margins would push label and field out of line with
// their neighbours.
QHBoxLayout *row(int spacing = 12)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Each entry pairs the text shown with the value stored, so the profile does not depend on the
// interface language.
QComboBox *popUp(const QString &label, const QList<QPair<QString, QString>> &entries, const QString &current,
                 QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(label);
    for (const auto &entry : entries)
        box->addItem(entry.first, entry.second);
    // A value that is not among the entries gives index -1: the box shows no choice and the
    // profile keeps its value until the person picks one.
    box->setCurrentIndex(box->findData(current));
    return box;
}

} // namespace

// The names offered by both font menus, in menu order. The list is built on the first call and
// lives as long as the program, so the returned reference stays valid.
const QStringList &ImageStyleEditor::fontOptions()
{
    static const QStringList fonts = {
        QStringLiteral("PingFang SC"),        QStringLiteral("Smiley Sans"),      QStringLiteral("Source Han Serif SC"),
        QStringLiteral("Source Han Sans SC"), QStringLiteral("Hiragino Sans GB"), QStringLiteral("Songti SC"),
        QStringLiteral("Kaiti SC"),           QStringLiteral("Arial"),            QStringLiteral("Helvetica Neue"),
        QStringLiteral("Menlo"),
    };
    return fonts;
}

// Remembers which template was active before anything is stored, because creating a style changes
// that and save() may have to put it back.
ImageStyleEditor::ImageStyleEditor(const ImageStyleEditorSession &session, ImageExportTemplateStore &store,
                                   QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_store(store)
    , m_profile(session.profile)
    , m_previousActiveID(store.activeTemplateID())
{
    setObjectName(QStringLiteral("imageStyleEditor"));
    const QString title = Localization::text(session.isNew ? "新建风格" : "编辑风格");
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setWindowFlags(FixedSizeWindow::flags(Qt::Dialog));
    setFixedSize(sheetWidth, sheetHeight);
    const EditorFrame::Parts frame = EditorFrame::build(this, title, Localization::text("保存风格"), SystemColor::orange);
    m_error = frame.error;
    // Must come before the lines below: buildForm() creates m_name, which the focus call, reject()
    // and the UnsavedEdits callbacks use without a null check. The scroll area takes ownership of
    // the form.
    frame.scroll->setWidget(buildForm());
    EditorFrame::orderTabs(frame);
    // It opens with the keyboard in the name, drawn as a Tab stop is.
    m_name->setFocus(Qt::OtherFocusReason);
    VisibleFocus::install(this);
    // reject() is virtual, so these connections reach the override in this class and ask about
    // changes, as Escape does through QDialog.
    connect(frame.close, &QToolButton::clicked, this, &QDialog::reject);
    connect(frame.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(frame.save, &QPushButton::clicked, this, [this] { save(false); });
    connect(frame.saveAndUse, &QPushButton::clicked, this, [this] { save(true); });
    // The platform's save key does what the plain save button does: it stores without making the
    // style active.
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(false); });

    // The callbacks through which unsaved work is found, named, saved, discarded, kept as a draft
    // and brought to the front. The visibility test matters after a save: accept() hides the
    // dialog, but the working copy still differs from the session, so hasChanges() alone would go
    // on reporting it.
    m_unsaved = UnsavedEdits::add({
        [this] { return isVisible() && hasChanges(); },
        [this] {
            const QString name = m_name->text().trimmed();
            return name.isEmpty() ? Localization::text("新的图片风格") : Localization::format("图片风格“%@”", name);
        },
        [this] { return save(false); },
        [this] {
            if (m_closeQuestion)
                m_closeQuestion->close();
            // Calls the base class directly; the override would see the changes and ask again.
            QDialog::reject();
        },
        [this]() -> std::optional<UnsavedEdits::Draft> {
            // The name is taken from the field because m_profile still holds the one the editor
            // opened with. It is neither trimmed nor checked, so a half-typed name is kept as it
            // is.
            ImageExportTemplateFile draft = m_profile;
            draft.name = m_name->text();
            return UnsavedEdits::Draft{QStringLiteral("unsaved-image-style"), QStringLiteral("json"),
                                       QJsonDocument(draft.toJson()).toJson()};
        },
        [this] {
            raise();
            activateWindow();
        },
    });
}

QWidget *ImageStyleEditor::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("styleEditorForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);
    // Used here only to read starting values; the handlers go through m_profile.style themselves.
    ImageExportStyle &style = m_profile.style;

    auto *nameRow = row(0);
    QLabel *nameLabel = new QLabel(Localization::text("风格名称"), form);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFixedWidth(100);
    nameRow->addWidget(nameLabel);
    m_name = new QLineEdit(m_profile.name, form);
    m_name->setObjectName(QStringLiteral("styleName"));
    m_name->setPlaceholderText(Localization::text("风格名称"));
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(m_name, 1);
    column->addLayout(nameRow);

    const QString size = Localization::text("字号");
    const QString colour = Localization::text("颜色");
    auto *cover = row();
    cover->addWidget(fontMenu(&ImageExportStyle::coverFont, "coverFont", form));
    cover->addWidget(numberField(size, &ImageExportStyle::coverSize, ImageExportStyle::minimumCoverSize,
                                 ImageExportStyle::maximumCoverSize, "coverSize", form));
    cover->addWidget(colorWell(colour, &ImageExportStyle::coverColor, "coverColor", form));
    cover->addStretch(1);
    column->addWidget(section(Localization::text("封面标题"), {cover}, form));

    auto *body = row();
    body->addWidget(fontMenu(&ImageExportStyle::bodyFont, "bodyFont", form));
    body->addWidget(numberField(size, &ImageExportStyle::bodySize, ImageExportStyle::minimumBodySize,
                                ImageExportStyle::maximumBodySize, "bodySize", form));
    body->addWidget(colorWell(colour, &ImageExportStyle::bodyColor, "bodyColor", form));
    body->addStretch(1);
    auto *lines = row();
    // numberField() binds int members, whereas this value is taken as a double, so the field is
    // wired by hand. It needs its own entry in m_numbers, or save() would not commit a line height
    // still being typed.
    auto *lineHeight = new NumberField(style.lineHeight, ImageExportStyle::minimumLineHeight,
                                       ImageExportStyle::maximumLineHeight, 1, form);
    lineHeight->setObjectName(QStringLiteral("lineHeight"));
    lineHeight->setFixedWidth(62);
    lineHeight->setAccessibleName(Localization::text("行高"));
    connect(lineHeight, &NumberField::valueEdited, this, [this](double value) { m_profile.style.lineHeight = value; });
    m_numbers.append(lineHeight);
    auto *lineHeightPair = row(4);
    lineHeightPair->addWidget(secondary(Localization::text("行高"), form));
    lineHeightPair->addWidget(lineHeight);
    lines->addLayout(lineHeightPair);
    QComboBox *theme = popUp(Localization::text("主题"),
                             {{Localization::text("浅色"), QStringLiteral("浅色")},
                              {Localization::text("深色"), QStringLiteral("深色")}},
                             style.theme, form);
    theme->setObjectName(QStringLiteral("theme"));
    theme->setFixedWidth(120);
    // activated comes only from a choice by the person, not from setCurrentIndex(), so filling the
    // box never counts as a change.
    connect(theme, &QComboBox::activated, this,
            [this, theme](int index) { m_profile.style.theme = theme->itemData(index).toString(); });
    auto *themePair = row(4);
    themePair->addWidget(secondary(Localization::text("主题"), form));
    themePair->addWidget(theme);
    lines->addLayout(themePair);
    lines->addStretch(1);
    auto *colours = row();
    colours->addWidget(colorWell(Localization::text("背景色"), &ImageExportStyle::backgroundColor, "backgroundColor", form));
    colours->addWidget(colorWell(Localization::text("标题色"), &ImageExportStyle::headingColor, "headingColor", form));
    colours->addWidget(colorWell(Localization::text("加粗色"), &ImageExportStyle::boldColor, "boldColor", form));
    colours->addWidget(colorWell(Localization::text("代码背景"), &ImageExportStyle::codeBackground, "codeBackground", form));
    colours->addStretch(1);
    column->addWidget(section(Localization::text("正文样式"), {body, lines, colours}, form));

    auto *page = row();
    page->addWidget(numberField(Localization::text("宽度"), &ImageExportStyle::pageWidth, ImageExportStyle::minimumPageWidth,
                                ImageExportStyle::maximumPageWidth, "pageWidth", form));
    page->addWidget(numberField(Localization::text("高度"), &ImageExportStyle::pageHeight,
                                ImageExportStyle::minimumPageHeight, ImageExportStyle::maximumPageHeight, "pageHeight",
                                form));
    page->addWidget(numberField(Localization::text("边距"), &ImageExportStyle::pageMargin,
                                ImageExportStyle::minimumPageMargin, ImageExportStyle::maximumPageMargin, "pageMargin",
                                form));
    page->addStretch(1);
    column->addWidget(section(Localization::text("页面尺寸"), {page}, form));

    // The page number and its place on one line, the lines and breaks below: in
    // English the four do not fit one line of the sheet.
    auto *layout = row(16);
    auto *pageNumber = new QCheckBox(Localization::text("页码"), form);
    pageNumber->setObjectName(QStringLiteral("showPageNumber"));
    pageNumber->setChecked(style.showPageNumber);
    layout->addWidget(pageNumber);
    QComboBox *position = popUp(Localization::text("页码位置"),
                                {{Localization::text("左下"), ImageExportStyle::bottomLeft},
                                 {Localization::text("下中"), ImageExportStyle::bottomCenter},
                                 {Localization::text("右下"), ImageExportStyle::bottomRight}},
                                style.pageNumberPosition, form);
    position->setObjectName(QStringLiteral("pageNumberPosition"));
    position->setFixedWidth(110);
    position->setEnabled(style.showPageNumber);
    connect(position, &QComboBox::activated, this,
            [this, position](int index) { m_profile.style.pageNumberPosition = position->itemData(index).toString(); });
    // Connected after the box was checked and the position box made: setting the starting state
    // does not run the handler, and the handler has a position box to switch.
    connect(pageNumber, &QCheckBox::toggled, this, [this, position](bool on) {
        m_profile.style.showPageNumber = on;
        position->setEnabled(on); // keeps its value
    });
    auto *positionLine = row(6);
    positionLine->addWidget(secondary(Localization::text("页码位置"), form));
    positionLine->addWidget(position);
    layout->addLayout(positionLine);
    layout->addStretch(1);
    auto *rules = row(16);
    auto *pageLines = new QCheckBox(Localization::text("页面线条"), form);
    pageLines->setObjectName(QStringLiteral("pageLines"));
    pageLines->setChecked(style.pageLines);
    connect(pageLines, &QCheckBox::toggled, this, [this](bool on) { m_profile.style.pageLines = on; });
    rules->addWidget(pageLines);
    auto *breaks = new QCheckBox(Localization::text("分割线分页"), form);
    breaks->setObjectName(QStringLiteral("pageBreakOnRule"));
    breaks->setChecked(style.pageBreakOnRule);
    connect(breaks, &QCheckBox::toggled, this, [this](bool on) { m_profile.style.pageBreakOnRule = on; });
    rules->addWidget(breaks);
    rules->addStretch(1);
    column->addWidget(section(Localization::text("排版选项"), {layout, rules}, form));

    // Takes up spare height, so the sections stay together at the top.
    column->addStretch(1);
    return form;
}

// Makes a font button bound to one member of the style. The member pointer lets the cover and body
// fonts share this code: choosing an entry writes that member of m_profile and changes the
// button's face to match.
QWidget *ImageStyleEditor::fontMenu(QString ImageExportStyle::*field, const char *name, QWidget *parent)
{
    // A button whose face shows the font and the menu's mark; the name need not be one
    // of the menu's.
    auto *button = new QPushButton(m_profile.style.*field, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise open the font menu.
    button->setAutoDefault(false);
    button->setFixedWidth(150);
    button->setToolTip(Localization::text("字体"));
    button->setAccessibleName(Localization::text("字体"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
    for (const QString &font : fontOptions()) {
        // The font is captured by value because the loop variable is gone when the action fires.
        // The menu belongs to the button, so the captured button outlives its actions.
        connect(menu->addAction(font), &QAction::triggered, this, [this, button, field, font] {
            m_profile.style.*field = font;
            button->setText(font);
        });
    }
    button->setMenu(menu);
    return button;
}

// Makes a labelled field bound to one int member of the style. The returned holder carries label
// and field together, so a row can place them as one item.
QWidget *ImageStyleEditor::numberField(const QString &label, int ImageExportStyle::*field, int minimum, int maximum,
                                       const char *name, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = row(4);
    holder->setLayout(layout);
    layout->addWidget(secondary(label, holder));
    auto *number = new NumberField(m_profile.style.*field, minimum, maximum, 0, holder);
    number->setObjectName(QLatin1String(name));
    number->setAccessibleName(label);
    number->setFixedWidth(62);
    // The clamp keeps the conversion defined, since a double beyond int's range may not be cast:
    // 5e12 becomes 1000000000. It does not enforce minimum and maximum; save() clamps the style
    // for that. A fraction is cut towards zero.
    connect(number, &NumberField::valueEdited, this, [this, field](double value) {
        // Whole numbers far outside every range are held at the range's side of int.
        m_profile.style.*field = int(std::clamp(value, -1e9, 1e9));
    });
    // save() walks this list to commit every number field, so a field left out could lose a value
    // still being typed.
    m_numbers.append(number);
    layout->addWidget(number);
    return holder;
}

// Makes a labelled colour well bound to one string member; a picked colour goes into m_profile as
// the hex text the well reports.
QWidget *ImageStyleEditor::colorWell(const QString &label, QString ImageExportStyle::*field, const char *name,
                                     QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = row(4);
    holder->setLayout(layout);
    layout->addWidget(secondary(label, holder));
    auto *well = new HexColorWell(m_profile.style.*field, QSize(44, 26), holder);
    well->setObjectName(QLatin1String(name));
    well->setAccessibleName(label);
    connect(well, &HexColorWell::picked, this, [this, field](const QString &hex) { m_profile.style.*field = hex; });
    layout->addWidget(well);
    return holder;
}

// The name is compared separately because typing does not touch m_profile.name. The comparison is
// by value, so a body size changed from 16 to 18 and back to 16 is no change, while a space added
// after the name is one, as the field is not trimmed here.
bool ImageStyleEditor::hasChanges() const
{
    return m_name->text() != m_session.profile.name || m_profile != m_session.profile;
}

// Every way of cancelling ends here. The save callback may drop save()'s result, because a refused
// save has already shown its message and left the dialog open. The closing callback uses
// QDialog::reject() so that it does not come back here and ask again.
void ImageStyleEditor::reject()
{
    UnsavedChangesQuestion::closeOrAsk(this, m_closeQuestion, hasChanges(), [this] { save(false); },
                                       [this] { QDialog::reject(); });
}

void ImageStyleEditor::showError(const QString &message)
{
    m_errorText = message;
    EditorFrame::showError(m_error, message);
}

// Returns true only once the style is stored and the dialog accepted; on false it stays open with
// a message. The numbers are committed first because the copy taken below must include what their
// handlers write into m_profile.
bool ImageStyleEditor::save(bool activate)
{
    // A number typed and not yet confirmed counts as it will be stored: in its range.
    for (NumberField *number : std::as_const(m_numbers))
        number->commit();
    // A name of spaces only becomes empty and is refused; otherwise the trimmed name is put back
    // in the field, so the person sees what is stored.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showError(Localization::text("请输入风格名称。"));
        return false;
    }
    m_name->setText(name);
    // Name and clamped values go into a copy, so a refused save leaves the working copy as edited
    // and hasChanges() still compares against the session.
    ImageExportTemplateFile copy = m_profile;
    copy.name = name;
    copy.style = copy.style.clamped();
    // Shows why the store refused and returns false, so callers can return its result. The id
    // passed in is left out of the name check: a style saved under its own unchanged name must not
    // be reported as a duplicate of itself.
    const auto refused = [this, &name](const std::optional<QUuid> &excluding) {
        // A write that failed says so; otherwise the name is taken (or the style gone).
        const bool taken = m_store.nameExists(name, excluding);
        showError(!taken && !m_store.lastError().isEmpty() ? m_store.lastError()
                                                           : Localization::text("同名风格已存在。"));
        return false;
    };
    // An existing style is written back under its own id, and which template is active changes
    // only when activate is set.
    if (!m_session.isNew) {
        if (!m_store.save(copy))
            return refused(copy.id);
        if (activate)
            m_store.select(copy.id);
    } else {
        // A new style has no stored entry of its own yet, so no id is excluded from the name
        // check. After a plain save the earlier active template is selected again; if there was
        // none, the new style stays active.
        if (!m_store.create(name, copy.style))
            return refused(std::nullopt);
        // Creating made the new style the active one.
        if (!activate && m_previousActiveID)
            m_store.select(*m_previousActiveID);
    }
    // Reached only after the store took the style. accept() closes without passing through
    // reject(), so no question appears although the copy still differs from the session.
    accept();
    return true;
}
