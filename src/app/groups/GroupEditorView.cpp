/*
 * Lets the user name a group and pick its symbol and colour, then hands the result to callbacks.
 * The name lives in the text field and the choices in m_symbol and m_color; a change to any of
 * them ends in refresh(), which updates the marks and the done button. Saving, deleting and
 * closing each set m_finished before calling out and end in finish(), so a form has one outcome
 * however many keys, buttons or windows ask for it. openSheet() wraps the form in a dialog, and
 * the form registers with UnsavedEdits functions that query, save or discard it.
 */
#include "groups/GroupEditorView.h"

#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "desktop/FixedSizeWindow.h"
#include "groups/GroupPalette.h"
#include "settings/Localization.h"
#include "views/DeletionQuestion.h"
#include "views/MenuAction.h"
#include "views/PreferenceNote.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int formWidth = 320;
constexpr int cellEdge = 38;
constexpr int symbolEdge = 15;
constexpr int swatchEdge = 26;
constexpr qreal ringGap = 3;
constexpr qreal ringWidth = 2.5;

// One symbol of the grid: the symbol on a faint circle, or in white on the group's
// colour while it is the chosen one.
class SymbolCell final : public QAbstractButton {
public:
    SymbolCell(const QString &symbol, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        // refresh() and symbolCell() recognise a cell by this name, so the prefix has to stay the
        // same in all three places.
        setObjectName(QStringLiteral("groupSymbol:") + symbol);
        const QString title = GroupEditorView::symbolTitle(symbol);
        setAccessibleName(title);
        setToolTip(title);
        setCheckable(true);
        // A click doesn't take the focus, so the name field keeps it while symbols are tried out.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(cellEdge, cellEdge);
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::WindowText);
        QColor faint = primary;
        faint.setAlphaF(0.10);
        // The focus pen is 2 wide and centred on the outline; the ellipse is drawn 1 inside the
        // edges so that the pen's outer half isn't clipped.
        painter.setPen(hasFocus() ? QPen(SystemColor::focusRing(palette()), 2) : Qt::NoPen);
        painter.setBrush(isChecked() ? m_color : faint);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));

        const QPixmap glyph
            = SymbolIcon::tinted(m_symbol, symbolEdge, isChecked() ? QColor(Qt::white) : primary, devicePixelRatioF());
        QRectF target(0, 0, symbolEdge, symbolEdge);
        target.moveCenter(QRectF(rect()).center());
        // A symbol without an image is shown by its first letter: "folder" would give "F".
        if (glyph.isNull()) {
            QFont font = painter.font();
            font.setPixelSize(symbolEdge - 2);
            painter.setFont(font);
            painter.setPen(isChecked() ? QColor(Qt::white) : primary);
            painter.drawText(rect(), Qt::AlignCenter, m_symbol.left(1).toUpper());
            return;
        }
        painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    }

private:
    QString m_symbol;
    QColor m_color;
};

// One colour: a filled circle, ringed while it is the chosen one.
class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(GroupColor color, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        setObjectName(QStringLiteral("groupColor:") + ClipGroup::colorRawValue(color));
        const QString title = GroupEditorView::colorTitle(color);
        setAccessibleName(title);
        setToolTip(title);
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Room for the ring on both sides: 26 + 2 * int(3 + 2.5) + 2 = 26 + 10 + 2 = 38. The final
        // 2 more than makes up for the halves that int() drops, so the ring, 37 across, fits.
        const int edge = swatchEdge + 2 * int(ringGap + ringWidth) + 2;
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF swatch(0, 0, swatchEdge, swatchEdge);
        swatch.moveCenter(QRectF(rect()).center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(GroupPalette::color(m_color));
        painter.drawEllipse(swatch);
        if (isChecked() || hasFocus()) {
            // The keyboard's ring in the focus colour, the chosen one's in the text colour.
            QColor ring = hasFocus() ? SystemColor::focusRing(palette()) : palette().color(QPalette::WindowText);
            if (!hasFocus())
                ring.setAlphaF(0.9);
            // The pen straddles its path: an outset of 3 + 1.25 = 4.25 leaves exactly 3 clear
            // between the disc and the ring's inner edge.
            const qreal outset = ringGap + ringWidth / 2;
            painter.setPen(QPen(ring, ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(swatch.adjusted(-outset, -outset, outset, outset));
        }
    }

private:
    GroupColor m_color;
};

QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(Localization::text(text), parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    PreferenceNote::useSecondaryColour(label);
    return label;
}

} // namespace

// Any callback may be empty: without onDelete there is no delete button, and the other two are
// skipped when due. A form without an original starts as a blue "folder"; the unsaved-edits check
// below repeats these two defaults and must change with them.
GroupEditorView::GroupEditorView(const std::optional<ClipGroup> &original, SaveAction onSave, Action onDelete,
                                 Action onClose, QWidget *parent)
    : QWidget(parent)
    , m_original(original)
    , m_onSave(std::move(onSave))
    , m_onDelete(std::move(onDelete))
    , m_onClose(std::move(onClose))
    , m_symbol(original ? original->symbol : QStringLiteral("folder"))
    , m_color(original ? original->color : GroupColor::blue)
{
    setObjectName(QStringLiteral("groupEditor"));
    setFixedWidth(formWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    m_title = new QLabel(Localization::text(original ? "编辑分组" : "新建分组"), this);
    QFont headline = m_title->font();
    headline.setWeight(QFont::Bold);
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    m_title->setFont(headline);
    layout->addWidget(m_title);

    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("groupNameField"));
    m_nameField->setPlaceholderText(Localization::text("分组名称"));
    // Set before textChanged is connected: refresh() uses m_done, which isn't created until
    // further down.
    m_nameField->setText(original ? original->name : QString());
    connect(m_nameField, &QLineEdit::textChanged, this, &GroupEditorView::refresh);
    // Return in the field saves; the guard in save() keeps a dialog's default button,
    // which sees the same key, from saving a second time.
    connect(m_nameField, &QLineEdit::returnPressed, this, &GroupEditorView::save);
    layout->addWidget(m_nameField);

    layout->addWidget(caption("图标", this));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const QString &name : ClipGroup::symbols()) {
        auto *cell = new SymbolCell(name, this);
        // Unlike toggled, clicked isn't emitted by setChecked(), so refresh() can mark cells
        // without coming back here.
        connect(cell, &QAbstractButton::clicked, this, [this, name] { chooseSymbol(name); });
        // Six to a row: the eighth symbol, index 7, goes to row 1, column 1.
        grid->addWidget(cell, index / 6, index % 6, Qt::AlignCenter);
        m_symbolCells.append(cell);
        ++index;
    }
    layout->addLayout(grid);

    layout->addWidget(caption("颜色", this));
    auto *colors = new QHBoxLayout;
    // The swatches' own margin (for the ring) already makes about the 10 pixels between
    // the discs.
    colors->setSpacing(0);
    for (GroupColor color : ClipGroup::allColors()) {
        auto *swatch = new ColorSwatch(color, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { chooseColor(color); });
        colors->addWidget(swatch);
        m_swatches.append(swatch);
    }
    colors->addStretch();
    layout->addLayout(colors);

    auto *buttons = new QHBoxLayout;
    if (m_onDelete) {
        // The click asks first and deletes on a yes. It does nothing once the form is finished,
        // while m_deleteQuestion is set, or when there is no original to name in the question.
        MenuAction remove{Localization::text("删除分组"), QString(), MenuAction::Role::destructive, [this] {
                              if (m_finished || m_deleteQuestion || !m_original)
                                  return;
                              m_deleteQuestion = askBeforeDeleting(this, *m_original, [this](bool confirmed) {
                                  if (confirmed)
                                      deleteGroup();
                              });
                          }};
        m_delete = remove.makeButton(this);
        m_delete->setObjectName(QStringLiteral("groupDeleteButton"));
        buttons->addWidget(m_delete);
    }
    buttons->addStretch();
    m_cancel = new QPushButton(Localization::text("取消"), this);
    m_cancel->setObjectName(QStringLiteral("groupCancelButton"));
    // Push buttons in a dialog are auto-default; with the focus on this one, Return would
    // otherwise press it instead of the done button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &GroupEditorView::close);
    // Gives the form its own Escape even when its window isn't a dialog; the context limits it to
    // times when the focus is inside the form.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &GroupEditorView::close);
    buttons->addWidget(m_cancel);
    m_done = new QPushButton(Localization::text("完成"), this);
    m_done->setObjectName(QStringLiteral("groupDoneButton"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &GroupEditorView::save);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);

    // Has to wait until the cells, the swatches and m_done exist; it shows the initial choice and
    // disables saving while the name is empty.
    refresh();
    m_nameField->setFocus();

    m_unsaved = UnsavedEdits::add({
        [this] {
            const ClipGroup blank;
            const ClipGroup &before = m_original.value_or(blank);
            const QString nameBefore = m_original ? before.name : QString();
            const QString symbolBefore = m_original ? before.symbol : QStringLiteral("folder");
            const GroupColor colorBefore = m_original ? before.color : GroupColor::blue;
            // The raw text is compared, so a name that differs just by a trailing space counts as
            // edited. A finished form has nothing left to lose, whatever it still shows.
            return !m_finished && (name() != nameBefore || m_symbol != symbolBefore || m_color != colorBefore);
        },
        [this] {
            const QString shown = name().trimmed();
            return shown.isEmpty() ? Localization::text("新分组") : Localization::format("分组“%@”", shown);
        },
        [this] {
            // save() returns silently on a blank name, so that case has to be found beforehand and
            // reported as false.
            if (!canSave())
                return false;
            save();
            return true;
        },
        [this] { close(); },
        // A name, a symbol and a colour are soon chosen again: no file for them.
        [] { return std::optional<UnsavedEdits::Draft>(); },
        [this] {
            // Its window may have been closed meanwhile (the editor lives on in it).
            window()->show();
            window()->raise();
            window()->activateWindow();
        },
    });
}

// Returns at once with the sheet open; the outcome arrives through the callbacks. The host is the
// sheet's parent, and the sheet deletes itself on closing, so a caller that keeps the pointer must
// not use it after that.
QDialog *GroupEditorView::openSheet(QWidget *host, const GroupEditTarget &target, SaveAction onSave, Action onDelete,
                                    Action onClose)
{
    // The form keeps its size: a close button, nothing to minimise or maximise.
    auto *sheet = new QDialog(host, FixedSizeWindow::flags(Qt::Dialog));
    sheet->setObjectName(QStringLiteral("groupSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(Localization::text(target.group() ? "编辑分组" : "新建分组"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The form's own close runs once; the sheet only goes away with it.
    QPointer<QDialog> guard(sheet);
    auto *view = new GroupEditorView(target.group(), std::move(onSave), std::move(onDelete),
                                     [guard, onClose = std::move(onClose)] {
                                         // Runs before the sheet is dismissed and may itself
                                         // delete it, hence the check of guard afterwards.
                                         if (onClose)
                                             onClose();
                                         if (guard)
                                             guard->done(QDialog::Rejected);
                                     },
                                     sheet);
    layout->addWidget(view);
    // Escape, the window's close button: closing without saving.
    QObject::connect(sheet, &QDialog::rejected, view, [view] { view->close(); });
    sheet->open();
    view->nameField()->setFocus();
    return sheet;
}

QString GroupEditorView::symbolTitle(const QString &symbol)
{
    static const QHash<QString, const char *> titles = {
        {QStringLiteral("folder"), QT_TRANSLATE_NOOP("Vastel", "文件夹")},
        {QStringLiteral("star"), QT_TRANSLATE_NOOP("Vastel", "星星")},
        {QStringLiteral("heart"), QT_TRANSLATE_NOOP("Vastel", "爱心")},
        {QStringLiteral("bookmark"), QT_TRANSLATE_NOOP("Vastel", "书签")},
        {QStringLiteral("tag"), QT_TRANSLATE_NOOP("Vastel", "标签")},
        {QStringLiteral("flag"), QT_TRANSLATE_NOOP("Vastel", "旗帜")},
        {QStringLiteral("briefcase"), QT_TRANSLATE_NOOP("Vastel", "公文包")},
        {QStringLiteral("doc.text"), QT_TRANSLATE_NOOP("Vastel", "文档")},
        {QStringLiteral("photo"), QT_TRANSLATE_NOOP("Vastel", "图片")},
        {QStringLiteral("link"), QT_TRANSLATE_NOOP("Vastel", "链接")},
        {QStringLiteral("cart"), QT_TRANSLATE_NOOP("Vastel", "购物车")},
        {QStringLiteral("house"), QT_TRANSLATE_NOOP("Vastel", "房子")},
        {QStringLiteral("graduationcap"), QT_TRANSLATE_NOOP("Vastel", "学士帽")},
        {QStringLiteral("lightbulb"), QT_TRANSLATE_NOOP("Vastel", "灯泡")},
        {QStringLiteral("hammer"), QT_TRANSLATE_NOOP("Vastel", "锤子")},
        {QStringLiteral("paintbrush"), QT_TRANSLATE_NOOP("Vastel", "画笔")},
        {QStringLiteral("music.note"), QT_TRANSLATE_NOOP("Vastel", "音符")},
        {QStringLiteral("film"), QT_TRANSLATE_NOOP("Vastel", "电影")},
        {QStringLiteral("gamecontroller"), QT_TRANSLATE_NOOP("Vastel", "游戏手柄")},
        {QStringLiteral("airplane"), QT_TRANSLATE_NOOP("Vastel", "飞机")},
        {QStringLiteral("leaf"), QT_TRANSLATE_NOOP("Vastel", "树叶")},
        {QStringLiteral("flame"), QT_TRANSLATE_NOOP("Vastel", "火焰")},
        {QStringLiteral("bolt"), QT_TRANSLATE_NOOP("Vastel", "闪电")},
        {QStringLiteral("gift"), QT_TRANSLATE_NOOP("Vastel", "礼物")},
    };
    // A symbol missing from the table gives a null pointer, and the symbol itself is then the
    // title.
    const char *title = titles.value(symbol);
    return title ? Localization::text(title) : symbol;
}

QString GroupEditorView::colorTitle(GroupColor color)
{
    // There is no default case, so compilers can warn about a colour added to GroupColor but not
    // here; such a value would end at the raw name below.
    switch (color) {
    case GroupColor::red: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "红色"));
    case GroupColor::orange: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "橙色"));
    case GroupColor::yellow: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "黄色"));
    case GroupColor::green: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "绿色"));
    case GroupColor::purple: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "紫色"));
    case GroupColor::gray: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "灰色"));
    case GroupColor::blue: return Localization::text(QT_TRANSLATE_NOOP("Vastel", "蓝色"));
    }
    return ClipGroup::colorRawValue(color);
}

QString GroupEditorView::name() const
{
    return m_nameField->text();
}

QString GroupEditorView::titleText() const
{
    return m_title->text();
}

void GroupEditorView::setName(const QString &name)
{
    m_nameField->setText(name);
}

// Refreshes even if the symbol is the chosen one already: a click on its checkable cell has just
// unchecked it, and refresh() checks it again.
void GroupEditorView::chooseSymbol(const QString &symbol)
{
    m_symbol = symbol;
    refresh();
}

void GroupEditorView::chooseColor(GroupColor color)
{
    m_color = color;
    refresh();
}

// A name of spaces alone counts as empty, because save() trims it.
bool GroupEditorView::canSave() const
{
    return !name().trimmed().isEmpty();
}

// Null when the symbol isn't among the offered ones.
QWidget *GroupEditorView::symbolCell(const QString &symbol) const
{
    for (QWidget *cell : m_symbolCells) {
        if (cell->objectName() == QStringLiteral("groupSymbol:") + symbol)
            return cell;
    }
    return nullptr;
}

QWidget *GroupEditorView::colorSwatch(GroupColor color) const
{
    for (QWidget *swatch : m_swatches) {
        if (swatch->objectName() == QStringLiteral("groupColor:") + ClipGroup::colorRawValue(color))
            return swatch;
    }
    return nullptr;
}

// Sets the marks from m_symbol and m_color, not from the buttons' own states: the buttons form no
// exclusive group, so clicks alone could leave several checked at once.
void GroupEditorView::refresh()
{
    m_done->setEnabled(canSave());
    const QColor chosen = GroupPalette::color(m_color);
    for (QWidget *widget : std::as_const(m_symbolCells)) {
        auto *cell = static_cast<SymbolCell *>(widget);
        // A stored symbol outside the offered ones leaves every cell unmarked.
        cell->setChecked(cell->objectName() == QStringLiteral("groupSymbol:") + m_symbol);
        cell->setColor(chosen);
    }
    for (QWidget *widget : std::as_const(m_swatches)) {
        auto *swatch = static_cast<ColorSwatch *>(widget);
        swatch->setChecked(swatch->objectName() == QStringLiteral("groupColor:") + ClipGroup::colorRawValue(m_color));
    }
}

void GroupEditorView::save()
{
    if (m_finished || !canSave())
        return;
    // Starts from a copy of the original so that whatever the form doesn't edit, such as the id,
    // is kept; a new group takes those fields from a fresh ClipGroup.
    ClipGroup group = m_original.value_or(ClipGroup());
    group.name = name().trimmed();
    group.symbol = m_symbol;
    group.color = m_color;
    // Set before the callback, so that a second Return, or a close triggered from inside it, finds
    // the form finished. The callback mustn't delete the form, as finish() still reads m_onClose.
    m_finished = true;
    if (m_onSave)
        m_onSave(group);
    finish();
}

// Asks without deleting: the answer goes to the callback, and the returned box is what the form
// remembers as m_deleteQuestion.
QMessageBox *GroupEditorView::askBeforeDeleting(QWidget *parent, const ClipGroup &group,
                                                std::function<void(bool)> answered)
{
    return DeletionQuestion::ask(
        parent,
        {QStringLiteral("deleteGroupAlert"), Localization::text("删除分组"),
         Localization::format("删除分组“%@”？", DeletionQuestion::named(group.name)),
         Localization::text("分组里的记录会保留，只是不再属于这个分组。此操作无法撤销。"), Localization::text("删除分组"),
         QStringLiteral("confirmDeleteGroup")},
        std::move(answered));
}

void GroupEditorView::deleteGroup()
{
    // Checked again because the form may have been saved or closed while the question was open.
    if (m_finished || !m_onDelete)
        return;
    m_finished = true;
    m_onDelete();
    finish();
}

// Hides the non-virtual QWidget::close(), so a call through a QWidget pointer doesn't get here.
// Drops the changes without asking.
void GroupEditorView::close()
{
    if (m_finished)
        return;
    m_finished = true;
    finish();
}

// The local copy keeps the function alive while it runs, even if the form and its m_onClose go
// away. For the same reason the callers make this their last step and touch no member afterwards.
void GroupEditorView::finish()
{
    // The host may delete this form from inside onClose.
    const Action onClose = m_onClose;
    if (onClose)
        onClose();
}
