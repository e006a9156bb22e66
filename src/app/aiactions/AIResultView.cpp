/*
 * Shows one AI run in a window whose middle part switches between a progress page, an error text
 * and an editable reply. The model drives the display: its state signal leads to showState, which
 * works out the page and the buttons afresh, and its result signal leads to showResult, which also
 * refills the editor unless the change was an edit. Typing goes the other way, from the editor
 * into the model, with m_filling keeping the two directions apart. Saving and copying take the
 * item from the model, not from the editor, so each edit has to reach the model first.
 */
#include "aiactions/AIResultView.h"

#include "aiactions/AIResultModel.h"
#include "appearance/SystemColor.h"
#include "appearance/VastelBrandStyle.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "support/TextCut.h"
#include "views/BusyIndicator.h"
#include "views/HairlineFrame.h"
#include "views/LongLineTextEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <utility>

namespace {

// The text in at most `lines` lines of `width`, the last one ending in "…" when the text
// goes on.
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    // Without a width nothing can be wrapped or cut, so the text is returned whole.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<QTextLine> made;
    // Lays out one line more than allowed, and that extra line only proves that the text goes on.
    // With lines = 2 the loop runs for sizes 0, 1 and 2, and a third line means the text must be
    // cut.
    while (made.size() <= lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        made.append(line);
    }
    layout.endLayout();
    if (made.size() <= lines)
        return text;
    // The last line that may be shown. All the text from its start on, not just what fitted there,
    // is handed to the elision, so the line is filled as far as the width allows.
    const int lastStart = made[lines - 1].textStart();
    // The rest has to stay on a single line, so its line breaks become spaces.
    QString rest = text.mid(lastStart).replace(u'\n', u' ');
    // elidedText adds its mark only to a string that is too wide. The one appended here still
    // shows the cut when the rest happens to fit, and the check avoids a doubled mark.
    if (!rest.endsWith(u'…'))
        rest += u'…';
    return text.left(lastStart) + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

AIResultView::AIResultView(AIResultModel &model, ClipboardWriter &clipboard, QWidget *parent)
    : QWidget(parent)
    , m_model(&model)
    , m_clipboard(clipboard)
    , m_store(clipboard.store())
{
    setWindowTitle(model.title());
    setWindowIcon(VastelBrandStyle::appIcon());
    setMinimumSize(480, 340);
    resize(640, 480);

    m_header = new QLabel;
    QFont headline = m_header->font();
    headline.setPixelSize(15);
    headline.setWeight(QFont::DemiBold);
    m_header->setFont(headline);
    m_header->setWordWrap(true);
    // The title comes from a clip. Left to its default, QLabel could take text that looks like
    // markup for rich text.
    m_header->setTextFormat(Qt::PlainText);
    m_header->setToolTip(model.item().title());

    // While the request is under way.
    auto *progress = new QWidget;
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setSpacing(12);
    progressColumn->addStretch();
    progressColumn->addWidget(new BusyIndicator(28), 0, Qt::AlignHCenter);
    m_progressLabel = new QLabel(Localization::text(QT_TRANSLATE_NOOP("Vastel", "AI 正在处理…")));
    m_progressLabel->setForegroundRole(QPalette::PlaceholderText);
    progressColumn->addWidget(m_progressLabel, 0, Qt::AlignHCenter);
    progressColumn->addStretch();

    // A failure or a cancellation.
    m_errorLabel = new QLabel;
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_errorLabel->setContentsMargins(12, 12, 12, 12);

    // The reply, to be edited before it is saved or copied.
    m_editor = new LongLineTextEdit;
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the buttons instead of typing a tab into the reply.
    m_editor->setTabChangesFocus(true);
    m_editor->document()->setDocumentMargin(8);
    m_editor->setAccessibleName(Localization::text(QT_TRANSLATE_NOOP("Vastel", "AI 结果")));

    // The pages must be added in the order of the Body enum (progress 0, error 1, editor 2):
    // showState casts the enum to the index and body() casts it back.
    m_body = new QStackedWidget;
    m_body->addWidget(progress);
    m_body->addWidget(m_errorLabel);
    m_body->addWidget(new HairlineFrame(m_editor));

    m_runButton = new QPushButton;
    m_saveButton = new QPushButton;
    m_copyButton = new QPushButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "复制结果")));
    m_copyButton->setToolTip(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString(QKeySequence::NativeText));
    m_runButton->setObjectName(QStringLiteral("runButton"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_runButton, 0, Qt::AlignVCenter);
    buttons->addStretch();
    buttons->addWidget(m_saveButton, 0, Qt::AlignVCenter);
    buttons->addWidget(m_copyButton, 0, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);

    // One button both cancels and starts a run, so the model is asked at the moment of the click.
    // m_saved is cleared before the run starts, so no state shown from then on still reads "已保存".
    connect(m_runButton, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        if (m_model->busy()) {
            m_model->cancel();
        } else {
            m_saved = false;
            m_model->run();
        }
    });
    connect(m_saveButton, &QPushButton::clicked, this, &AIResultView::save);
    connect(m_copyButton, &QPushButton::clicked, this, &AIResultView::copy);
    auto *copyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    connect(copyKey, &QShortcut::activated, this, &AIResultView::copy);

    // Fires for fillEditor's own change as well. Without the m_filling check, text coming from the
    // model would count as the user's edit and be sent straight back.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && m_model) {
            m_edited = true;
            m_model->setResult(editedText());
        }
    });
    connect(&model, &AIResultModel::stateChanged, this, &AIResultView::showState);
    connect(&model, &AIResultModel::resultChanged, this, &AIResultView::showResult);

    // The signals connected above report only later changes, so the first state is put in by hand.
    applyColours();
    showHeader();
    fillEditor();
    showState();
    // The window opens on "取消" of the run it starts.
    m_runButton->setFocus(Qt::OtherFocusReason);

    // A reply the user worked on is asked about at the program's end until it is saved.
    m_unsaved = UnsavedEdits::add({
        [this] { return isVisible() && m_edited && !m_saved && m_model && !m_model->result().trimmed().isEmpty(); },
        [this] { return windowTitle(); },
        [this] {
            save();
            return true;
        },
        [this] { close(); },
        [this] {
            return std::optional<UnsavedEdits::Draft>(UnsavedEdits::Draft{
                QStringLiteral("unsaved-ai-reply"), QStringLiteral("txt"), (editedText() + u'\n').toUtf8()});
        },
        [this] {
            raise();
            activateWindow();
        },
    });
}

// Callers must have checked m_model. Text from the model is not the user's work, so m_edited
// starts again at false and the question at the program's end does not come up for it.
void AIResultView::fillEditor()
{
    m_edited = false;
    // Must enclose setText, because textChanged arrives while that call is still running.
    m_filling = true;
    m_editor->setText(m_model->result());
    m_filling = false;
}

QString AIResultView::editedText() const
{
    return m_editor->text();
}

AIResultView::Body AIResultView::body() const
{
    return Body(m_body->currentIndex());
}

// Derives the page, the texts and the enabled buttons from the model and m_saved alone, so it can
// be called after any change and in any order.
void AIResultView::showState()
{
    if (!m_model)
        return;
    const bool busy = m_model->busy();
    // A run under way comes before an error, so the error page shows only when nothing is running.
    if (busy)
        m_body->setCurrentIndex(int(Body::progress));
    else if (m_model->error())
        m_body->setCurrentIndex(int(Body::error));
    else
        m_body->setCurrentIndex(int(Body::editor));
    m_errorLabel->setText(m_model->error().value_or(QString()));
    m_runButton->setText(busy ? Localization::text(QT_TRANSLATE_NOOP("Vastel", "取消"))
                              : Localization::text(QT_TRANSLATE_NOOP("Vastel", "重试")));

    // A reply of nothing but white space counts as none: " \n" trims to an empty string, and both
    // Save and Copy stay off.
    const bool hasReply = !busy && !m_model->result().trimmed().isEmpty();
    m_saveButton->setText(m_saved ? Localization::text(QT_TRANSLATE_NOOP("Vastel", "已保存"))
                                  : Localization::text(QT_TRANSLATE_NOOP("Vastel", "保存为新记录")));
    // save() and copy() test these enabled states as their own precondition, so the rule for when
    // they may act is kept here only.
    m_saveButton->setEnabled(hasReply && !m_saved);
    m_copyButton->setEnabled(hasReply);
    // A run that ends in a reply hands the keyboard from "取消" to the reply: left on the
    // button, now "重试", Enter or Space would throw the reply away for another run.
    if (std::exchange(m_wasBusy, busy) && !busy && hasReply && focusWidget() == m_runButton)
        m_editor->setFocus(Qt::OtherFocusReason);
}

// With `edited` true the editor already holds the text. Refilling it then would also reset
// m_edited and lose the fact that the user has worked on the reply.
void AIResultView::showResult(bool edited)
{
    if (!m_model)
        return;
    // Any change of the reply after the window came up, an edit included, may be saved
    // again.
    m_saved = false;
    if (!edited)
        fillEditor();
    showState();
}

void AIResultView::save()
{
    if (!m_model || !m_saveButton->isEnabled())
        return;
    // The store's insertion: a clip with the same text moves to the top instead.
    m_store.add(m_model->resultItem());
    // showState now disables the button, so a second save does nothing until showResult or a new
    // run clears the flag.
    m_saved = true;
    showState();
}

// The shortcut works apart from the button, so the button's state is checked here: Ctrl+Shift+C
// during a run copies nothing.
void AIResultView::copy()
{
    if (!m_model || !m_copyButton->isEnabled())
        return;
    m_clipboard.copy(m_model->resultItem());
}

void AIResultView::showHeader()
{
    if (!m_model)
        return;
    // When the label has no width, the window's is used less the layout's side margins of 20 each:
    // 640 - 40 = 600.
    const int width = m_header->contentsRect().width() > 0 ? m_header->contentsRect().width() : this->width() - 40;
    // A title cut from a longer line says so, as one cut to the window's two lines does.
    const ClipItem &item = m_model->item();
    const QString title = item.isTitleCut() ? TextCut::ellipsized(item.title()) : item.title();
    m_header->setText(elidedToLines(title, m_header->font(), width, 2));
}

// Takes the warning colour from the window's palette but changes only the label's, so it does not
// set off the window's changeEvent again.
void AIResultView::applyColours()
{
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, SystemColor::warningText(palette()));
    m_errorLabel->setPalette(errorPalette);
}

void AIResultView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

// The cut depends on the width. showHeader starts from the model's full title each time, so a
// wider window brings words back.
void AIResultView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showHeader();
}

// A close that was refused leaves the window open, so the signal waits for the accepted event.
void AIResultView::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
