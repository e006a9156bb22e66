/*
 * Leads key presses to actions along two paths that share one set of ids: GlobalHotKeys reports a
 * grabbed combination by id, and an event filter on the application matches presses in the
 * program's own windows to the same ids. m_registrations records what is grabbed, m_actions what
 * an id runs, and the two template maps tie ids to templates and their keys. The constructor only
 * loads the slots; start() has to come before syncTemplates(), because it clears the action table
 * that syncTemplates() adds to. Changes pass through update() or updateTemplateShortcut(), which
 * look for clashes before a new combination is accepted.
 */
#include "shortcuts/GlobalShortcuts.h"

#include "settings/KeyCodeMap.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "shortcuts/ShortcutRecorder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShortcuts, "app.vastel.clipboard.shortcuts")

namespace {
// These are only marked for translation here and looked up when an error is set. The "%@" takes a
// slot's name or a template's title in the second message and the numeric status in the last.
const char *const duplicateMessage = QT_TRANSLATE_NOOP("Vastel", "两个快捷键不能相同。");
const char *const takenAtStartMessage = QT_TRANSLATE_NOOP("Vastel", "%@快捷键已被占用，请在设置中更改。");
const char *const takenOnChangeMessage = QT_TRANSLATE_NOOP("Vastel", "这个快捷键已被其他应用占用，请换一个组合。");
const char *const handlerMessage = QT_TRANSLATE_NOOP("Vastel", "无法注册全局快捷键（%@）。请重新启动应用。");

// Other flags Qt may set, such as the one for keypad keys, are masked out before combinations are
// compared or grabbed, so they cannot make equal combinations differ.
constexpr Qt::KeyboardModifiers comparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The same key with the same modifiers, whatever label each was stored with: a
// recorded key carries the character the key gives ("w"), a default its label ("W").
bool sameCombination(const KeyboardShortcut &a, const KeyboardShortcut &b)
{
    return a.keyCode == b.keyCode
        && (a.modifiers & KeyboardShortcut::modifierMask) == (b.modifiers & KeyboardShortcut::modifierMask);
}
} // namespace

GlobalShortcuts::GlobalShortcuts(UserDefaults &defaults, GlobalHotKeys &hotKeys, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_hotKeys(hotKeys)
{
    // A missing entry and one that cannot be parsed both leave `stored` empty and so give the
    // default. Every slot has a value in m_slots afterwards. Defaults are not written back; only
    // keep() stores a slot.
    for (ShortcutSlot slot : ShortcutSlots::allCases()) {
        std::optional<KeyboardShortcut> stored;
        if (const std::optional<QByteArray> data = defaults.data(ShortcutSlots::defaultsKey(slot)))
            stored = KeyboardShortcut::fromJsonBytes(*data);
        m_slots.insert(slot, stored.value_or(ShortcutSlots::defaultShortcut(slot)));
    }
    connect(&m_hotKeys, &GlobalHotKeys::activated, this, [this](quint32 id) {
        qCInfo(lcShortcuts, "shortcut pressed: %u", id);
        runAction(id);
    });
}

GlobalShortcuts::~GlobalShortcuts()
{
    // After stop() the flag is false and there is nothing to remove. The application object may
    // already be gone when this runs, hence the second test.
    if (m_monitorInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

KeyboardShortcut GlobalShortcuts::shortcut(ShortcutSlot slot) const
{
    return m_slots.value(slot);
}

void GlobalShortcuts::setError(const std::optional<QString> &error)
{
    // Setting the same text again, or clearing when there is no error, sends no signal.
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

bool GlobalShortcuts::registerShortcut(const KeyboardShortcut &shortcut, quint32 id)
{
    // This start value stands when the shortcut has no keysym: no grab is attempted and the call
    // fails like a refused one.
    GlobalHotKeys::Status status = GlobalHotKeys::Status::unknownKey;
    if (const std::optional<quint32> keysym = shortcut.keysym()) {
        const HotKeyCombination combination{*keysym, shortcut.qtModifiers() & comparedModifiers};
        status = m_hotKeys.grab(id, combination);
    }
    qCInfo(lcShortcuts, "shortcut registration: id=%u, status=%d", id, int(status));
    if (status != GlobalHotKeys::Status::ok)
        return false;
    // Recorded only after a successful grab, so m_registrations lists exactly the ids that
    // unregister() has to release.
    m_registrations.insert(id, shortcut);
    return true;
}

void GlobalShortcuts::unregister(quint32 id)
{
    // An id that was never grabbed, or whose grab was refused, is not in the table, and the call
    // does nothing.
    if (m_registrations.remove(id))
        m_hotKeys.release(id);
}

void GlobalShortcuts::runAction(quint32 id)
{
    // The function is copied out because the action may itself lead to stop() or syncTemplates(),
    // which would remove the table entry while it is running. An unknown id gives an empty
    // function and is ignored.
    const std::function<void()> action = m_actions.value(id);
    if (action)
        action();
}

void GlobalShortcuts::start(const Actions &actions)
{
    m_actions.clear();
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::convert), actions.convert);
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::shelf), actions.shelf);
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::plain), actions.plain);
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::table), actions.table);
    // The lambdas below keep their own copy, as `actions` belongs to the caller. They test it
    // themselves: a lambda is never an empty function, so the test in runAction() would not notice
    // a missing `ai`.
    const auto ai = actions.ai;
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::aiSummarize), [ai] { if (ai) ai(AIAction::summarize); });
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::aiTranslate), [ai] { if (ai) ai(AIAction::translate); });
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::aiPolish), [ai] { if (ai) ai(AIAction::polish); });
    m_actions.insert(ShortcutSlots::hotKeyID(ShortcutSlot::imageTable), actions.imageTable);
    m_promptAction = actions.prompt;

    // The in-application monitor needs no desktop facility, so it is installed even
    // when the system-wide hot keys are unavailable (a native Wayland session): there
    // it is the only way the combinations work.
    if (!m_monitorInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_monitorInstalled = true;
    }

    const GlobalHotKeys::Status status = m_hotKeys.install();
    if (status != GlobalHotKeys::Status::ok) {
        qCWarning(lcShortcuts, "hot-key handler not installed, status=%d", int(status));
        // The two kinds of failure are told apart for update(): with no hot keys in the session it
        // keeps a new shortcut without registering it, while after another failure it still
        // attempts the grab.
        m_hotKeysUnavailable = status == GlobalHotKeys::Status::unavailable;
        setError(Localization::format(handlerMessage, qint64(status)));
        return;
    }
    m_handlerInstalled = true;

    // A refused slot does not stop the rest from being registered. With several refusals, the last
    // one's message remains.
    for (ShortcutSlot slot : ShortcutSlots::allCases()) {
        if (!registerShortcut(shortcut(slot), ShortcutSlots::hotKeyID(slot)))
            setError(Localization::format(takenAtStartMessage, ShortcutSlots::name(slot)));
    }
}

void GlobalShortcuts::syncTemplates(const QList<PromptTemplate> &templates)
{
    // The loop changes only the other tables; the map it walks is cleared afterwards, so the
    // iterator stays valid.
    for (auto it = m_promptIDByHotkeyID.cbegin(); it != m_promptIDByHotkeyID.cend(); ++it) {
        unregister(it.key());
        m_actions.remove(it.key());
    }
    m_promptIDByHotkeyID.clear();
    m_templateShortcuts.clear();

    quint32 next = firstTemplateID;
    for (const PromptTemplate &promptTemplate : templates) {
        if (!promptTemplate.enabled || !promptTemplate.shortcut)
            continue;
        // The id is used up even if the grab is refused: with enabled templates A, B and C and B's
        // key taken, A gets 1000 and C gets 1002. Disabled templates and those without a shortcut
        // use none.
        const quint32 id = next++;
        if (!registerShortcut(*promptTemplate.shortcut, id)) {
            setError(Localization::format(takenAtStartMessage, promptTemplate.title));
            continue;
        }
        const QString templateID = promptTemplate.id;
        m_promptIDByHotkeyID.insert(id, templateID);
        m_templateShortcuts.insert(templateID, *promptTemplate.shortcut);
        // The template id is captured by value, whereas m_promptAction is read at the time of the
        // press.
        m_actions.insert(id, [this, templateID] {
            if (m_promptAction)
                m_promptAction(templateID);
        });
    }
}

bool GlobalShortcuts::update(const KeyboardShortcut &shortcut, ShortcutSlot slot)
{
    // Copied before anything changes, since it is needed to restore the grab if the new one is
    // refused.
    const KeyboardShortcut old = this->shortcut(slot);
    for (ShortcutSlot other : ShortcutSlots::allCases()) {
        // The slot itself is skipped, so giving it the combination it already has is no clash.
        if (other != slot && sameCombination(this->shortcut(other), shortcut)) {
            setError(Localization::text(duplicateMessage));
            return false;
        }
    }
    for (const KeyboardShortcut &used : std::as_const(m_templateShortcuts)) {
        if (sameCombination(used, shortcut)) {
            setError(Localization::text(duplicateMessage));
            return false;
        }
    }

    const quint32 id = ShortcutSlots::hotKeyID(slot);
    if (m_hotKeysUnavailable) {
        // Nothing to register in this session; the error that says so stays.
        keep(shortcut, slot);
        return true;
    }
    // The same id serves the new combination, so the old grab is given up first. m_slots still
    // holds the old shortcut at this point; on refusal only the grab has to be restored, and
    // nothing was stored.
    unregister(id);
    if (!registerShortcut(shortcut, id)) {
        registerShortcut(old, id);
        setError(Localization::text(takenOnChangeMessage));
        return false;
    }
    keep(shortcut, slot);
    setError(std::nullopt);
    return true;
}

void GlobalShortcuts::keep(const KeyboardShortcut &shortcut, ShortcutSlot slot)
{
    // The signal comes last, so a listener that reads the slot or the stored entry finds the new
    // shortcut.
    m_slots.insert(slot, shortcut);
    m_defaults.setData(ShortcutSlots::defaultsKey(slot), shortcut.toJsonBytes());
    Q_EMIT shortcutChanged(slot);
}

// Only checks: it neither stores the shortcut nor leaves it registered. The hot key comes into
// being with a later syncTemplates() whose list contains it.
bool GlobalShortcuts::updateTemplateShortcut(const std::optional<KeyboardShortcut> &shortcut,
                                             const QString &templateID, const QList<PromptTemplate> &templates)
{
    if (!shortcut) {
        setError(std::nullopt);
        return true;
    }
    bool duplicate = false;
    for (ShortcutSlot slot : ShortcutSlots::allCases())
        duplicate = duplicate || sameCombination(this->shortcut(slot), *shortcut);
    for (const PromptTemplate &promptTemplate : templates) {
        // The template's own entry is skipped, as its old key is about to be replaced. The
        // comparison uses the list passed in, so it also covers enabled templates whose grab was
        // refused.
        if (promptTemplate.id == templateID || !promptTemplate.enabled || !promptTemplate.shortcut)
            continue;
        duplicate = duplicate || sameCombination(*promptTemplate.shortcut, *shortcut);
    }
    if (duplicate) {
        setError(Localization::text(duplicateMessage));
        return false;
    }
    // A combination another program holds would be stored and then fail to register:
    // it is tried once here, so that the template keeps its previous key instead.
    const auto held = m_templateShortcuts.constFind(templateID);
    // A combination this program already holds for the template needs no trial: a second grab
    // would tell nothing about other programs.
    const bool alreadyHeld = held != m_templateShortcuts.cend() && sameCombination(*held, *shortcut);
    if (m_handlerInstalled && !m_hotKeysUnavailable && !alreadyHeld) {
        // The probe's id, 999, lies between the slots and the templates, so it disturbs neither.
        // No action is stored under it, and a press during the trial runs nothing.
        if (!registerShortcut(*shortcut, probeID)) {
            setError(Localization::text(takenOnChangeMessage));
            return false;
        }
        unregister(probeID);
    }
    setError(std::nullopt);
    return true;
}

void GlobalShortcuts::stop()
{
    // The ids are copied first because unregister() removes entries from the table being walked.
    // The grabs are released while the handler is still installed.
    const QList<quint32> ids = m_registrations.keys();
    for (quint32 id : ids)
        unregister(id);
    if (m_handlerInstalled) {
        m_hotKeys.uninstall();
        m_handlerInstalled = false;
    }
    if (m_monitorInstalled) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_monitorInstalled = false;
    }
    m_actions.clear();
    m_promptIDByHotkeyID.clear();
    m_templateShortcuts.clear();
    m_promptAction = nullptr;
}

bool GlobalShortcuts::matchesKeyPress(const KeyboardShortcut &shortcut, const QKeyEvent *event)
{
    // Keys are compared by key code, not by the character they give. The keypad flag is passed on
    // because Qt uses the same key value for a digit on the keypad and in the main row. A key
    // absent from the map matches nothing.
    const KeyCodeMap::Entry *pressed =
        KeyCodeMap::forQtKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier));
    if (!pressed || pressed->keyCode != shortcut.keyCode)
        return false;
    // The modifiers must be equal, not merely included: Ctrl+Shift+C does not match a shortcut on
    // Ctrl+C.
    return (event->modifiers() & comparedModifiers) == (shortcut.qtModifiers() & comparedModifiers);
}

bool GlobalShortcuts::isEditingKeyForTextWidget(const QKeyEvent *event, const QWidget *focus)
{
    if (!focus)
        return false;
    const auto *label = qobject_cast<const QLabel *>(focus);
    const auto *combo = qobject_cast<const QComboBox *>(focus);
    // The input method attribute also catches widgets that take text without being one of the
    // classes listed. Combo boxes count only when editable, and labels only when their text can be
    // selected.
    const bool holdsText = focus->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit *>(focus)
        || qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus)
        || qobject_cast<const QAbstractSpinBox *>(focus) || (combo && combo->isEditable())
        || (label && (label->textInteractionFlags() & (Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse)));
    if (!holdsText)
        return false;
    for (const QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut,
                                                QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
        // matches() compares with the platform's own bindings, so alternative keys for the same
        // operation count too.
        if (event->matches(key))
            return true;
    }
    return false;
}

quint32 GlobalShortcuts::matchLocal(const QKeyEvent *event) const
{
    // Reads the slots themselves and not the registrations, so a slot whose system-wide grab was
    // refused still works in the program's windows. Slots are tried before templates.
    for (ShortcutSlot slot : ShortcutSlots::allCases()) {
        if (matchesKeyPress(shortcut(slot), event))
            return ShortcutSlots::hotKeyID(slot);
    }
    for (auto it = m_promptIDByHotkeyID.cbegin(); it != m_promptIDByHotkeyID.cend(); ++it) {
        if (matchesKeyPress(m_templateShortcuts.value(it.value()), event))
            return it.key();
    }
    return 0;
}

bool GlobalShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride ahead of the key press it belongs to; both carry a QKeyEvent,
    // which is what makes the cast further down valid.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // A shortcut row that is recording takes every combination as the candidate, also
    // one that is already a hot key (the row then reports it as in use).
    // The key passes the program's window before it reaches the recorder, so the
    // widget that will receive it decides.
    if (qobject_cast<ShortcutRecorder *>(watched) || qobject_cast<ShortcutRecorder *>(QWidget::keyboardGrabber())
        || qobject_cast<ShortcutRecorder *>(QApplication::focusWidget()))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const quint32 id = matchLocal(key);
    // Copy, paste and the other editing keys always reach a text field, even where a
    // hot key was recorded on the same combination.
    if (id == 0 || isEditingKeyForTextWidget(key, QApplication::focusWidget()))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no menu accelerator takes it; the key press follows.
        event->accept();
        // The action is not run here: the key press that follows comes through this filter again,
        // and one press would otherwise run it twice.
        return true;
    }
    event->accept(); // not handed on to the parent widgets
    if (id >= firstTemplateID) {
        // Copied because the prompt action may lead to syncTemplates(), which clears this map.
        const QString templateID = m_promptIDByHotkeyID.value(id);
        qCInfo(lcShortcuts, "local prompt shortcut pressed: %s", qPrintable(templateID));
        if (m_promptAction)
            m_promptAction(templateID);
    } else {
        qCInfo(lcShortcuts, "local shortcut pressed: %u", id);
        runAction(id);
    }
    // Ends the delivery, so the focused widget does not also act on the key.
    return true;
}
