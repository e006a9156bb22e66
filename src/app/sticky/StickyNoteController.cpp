/*
 * Opens text notes as floating panels and carries what the user does to them back into the stored
 * preferences. Two maps keyed by note id, one of panels and one of models, gain and lose a note
 * together; the menu, key and typing handlers look the model up by id, change it, and have the
 * whole set of notes written, at once or after a delay. Two further maps, of the texts last handed
 * over and of those known to be written, tell which notes would be lost while saving fails.
 * start() must run before the notes answer keys, and stop() before the panels are torn down, since
 * a close after it no longer deletes a note.
 */
#include "sticky/StickyNoteController.h"

#include "settings/KeyCodeMap.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "platform/FileChooser.h"
#include "support/Clock.h"
#include "support/SecureFile.h"
#include "appearance/SystemColor.h"
#include "desktop/RescueFile.h"
#include "desktop/UnsavedEdits.h"
#include "platform/FloatingPanel.h"
#include "sticky/StickyNoteContentView.h"
#include "sticky/StickyNoteModel.h"
#include "sticky/StickyNotePanel.h"
#include "sticky/StickyNoteTextView.h"
#include "store/ClipboardStore.h"
#include "support/UuidText.h"
#include "views/DeletionQuestion.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSticky, "app.vastel.clipboard.sticky")

namespace {
// Marked for translation but kept as source text: they pass through Localization::text() at the
// moment they are posted.
const char *const textOnlyMessage = QT_TRANSLATE_NOOP("Vastel", "便签只支持文本内容");
const char *const tooLongMessage = QT_TRANSLATE_NOOP("Vastel", "文字太长，无法钉为便签");
const char *const noRoomMessage = QT_TRANSLATE_NOOP("Vastel", "粘贴的文字太长，便签放不下");

// macOS virtual key codes of the keys the notes answer (stored shortcuts name keys
// the same way; KeyCodeMap translates).
constexpr quint32 keyB = 11, keyI = 34, keyU = 32, keyEqual = 24, keyMinus = 27, keyF = 3, keyT = 17;
// A key's position here is its palette index, so the order matters. The key 5 has code 23 and the
// key 6 has code 22; subtracting 18 instead of searching would swap the last two colours.
constexpr quint32 digitKeys[6] = {18, 19, 20, 21, 23, 22}; // 1 to 6

// Masking with these four drops flags such as Qt::KeypadModifier before modifiers are compared for
// equality, so Ctrl held with a keypad key still counts as plain Ctrl.
constexpr Qt::KeyboardModifiers comparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The pixmap is sized in device pixels and drawn in logical units: at a ratio of 2, 28 by 28
// pixels carry a 14 by 14 drawing. The ratio has to be set before the painter begins, or the
// square would fill one quarter of the icon.
QIcon swatch(const QColor &color)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(0.15 * 255)), 1));
    painter.setBrush(color);
    // The half-unit inset keeps the outline whole: a pen 1 wide, centred on an edge running from
    // 0.5 to 13.5, covers exactly 0 to 14.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    return QIcon(pixmap);
}
} // namespace

// Stored colour indexes, the digit keys and the colour menu all refer to an entry by its position,
// so reordering the entries recolours existing notes. The names are source text, translated when
// the menu is built.
const std::array<StickyNoteController::PaletteEntry, 6> &StickyNoteController::palette()
{
    static const std::array<PaletteEntry, 6> entries = {{
        {QT_TRANSLATE_NOOP("Vastel", "黄色"), QColor::fromRgbF(1.0f, 0.969f, 0.616f)},
        {QT_TRANSLATE_NOOP("Vastel", "蓝色"), QColor::fromRgbF(0.69f, 0.9f, 0.96f)},
        {QT_TRANSLATE_NOOP("Vastel", "绿色"), QColor::fromRgbF(0.73f, 0.93f, 0.65f)},
        {QT_TRANSLATE_NOOP("Vastel", "粉红色"), QColor::fromRgbF(0.99f, 0.8f, 0.84f)},
        {QT_TRANSLATE_NOOP("Vastel", "紫色"), QColor::fromRgbF(0.85f, 0.8f, 0.97f)},
        {QT_TRANSLATE_NOOP("Vastel", "灰色"), QColor::fromRgbF(0.88f, 0.88f, 0.88f)},
    }};
    return entries;
}

// Wraps an index from outside the palette instead of rejecting it. In C++ the remainder takes the
// sign of the left operand, so the count is added before a second remainder: -1 gives (-1 + 6) % 6
// = 5, and 7 gives 1.
int StickyNoteController::paletteIndex(qint64 colorIndex)
{
    const qint64 count = qint64(palette().size());
    return int(((colorIndex % count) + count) % count);
}

// The store may be null; messages are then dropped and the notes work without them. The screen
// signal is queued, so fitPanelsToScreens() runs later from the event loop and not in the middle
// of the signal's delivery.
StickyNoteController::StickyNoteController(UserDefaults &defaults, ClipboardStore *store, FloatingPanel &floating,
                                           QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_store(store)
    , m_floating(floating)
{
    // A screen that goes (a monitor unplugged) takes no note out of reach.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::screenRemoved, this, &StickyNoteController::fitPanelsToScreens, Qt::QueuedConnection);
    // The outcome of a save can change when no note does; this keeps the warnings and the record
    // of saved texts in step with it.
    connect(&m_defaults, &UserDefaults::saveStateChanged, this, &StickyNoteController::followSaveState);
}

// stop() comes first because its flush and its rescue file both read the models. The panels go
// before the models, since each panel's content view was built on a pointer to its model. The
// models were given no parent, so they are deleted by hand.
StickyNoteController::~StickyNoteController()
{
    // The program is ending: the panels go without their notes being deleted.
    stop();
    for (StickyNotePanel *panel : std::as_const(m_windows))
        delete panel;
    m_windows.clear();
    qDeleteAll(m_models);
    m_models.clear();
}

// Trimming serves only the test for blank text: the note keeps its text as given, outer spaces
// included. The limit covers the open notes together, so even a short text is refused when the
// others already fill it.
void StickyNoteController::pin(const QString &text, const QString &source)
{
    if (text.trimmed().isEmpty()) {
        if (m_store)
            m_store->post(Localization::text(textOnlyMessage), true);
        return;
    }
    if (openBytes() + text.toUtf8().size() > maximumOpenBytes) {
        if (m_store)
            m_store->post(Localization::text(tooLongMessage), true);
        return;
    }
    StickyNote note;
    note.text = text;
    note.createdAt = Clock::now();
    note.source = source;
    show(note);
}

// Counted afresh from the models on each call, in UTF-8 bytes rather than QString units: a
// character such as 便 is one unit but three bytes.
qint64 StickyNoteController::openBytes() const
{
    qint64 bytes = 0;
    for (const StickyNoteModel *model : std::as_const(m_models))
        bytes += model->text().toUtf8().size();
    return bytes;
}

// The text views ask this, through setRoomCheck(), with the number of bytes about to be added. A
// total exactly at the limit passes. A refusal posts its own message, so this is not a silent
// query.
bool StickyNoteController::hasRoomFor(qint64 addedBytes)
{
    if (openBytes() + addedBytes <= maximumOpenBytes)
        return true;
    if (m_store)
        m_store->post(Localization::text(noRoomMessage), true);
    return false;
}

// show() calls persist(), which stores just the notes open at that moment: with three stored notes
// and none open, the first call hands over a list of one. So the stored list is read in full
// before the first show(), and the batch lasts until this function returns. A note that already
// has a panel is skipped, which keeps its current text.
void StickyNoteController::restoreAll()
{
    // One write of the preferences for all the notes opened here.
    UserDefaults::Batch batch(m_defaults);
    for (const StickyNote &note : StickyNote::loadStored(m_defaults)) {
        if (!m_windows.contains(note.id)) {
            show(note);
            // Read from the file: there already, whether or not it can be written.
            m_savedTexts.insert(note.id, note.text);
            m_handedTexts.insert(note.id, note.text);
        }
    }
    // While saving fails, show() has put a warning on each restored note, because its text was not
    // yet in m_savedTexts. This pass, with the texts recorded, takes those warnings off.
    followSaveState();
}

// m_stopped is cleared ahead of the early return, so closing deletes notes again whether or not
// the filter was in place. The filter is installed on the application, which lets it see events
// for widgets and native windows alike; m_monitoring keeps it from being installed twice.
void StickyNoteController::start()
{
    m_stopped = false;
    if (m_monitoring)
        return;
    qApp->installEventFilter(this);
    m_monitoring = true;
}

// May run more than once; the destructor calls it too. Unsaved texts go to a rescue file only if
// the user has not already answered the quit question and no earlier call wrote one. The flush has
// to precede that test, because it may be the write that succeeds.
void StickyNoteController::stop()
{
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    m_stopped = true;
    flush();
    if (hasUnsavedText() && !m_quitAnswered && m_rescuedTo.isEmpty())
        rescueUnsavedTexts();
}

// A waiting timer means a change not yet handed over. One persist() covers them all, since it
// stores every note, so the timers are dropped rather than fired one by one.
void StickyNoteController::flush()
{
    if (m_saveTasks.isEmpty())
        return;
    for (QTimer *task : std::as_const(m_saveTasks))
        delete task;
    m_saveTasks.clear();
    persist();
}

// A note that is already open is just raised, and the copy passed in is ignored, so its live text
// is not replaced. Otherwise the panel and model are built, wired up, entered in both maps, stored
// and then shown.
void StickyNoteController::show(const StickyNote &note)
{
    if (StickyNotePanel *open = m_windows.value(note.id)) {
        open->raise();
        return;
    }
    auto *model = new StickyNoteModel(note);
    // Taken before the new panel enters the map, so the size is the number of other notes: the
    // first one gets cascade step 0.
    const QRect frame = initialFrame(note, int(m_windows.size()));
    auto *content = new StickyNoteContentView(model);
    auto *panel = new StickyNotePanel(note.id, content);
    panel->setWindowTitle(Localization::text(QT_TRANSLATE_NOOP("Vastel", "便签")));
    panel->setGeometry(frame);
    const QUuid id = note.id;
    const QPointer<StickyNoteController> self(this);
    // The text view keeps these callbacks, so they hold a QPointer and not a bare this. With the
    // controller gone, the menu gets no extra items and the room check lets the text in.
    content->textView()->setMenuItems([self](const QUuid &noteID, QMenu *menu) {
        return self ? self->menuItems(noteID, menu) : QList<QAction *>();
    });
    content->textView()->setRoomCheck([self](qint64 addedBytes) { return !self || self->hasRoomFor(addedBytes); });
    // The model is looked up by id on each edit instead of being captured, so an edit signalled
    // after the note left the maps does nothing.
    connect(content->textView(), &StickyNoteTextView::textEdited, this, [this, id](const QString &text) {
        if (StickyNoteModel *open = m_models.value(id)) {
            open->setText(text);
            schedulePersist(id);
        }
    });
    panel->setCloseCheck([this, id] { return mayClose(id); });
    connect(panel, &StickyNotePanel::closeRequested, this, [this, id] { windowWillClose(id); });
    connect(panel, &StickyNotePanel::frameChanged, this, [this, id] { recordFrame(id); });
    m_windows.insert(id, panel);
    m_models.insert(id, model);
    // The place is the note's from the moment it shows: a note left where it opened
    // comes back there, not wherever the cascade puts it next time. Where the window
    // manager then puts it arrives as a move.
    model->setFrame(frameText(frame));

    // Both maps must be filled by now: applyAppearance() returns without effect if either lookup
    // fails, and persist() builds its list from m_models.
    applyAppearance(id);
    persist();
    // winId() forces the native window into existence, so showOnAllDesktops() has one to work on
    // before the panel is first shown.
    panel->winId();
    m_floating.showOnAllDesktops(panel);
    panel->show();
    panel->raise();
    panel->activateWindow();
    qCInfo(lcSticky) << "note opened" << UuidText::toString(id);
}

// A panel that still overlaps a screen is moved or shrunk onto it; one that overlaps none joins a
// new cascade. The cascade counts only such panels, so the first of them takes step 0 however many
// notes are open.
void StickyNoteController::fitPanelsToScreens()
{
    QList<QRect> screens;
    for (const QScreen *each : QGuiApplication::screens())
        screens.append(each->availableGeometry());
    int placed = 0;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        StickyNotePanel *panel = it.value();
        const QRect frame = panel->geometry();
        const std::optional<QRect> fitted = fitToScreens(frame, screens);
        StickyNote unplaced;
        const QRect target = fitted ? *fitted : initialFrame(unplaced, placed++);
        if (target != frame)
            panel->setGeometry(target);
    }
}

// New notes open on the screen under the mouse pointer, or on the primary one if the pointer is on
// none. The fixed rectangle serves when there is no screen at all.
QRect StickyNoteController::initialFrame(const StickyNote &note, int existingCount)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    QList<QRect> screens;
    for (const QScreen *each : QGuiApplication::screens())
        screens.append(each->availableGeometry());
    return initialFrame(note, existingCount, area, screens);
}

// A stored frame wins if it parses and touches one of the screens; otherwise the note takes a
// cascade place in the given area. Everything it depends on is passed in, so the result does not
// vary with the pointer or the real screens.
QRect StickyNoteController::initialFrame(const StickyNote &note, int existingCount, const QRect &area,
                                         const QList<QRect> &screens)
{
    if (note.frame) {
        if (const std::optional<QRect> stored = frameFromText(*note.frame)) {
            // A screen that has gone since (a monitor unplugged) would leave the note
            // out of reach; it is placed anew instead.
            if (const std::optional<QRect> fitted = fitToScreens(*stored, screens))
                return *fitted;
        }
    }
    // Each step moves 26 right and 26 down, and the ninth note starts over at the first place.
    // With the area's corner at 0,0, a count of 0 gives 48,100 and a count of 9 gives k = 1, so
    // 74,126.
    const int k = ((existingCount % 8) + 8) % 8;
    return QRect(QPoint(area.left() + 48 + 26 * k, area.top() + 100 + 26 * k), newPanelSize);
}

// Returns nothing when the frame overlaps no screen. Example on a 1920 x 1080 screen at 0,0: a 300
// x 300 frame at 1800,900 overlaps it by 120 x 180, so the screen is chosen; x is held to 1920 -
// 300 = 1620 and y to 1080 - 300 = 780.
std::optional<QRect> StickyNoteController::fitToScreens(const QRect &frame, const QList<QRect> &screens)
{
    // The screen that shows most of the frame holds the note.
    const QRect *holder = nullptr;
    qint64 shown = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen.intersected(frame);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        // Strictly greater, so of two screens showing equal parts the earlier one keeps the note,
        // and one showing nothing is not chosen.
        if (area > shown) {
            shown = area;
            holder = &screen;
        }
    }
    if (!holder)
        return std::nullopt;
    // A window costs memory for every pixel of it, and the window manager may not let
    // the user reach the corners of one larger than the screen: a stored frame of
    // 30000 x 30000 took gigabytes and stalled the launch. No wider or taller than the
    // screen, and wholly on it.
    const QSize size = frame.size().boundedTo(holder->size());
    // The size was bounded to the screen first, so the upper limit cannot fall below the lower
    // one, which std::clamp requires. left() + width() is used because QRect::right() is one less
    // than that sum.
    const int x = std::clamp(frame.x(), holder->left(), holder->left() + holder->width() - size.width());
    const int y = std::clamp(frame.y(), holder->top(), holder->top() + holder->height() - size.height());
    return QRect(QPoint(x, y), size);
}

// Reads the form frameText() writes: x, y, width, height. Pieces that are empty, not numbers or
// not finite are skipped before counting, and exactly four must remain. A width under 120 or a
// height under 80 rejects the whole frame, and the note is placed as if it had none.
std::optional<QRect> StickyNoteController::frameFromText(const QString &text)
{
    QList<double> numbers;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = piece.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            numbers.append(value);
    }
    if (numbers.size() != 4 || numbers[2] < 120 || numbers[3] < 80)
        return std::nullopt;
    // Within the range a window's coordinates can take.
    const auto clampToScreenRange = [](double value) { return int(std::lround(std::clamp(value, -1e6, 1e6))); };
    return QRect(clampToScreenRange(numbers[0]), clampToScreenRange(numbers[1]), clampToScreenRange(numbers[2]),
                 clampToScreenRange(numbers[3]));
}

// recordFrame() compares these strings to see whether a panel has moved, so equal rectangles must
// give equal text.
QString StickyNoteController::frameText(const QRect &frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// Pushes colour, opacity and stacking from the model to the panel. Code that changes one of these
// in the model has to call this afterwards; toggle() does not. It does nothing for a note missing
// from either map.
void StickyNoteController::applyAppearance(const QUuid &id)
{
    StickyNotePanel *panel = m_windows.value(id);
    StickyNoteModel *model = m_models.value(id);
    if (!panel || !model)
        return;
    panel->setBackground(palette()[paletteIndex(model->colorIndex())].color);
    panel->setWindowOpacity(model->translucent() ? 0.82 : 1.0);
    panel->setStaysOnTop(model->floating());
}

// Hands over the complete list, not a single change: a note absent from m_models is thereby
// dropped from storage. The texts are recorded before store(), so a saveStateChanged emitted
// during that call already compares against the new ones.
void StickyNoteController::persist()
{
    QList<StickyNote> notes;
    notes.reserve(m_models.size());
    m_handedTexts.clear();
    for (const StickyNoteModel *model : std::as_const(m_models)) {
        notes.append(model->note());
        m_handedTexts.insert(model->id, model->text());
    }
    StickyNote::store(m_defaults, notes);
    followSaveState();
}

// While there is a save error, m_savedTexts keeps the texts of the last good save, and the warning
// goes only to notes that differ from them. A panel whose text is saved gets an empty warning,
// which clears an earlier one.
void StickyNoteController::followSaveState()
{
    // The file holds the notes as they were last handed to it (typing since may still
    // wait for its write).
    if (m_defaults.saveError().isEmpty())
        m_savedTexts = m_handedTexts;
    const QString warning = Localization::format(QT_TRANSLATE_NOOP("Vastel", "便签未能保存：%@"),
                                                 m_defaults.saveFailureReason());
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        it.value()->setWarning(isUnsaved(it.key()) ? warning : QString());
}

// Without a save error the answer is no, even if typing still waits for its timer. With one, the
// live text is compared with the last saved text: "abc" saved and "abcd" on screen counts as
// unsaved, and going back to "abc" does not. A note that was never saved counts unless it is
// empty.
bool StickyNoteController::isUnsaved(const QUuid &id) const
{
    if (m_defaults.saveError().isEmpty())
        return false;
    const StickyNoteModel *model = m_models.value(id);
    if (!model)
        return false;
    const auto saved = m_savedTexts.constFind(id);
    return saved == m_savedTexts.cend() ? !model->text().isEmpty() : *saved != model->text();
}

bool StickyNoteController::hasUnsavedText() const
{
    return std::any_of(m_models.keyBegin(), m_models.keyEnd(), [this](const QUuid &id) { return isUnsaved(id); });
}

// Holds every open note, not just the unsaved ones, oldest first. Notes "a" and "b" come out as
// "a", a dashed line between blank lines, "b" and a final newline. The stable sort leaves notes
// with equal times in the map's order.
QString StickyNoteController::allTexts() const
{
    QList<StickyNote> notes;
    for (const StickyNoteModel *model : std::as_const(m_models))
        notes.append(model->note());
    std::stable_sort(notes.begin(), notes.end(),
                     [](const StickyNote &a, const StickyNote &b) { return a.createdAt < b.createdAt; });
    QStringList texts;
    for (const StickyNote &note : std::as_const(notes))
        texts.append(note.text);
    return texts.join(QStringLiteral("\n\n----------\n\n")) + u'\n';
}

// Returns before the user answers; quit is called later, or not at all if they stay. If the
// question is already open it is brought forward and this call's quit is dropped, the first
// caller's being the one that runs.
void StickyNoteController::confirmQuit(FileChooser &chooser, std::function<void()> quit)
{
    if (!hasUnsavedText()) {
        quit();
        return;
    }
    if (m_quitQuestion) {
        m_quitQuestion->raise();
        m_quitQuestion->activateWindow();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vastel"),
                                Localization::text(QT_TRANSLATE_NOOP("Vastel", "便签里的文字还没有保存")));
    box->setObjectName(QStringLiteral("stickyQuitQuestion"));
    box->setInformativeText(Localization::substitute(
        Localization::text(QT_TRANSLATE_NOOP("Vastel", "便签未能保存：%@。现在退出，便签里新写的文字就会丢失；可以先把它们另存为文本文件。")),
        {m_defaults.saveFailureReason()}));
    QPushButton *save = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "另存为文本…")), QMessageBox::AcceptRole);
    QPushButton *quitAnyway = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "仍然退出")), QMessageBox::DestructiveRole);
    QPushButton *stay = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "取消")), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("saveNotesButton"));
    quitAnyway->setObjectName(QStringLiteral("quitAnywayButton"));
    stay->setObjectName(QStringLiteral("stayButton"));
    box->setDefaultButton(save);
    box->setEscapeButton(stay);
    // The box frees itself once answered. Switching off WA_QuitOnClose keeps its closing from
    // counting towards Qt's quit when the last window closes, so choosing to stay does not end the
    // program.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    // Above the notes it is about, which float above ordinary windows.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_quitQuestion = box;
    // The chooser is captured by reference and must outlive the box. Escape and the cancel button
    // match neither branch below, so nothing happens.
    connect(box, &QMessageBox::finished, this, [this, box, save, quitAnyway, &chooser, quit] {
        QAbstractButton *answer = box->clickedButton();
        if (answer == quitAnyway) {
            // Tells stop() that the user has decided, so it does not write a rescue file for text
            // they chose to give up.
            m_quitAnswered = true;
            quit();
        } else if (answer == save) {
            FileChooser::SaveRequest request;
            request.title = Localization::text(QT_TRANSLATE_NOOP("Vastel", "另存便签文字"));
            request.suggestedName = Localization::text(QT_TRANSLATE_NOOP("Vastel", "便签")) + QStringLiteral(".txt");
            request.extension = QStringLiteral("txt");
            request.typeName = Localization::text(QT_TRANSLATE_NOOP("Vastel", "纯文本"));
            const QPointer<StickyNoteController> self(this);
            // The answer may come after the controller is gone, hence the QPointer. Cancelling the
            // chooser or failing to write leaves the program running with the notes open; quitting
            // follows only a completed write.
            chooser.chooseSaveLocation(request, [self, quit](const std::optional<QString> &path) {
                if (!self || !path)
                    return;
                QString error;
                if (!SecureFile::writeAtomically(*path, self->allTexts().toUtf8(), &error)) {
                    if (self->m_store)
                        self->m_store->post(Localization::format(QT_TRANSLATE_NOOP("Vastel", "便签文字未能另存：%@"), error), true);
                    return;
                }
                qCInfo(lcSticky) << "the unsaved notes' text was saved to a file of the user's choice";
                self->m_quitAnswered = true;
                quit();
            });
        }
    });
    box->open();
}

// Called from stop(). The name carries the local time to the second, so rescues from different
// runs get different names.
void StickyNoteController::rescueUnsavedTexts()
{
    // Nobody could be asked: the text goes to a file of its own, and the log says where.
    const QString name = QStringLiteral("unsaved-sticky-notes-%1.txt")
                             .arg(Clock::now().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    qCWarning(lcSticky).noquote() << "sticky notes could not be saved (" + m_defaults.saveFailureReason() + ")";
    // Set only on success, so a later stop() tries again after a failed write and does not write a
    // second file after a good one.
    if (const std::optional<QString> path = RescueFile::write(name, allTexts().toUtf8()))
        m_rescuedTo = *path;
}

// Each call replaces the note's waiting timer, so continuous typing is written once, saveDelay
// after the last change. The timer is per note, but what it triggers stores all of them.
void StickyNoteController::schedulePersist(const QUuid &id)
{
    cancelSave(id);
    auto *task = new QTimer(this);
    task->setSingleShot(true);
    task->setInterval(saveDelay);
    connect(task, &QTimer::timeout, this, [this, id, task] {
        // The entry is removed only if it is still this timer, so a newer one is not lost.
        // deleteLater() is used because the timer is in the middle of emitting its own signal.
        if (m_saveTasks.value(id) == task) {
            m_saveTasks.remove(id);
            task->deleteLater();
        }
        persist();
    });
    m_saveTasks.insert(id, task);
    task->start();
}

// The timer leaves the map first, so flush() does not delete it again. stop() matters because
// deleteLater() keeps it alive until the event loop runs, and it could fire meanwhile.
void StickyNoteController::cancelSave(const QUuid &id)
{
    if (QTimer *task = m_saveTasks.take(id)) {
        task->stop();
        task->deleteLater();
    }
}

void StickyNoteController::recordFrame(const QUuid &id)
{
    StickyNotePanel *panel = m_windows.value(id);
    StickyNoteModel *model = m_models.value(id);
    // Only where the user (or the window manager) put a shown panel.
    if (!panel || !model || !panel->isVisible())
        return;
    const QString text = frameText(panel->geometry());
    // Ends the echo of the program's own placement: show() records the frame beforehand, so a
    // panel that appears exactly there causes no further write.
    if (model->frame() == text)
        return;
    model->setFrame(text);
    schedulePersist(id);
}

// Returning false keeps the panel open. The question is answered later, and a yes closes the panel
// again with m_confirmedClose set, which is how that second pass gets through. A note holding only
// white space closes unasked.
bool StickyNoteController::mayClose(const QUuid &id)
{
    // A close by the user deletes the note and its text for good, so a note with text asks
    // first; the ends of the program keep every note and close without a word.
    if (m_stopped || m_quitting || UnsavedEdits::isEnding() || !isOpen(id) || m_confirmedClose == id)
        return true;
    if (m_models.value(id)->text().trimmed().isEmpty())
        return true;
    askBeforeDeleting(id);
    return false;
}

// One question per note: asking again brings the open one forward. Different notes can have
// questions open at the same time.
void StickyNoteController::askBeforeDeleting(const QUuid &id)
{
    StickyNotePanel *panel = m_windows.value(id);
    if (QMessageBox *open = m_closeQuestions.value(id)) {
        open->raise();
        open->activateWindow();
        return;
    }
    const DeletionQuestion::Texts texts{
        QStringLiteral("stickyCloseQuestion"),
        QStringLiteral("Vastel"),
        Localization::text(QT_TRANSLATE_NOOP("Vastel", "删除这张便签？")),
        Localization::text(QT_TRANSLATE_NOOP("Vastel", "关闭便签会将它连同里面的文字一起删除。此操作无法撤销。")),
        Localization::text(QT_TRANSLATE_NOOP("Vastel", "删除便签")),
        QStringLiteral("deleteNoteButton"),
        // Above the note it is about, which may float above ordinary windows.
        true,
    };
    // The note may have gone by the time the answer comes, so the panel is looked up again rather
    // than captured.
    m_closeQuestions.insert(id, DeletionQuestion::ask(panel, texts, [this, id](bool confirmed) {
        m_closeQuestions.remove(id);
        StickyNotePanel *open = m_windows.value(id);
        if (!confirmed || !open)
            return;
        // close() asks mayClose() before it returns, so the mark is needed just around that call.
        // Clearing it afterwards means that a panel which did not close asks again next time.
        m_confirmedClose = id;
        open->close();
        m_confirmedClose.reset();
    }));
}

void StickyNoteController::windowWillClose(const QUuid &id)
{
    // Closing is deleting, but only the user's: when the program quits or has stopped,
    // its panels go and their notes stay.
    if (m_stopped || m_quitting || !isOpen(id))
        return;
    // Both maps lose the note before persist(), and that absence is what deletes it from storage;
    // in the other order it would come back at the next launch. The pending save is cancelled
    // because the write here already covers it.
    StickyNotePanel *panel = m_windows.take(id);
    StickyNoteModel *model = m_models.take(id);
    cancelSave(id);
    persist();
    // This runs inside a signal of the panel itself, so it must not be deleted until control is
    // back in the event loop.
    panel->deleteLater();
    model->deleteLater();
    qCInfo(lcSticky) << "note closed" << UuidText::toString(id);
}

// Used by the menu. An index outside the palette is not refused here; applyAppearance() wraps it
// when it picks the colour.
void StickyNoteController::setColor(qint64 index, const QUuid &id)
{
    StickyNoteModel *model = m_models.value(id);
    if (!model || !isOpen(id))
        return;
    model->setColorIndex(index);
    applyAppearance(id);
    persist();
}

// Takes the getter and setter as member pointers so that one body serves the six flags. It stores
// the change but leaves the panel alone: whoever flips floating or translucent follows with
// applyAppearance().
void StickyNoteController::toggle(const QUuid &id, bool (StickyNoteModel::*flag)() const,
                                  void (StickyNoteModel::*setFlag)(bool))
{
    StickyNoteModel *model = m_models.value(id);
    if (!model || !isOpen(id))
        return;
    (model->*setFlag)(!(model->*flag)());
    persist();
}

void StickyNoteController::toggleBold(const QUuid &id) { toggle(id, &StickyNoteModel::bold, &StickyNoteModel::setBold); }
void StickyNoteController::toggleItalic(const QUuid &id) { toggle(id, &StickyNoteModel::italic, &StickyNoteModel::setItalic); }
void StickyNoteController::toggleUnderline(const QUuid &id)
{
    toggle(id, &StickyNoteModel::underline, &StickyNoteModel::setUnderline);
}
void StickyNoteController::toggleStrikethrough(const QUuid &id)
{
    toggle(id, &StickyNoteModel::strikethrough, &StickyNoteModel::setStrikethrough);
}
void StickyNoteController::toggleFloating(const QUuid &id)
{
    toggle(id, &StickyNoteModel::floating, &StickyNoteModel::setFloating);
}
void StickyNoteController::toggleTranslucent(const QUuid &id)
{
    toggle(id, &StickyNoteModel::translucent, &StickyNoteModel::setTranslucent);
}

// Both bounds apply, so a size stored beyond one is pulled back at the first step in either
// direction. The key commands do not come through here: they step by 1 and check one bound.
void StickyNoteController::stepFontSize(double step, const QUuid &id)
{
    StickyNoteModel *model = m_models.value(id);
    if (!model || !isOpen(id))
        return;
    model->setFontSize(std::clamp(model->fontSize() + step, smallestFontSize, largestFontSize));
    persist();
}

// Modifiers must match exactly, so Ctrl+Shift+B is no command. colorIndex is written only when the
// result is color: code 23, the key 5, sits at position 4 and selects the fifth palette entry. It
// changes nothing, which lets eventFilter() use it just to ask whether a key is a note's.
StickyNoteController::KeyCommand StickyNoteController::keyCommand(const QKeyEvent *event, int *colorIndex)
{
    const KeyCodeMap::Entry *key = KeyCodeMap::forQtKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    if (!key)
        return KeyCommand::none;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & comparedModifiers;
    // Inside our own windows command is Ctrl and option is Alt.
    if (modifiers == Qt::ControlModifier) {
        switch (key->keyCode) {
        case keyB: return KeyCommand::bold;
        case keyI: return KeyCommand::italic;
        case keyU: return KeyCommand::underline;
        case keyEqual: return KeyCommand::larger;
        case keyMinus: return KeyCommand::smaller;
        default: break;
        }
        for (int i = 0; i < 6; ++i) {
            if (key->keyCode == digitKeys[i]) {
                *colorIndex = i;
                return KeyCommand::color;
            }
        }
    } else if (modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
        if (key->keyCode == keyF)
            return KeyCommand::floating;
        if (key->keyCode == keyT)
            return KeyCommand::translucent;
    }
    return KeyCommand::none;
}

// For an event sent to a native window, the focus widget stands for the receiver, provided it
// lives in that window. A dialog over a note is a window of its own and not a panel, so keys typed
// there do not restyle the note.
StickyNotePanel *StickyNoteController::panelReceiving(QObject *receiver) const
{
    // Key events reach the window first (where other filters, such as the hot keys'
    // own, may take them) and then its focus widget. Both stages name the same panel;
    // the first one decides, and a key it takes goes no further.
    QWidget *widget = qobject_cast<QWidget *>(receiver);
    if (!widget) {
        auto *window = qobject_cast<QWindow *>(receiver);
        QWidget *focus = QApplication::focusWidget();
        if (window && focus && focus->window()->windowHandle() == window)
            widget = focus;
    }
    auto *panel = widget ? qobject_cast<StickyNotePanel *>(widget->window()) : nullptr;
    // The map must hold this very panel: one that has been closed and awaits deletion is no longer
    // there and gets no keys.
    return panel && m_windows.value(panel->noteID()) == panel ? panel : nullptr;
}

// Returns true when the key was a note's command and has been carried out, which makes
// eventFilter() swallow it; other keys go on to the text view.
bool StickyNoteController::handleKeyDown(QKeyEvent *event, QObject *receiver)
{
    StickyNotePanel *panel = panelReceiving(receiver);
    if (!panel)
        return false;
    const QUuid id = panel->noteID();
    StickyNoteModel *model = m_models.value(id);
    if (!model)
        return false;
    int colorIndex = 0;
    switch (keyCommand(event, &colorIndex)) {
    case KeyCommand::none: return false;
    case KeyCommand::bold: toggleBold(id); break;
    case KeyCommand::italic: toggleItalic(id); break;
    case KeyCommand::underline: toggleUnderline(id); break;
    case KeyCommand::floating: toggleFloating(id); break;
    case KeyCommand::translucent: toggleTranslucent(id); break;
    case KeyCommand::color:
        model->setColorIndex(colorIndex);
        persist();
        break;
    // The keys limit only the side they move towards.
    case KeyCommand::larger:
        model->setFontSize(std::min(model->fontSize() + 1, largestFontSize));
        persist();
        break;
    case KeyCommand::smaller:
        model->setFontSize(std::max(model->fontSize() - 1, smallestFontSize));
        persist();
        break;
    }
    // Needed for colour, floating and translucent, whose cases above changed just the model. For
    // the text styles it sets the same values again.
    applyAppearance(id);
    return true;
}

bool StickyNoteController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // Quitting closes every window before the program ends; those closes are not
        // the user's. Should the quit be called off (another window refusing to close),
        // the notes show again.
        m_quitting = true;
        // The zero timer fires once control is back in the event loop, so m_quitting holds through
        // the closes made while this event is handled. If stop() has run by then, the panels are
        // left as they are.
        QTimer::singleShot(0, this, [this] {
            m_quitting = false;
            if (m_stopped)
                return;
            for (StickyNotePanel *panel : std::as_const(m_windows))
                panel->show();
        });
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Claim the note's keys before any shortcut can take them; the press follows.
        auto *key = static_cast<QKeyEvent *>(event);
        int colorIndex = 0;
        if (panelReceiving(watched) && keyCommand(key, &colorIndex) != KeyCommand::none) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (handleKeyDown(static_cast<QKeyEvent *>(event), watched))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// An action's data is the note's id, a bar and a value, as menuItems() writes it: an id followed
// by "|bold" yields that id and "bold". The split is at the first bar. Data of another type,
// without a bar or with an unreadable id gives nothing, and the handlers then do nothing.
std::optional<std::pair<QUuid, QString>> StickyNoteController::menuTarget(const QAction *item)
{
    const QVariant data = item ? item->data() : QVariant();
    if (data.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = data.toString();
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    const std::optional<QUuid> id = UuidText::parse(text.left(bar));
    if (!id)
        return std::nullopt;
    return std::pair{*id, text.mid(bar + 1)};
}

// A value that is not a number selects entry 0, the first colour.
void StickyNoteController::menuSetColor(QAction *item)
{
    const auto target = menuTarget(item);
    if (!target)
        return;
    bool ok = false;
    const qint64 index = target->second.toLongLong(&ok);
    setColor(ok ? index : 0, target->first);
}

// An unknown style name matches no branch and leaves the note unchanged.
void StickyNoteController::menuToggleStyle(QAction *item)
{
    const auto target = menuTarget(item);
    if (!target)
        return;
    const QString &value = target->second;
    if (value == QLatin1String("bold"))
        toggleBold(target->first);
    else if (value == QLatin1String("italic"))
        toggleItalic(target->first);
    else if (value == QLatin1String("underline"))
        toggleUnderline(target->first);
    else if (value == QLatin1String("strikethrough"))
        toggleStrikethrough(target->first);
}

// Menu steps are 2, twice those of the keys. Any value other than "+" makes the text smaller.
void StickyNoteController::menuFontSize(QAction *item)
{
    const auto target = menuTarget(item);
    if (!target)
        return;
    stepFontSize(target->second == QLatin1String("+") ? 2 : -2, target->first);
}

// The toggles alter and store just the model, so the panel is brought in line afterwards; an
// unknown value returns before that.
void StickyNoteController::menuToggleWindow(QAction *item)
{
    const auto target = menuTarget(item);
    if (!target)
        return;
    if (target->second == QLatin1String("floating"))
        toggleFloating(target->first);
    else if (target->second == QLatin1String("translucent"))
        toggleTranslucent(target->first);
    else
        return;
    applyAppearance(target->first);
}

// Built anew for each menu, so the ticks show the note's state at this moment and are not updated
// later. Submenus, separators and top-level items belong to the given menu and go with it. A note
// that is no longer open yields an empty list.
QList<QAction *> StickyNoteController::menuItems(const QUuid &id, QMenu *parent)
{
    const StickyNoteModel *model = m_models.value(id);
    if (!model || !isOpen(id))
        return {};
    const QString prefix = UuidText::toString(id) + u'|';
    // ticked is empty for a plain command and otherwise makes the item checkable with that state.
    // The connection captures item, which is also its sender, so it cannot outlive it.
    const auto action = [&](QObject *owner, const char *title, const QString &value, const QKeySequence &keys,
                            void (StickyNoteController::*handler)(QAction *), std::optional<bool> ticked) {
        auto *item = new QAction(Localization::text(title), owner);
        item->setData(QString(prefix + value));
        // Shown beside the title. With a note in focus, the event filter claims the same keys
        // first, so a change here needs the matching change in keyCommand().
        item->setShortcut(keys);
        item->setShortcutVisibleInContextMenu(true);
        if (ticked) {
            item->setCheckable(true);
            item->setChecked(*ticked);
        }
        connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
        return item;
    };
    const auto separator = [&] {
        auto *item = new QAction(parent);
        item->setSeparator(true);
        return item;
    };

    auto *colors = new QMenu(Localization::text(QT_TRANSLATE_NOOP("Vastel", "颜色")), parent);
    // Item i carries the value i and the keys Ctrl+1 to Ctrl+6, since Qt's digit keys are
    // consecutive. The model's index is wrapped before comparing, so exactly one colour is ticked
    // even for a stored 7, which ticks item 1.
    for (int i = 0; i < int(palette().size()); ++i) {
        QAction *item = action(colors, palette()[i].name, QString::number(i), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + i))),
                               &StickyNoteController::menuSetColor, paletteIndex(model->colorIndex()) == i);
        item->setIcon(swatch(palette()[i].color));
        colors->addAction(item);
    }

    auto *fonts = new QMenu(Localization::text(QT_TRANSLATE_NOOP("Vastel", "字体")), parent);
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "粗体"), QStringLiteral("bold"),
                            QKeySequence(Qt::CTRL | Qt::Key_B), &StickyNoteController::menuToggleStyle, model->bold()));
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "斜体"), QStringLiteral("italic"),
                            QKeySequence(Qt::CTRL | Qt::Key_I), &StickyNoteController::menuToggleStyle, model->italic()));
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "下划线"), QStringLiteral("underline"),
                            QKeySequence(Qt::CTRL | Qt::Key_U), &StickyNoteController::menuToggleStyle,
                            model->underline()));
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "删除线"), QStringLiteral("strikethrough"),
                            QKeySequence(), &StickyNoteController::menuToggleStyle, model->strikethrough()));
    fonts->addSeparator();
    // The keys that work on a note: Ctrl+= and Ctrl+-.
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "调大"), QStringLiteral("+"),
                            QKeySequence(Qt::CTRL | Qt::Key_Equal), &StickyNoteController::menuFontSize, std::nullopt));
    fonts->addAction(action(fonts, QT_TRANSLATE_NOOP("Vastel", "调小"), QStringLiteral("-"),
                            QKeySequence(Qt::CTRL | Qt::Key_Minus), &StickyNoteController::menuFontSize, std::nullopt));

    QList<QAction *> items;
    items.append(colors->menuAction());
    items.append(fonts->menuAction());
    items.append(separator());
    items.append(action(parent, QT_TRANSLATE_NOOP("Vastel", "浮动在最前面"), QStringLiteral("floating"),
                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), &StickyNoteController::menuToggleWindow,
                        model->floating()));
    items.append(action(parent, QT_TRANSLATE_NOOP("Vastel", "半透明"), QStringLiteral("translucent"),
                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), &StickyNoteController::menuToggleWindow,
                        model->translucent()));
    items.append(separator());
    return items;
}
