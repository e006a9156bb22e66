/*
 * Both entry points, one for the clipboard's text and one for a clip of the history, turn away
 * what cannot be split with a notice and otherwise meet in present(), which builds and shows a
 * window. The window gets a text already cut to the limit and a callback that writes copies with
 * the splitter's marker. When it signals that it closed, it is dropped from the list, the
 * presenter is told and the window is deleted. The windows have no parent, so the controller owns
 * them, and its destructor deletes those still open.
 */
#include "splitter/BangSplitController.h"

#include "clips/ClipItem.h"
#include "clips/ClipSourceName.h"
#include "desktop/WindowCloseKeys.h"
#include "desktop/WindowPresenter.h"
#include "platform/Pasteboard.h"
#include "settings/Localization.h"
#include "splitter/BangSplitView.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "support/TextCut.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSplitter, "app.vastel.clipboard.splitter")

namespace {
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
} // namespace

QString BangSplitController::shownTitle(const ClipItem &item)
{
    // A clip's title is the start of its first line; the header shows that a longer line
    // goes on instead of ending in the middle of a word.
    const QString title = item.title();
    const QString text = item.text.value_or(QString());
    // An empty title would be found at position 0, so it is ruled out first; -1 also stands for a
    // title that does not occur in the text.
    const qsizetype start = title.isEmpty() ? -1 : text.indexOf(title);
    if (start < 0)
        return title;
    // Only a letter or digit left on the line counts as more text: with the title "Hello", "Hello
    // world" gets the ellipsis, "Hello !" and "Hello\nworld" do not.
    for (qsizetype i = start + title.size(); i < text.size() && !endsLine(text[i]); ++i) {
        if (text[i].isLetterOrNumber())
            return TextCut::ellipsized(title);
    }
    return title;
}

BangSplitController::BangSplitController(ClipboardWriter &clipboard, Pasteboard &pasteboard, WindowPresenter *presenter,
                                         QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_store(clipboard.store())
    , m_pasteboard(pasteboard)
    , m_presenter(presenter)
{
}

BangSplitController::~BangSplitController()
{
    for (const QPointer<BangSplitView> &window : std::as_const(m_windows))
        delete window.data();
}

void BangSplitController::report(const char *message)
{
    // Callers pass the source text, marked for translation; it is looked up here, when the notice
    // is posted.
    m_store.post(Localization::text(message), true);
}

void BangSplitController::showCurrent()
{
    const std::optional<QString> text = m_pasteboard.string(Pasteboard::Type::plainText);
    if (!text || isBlank(*text)) {
        report(QT_TRANSLATE_NOOP("Vastel", "剪贴板里没有可分的文字"));
        return;
    }
    present(TextCut::prefix(*text, maximumCharacters), Localization::text("当前剪贴板"), Localization::text("剪贴板"));
}

void BangSplitController::show(const ClipItem &item)
{
    // A clip of the text kind may still hold no text, so both are checked before the dereferences
    // below.
    if (item.kind != ClipItem::Kind::text || !item.text) {
        report(QT_TRANSLATE_NOOP("Vastel", "分词只支持文本内容"));
        return;
    }
    if (isBlank(*item.text)) {
        report(QT_TRANSLATE_NOOP("Vastel", "这段内容里没有可分的文字"));
        return;
    }
    present(TextCut::prefix(*item.text, maximumCharacters), shownTitle(item), ClipSourceName::shown(item.source));
}

void BangSplitController::present(const QString &text, const QString &title, const QString &source)
{
    auto *window = new BangSplitView(text, title, source, [this](const QString &copied) {
        return m_clipboard.writeMarkedText(copied, clipboardMarker);
    });
    window->setAttribute(Qt::WA_QuitOnClose, false);
    // Ctrl+W closes it; Escape would throw away the pieces picked so far.
    WindowCloseKeys::install(window, WindowCloseKeys::ctrlW);
    // A plain pointer in the lambda could not tell that the window is already gone.
    const QPointer<BangSplitView> guarded(window);
    connect(window, &BangSplitView::closed, this, [this, guarded] {
        if (!guarded)
            return;
        // Only the window that closes is forgotten; the others stay.
        m_windows.removeAll(guarded);
        // A window deleted without closing leaves a null entry behind; those are swept out here.
        m_windows.removeAll(nullptr);
        if (m_presenter)
            m_presenter->windowWillClose(guarded);
        // Not deleted at once: the signal comes from inside the window's own closeEvent(), which
        // is still running.
        guarded->deleteLater();
    });
    m_windows.append(window);

    // Centred; while the shelf is showing it moves the window below itself as it comes up.
    WindowPresenter::centre(window);
    WindowPresenter::present(m_presenter, window);
    qCInfo(lcSplitter) << "splitter opened with" << window->pieces().size() << "pieces";
}

QList<BangSplitView *> BangSplitController::windows() const
{
    QList<BangSplitView *> open;
    for (const QPointer<BangSplitView> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

// Null when none is open; otherwise the last entry, as present() appends in the order of opening.
BangSplitView *BangSplitController::window() const
{
    const QList<BangSplitView *> open = windows();
    return open.isEmpty() ? nullptr : open.last();
}
