#pragma once

#include "settings/AIAction.h"
#include "platform/GlobalHotKeys.h"
#include "settings/KeyboardShortcut.h"
#include "settings/PromptTemplate.h"
#include "shortcuts/ShortcutSlot.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;
class UserDefaults;

// The shortcut registrar: keeps the eight slot shortcuts (stored under "shortcut.*"),
// holds them and the enabled prompt templates' shortcuts as system-wide hot keys, runs
// the action given for each when pressed, and recognises the same combinations while
// one of the program's own windows has the keyboard. Problems are published as `error`.
class GlobalShortcuts final : public QObject {
    Q_OBJECT
    Q_PROPERTY(KeyboardShortcut convert READ convert NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut shelf READ shelf NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut plain READ plain NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut table READ table NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut aiSummarize READ aiSummarize NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut aiTranslate READ aiTranslate NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut imageTable READ imageTable NOTIFY shortcutChanged)
    Q_PROPERTY(KeyboardShortcut aiPolish READ aiPolish NOTIFY shortcutChanged)
    // Empty when there is no problem.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
public:
    // First id of the prompt templates' hot keys.
    static constexpr quint32 firstTemplateID = 1000;
    // The id under which a template's new combination is tried before it is stored.
    static constexpr quint32 probeID = 999;

    struct Actions {
        std::function<void()> convert;
        std::function<void()> shelf;
        std::function<void()> plain;
        std::function<void()> table;
        std::function<void()> imageTable;
        std::function<void(AIAction)> ai;
        std::function<void(const QString &templateID)> prompt;
    };

    // Loads the eight slot shortcuts from `defaults` (a slot without a readable entry
    // takes its default). Registers nothing. Both arguments must outlive the registrar.
    GlobalShortcuts(UserDefaults &defaults, GlobalHotKeys &hotKeys, QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    // Once, at launch: keeps the actions, starts listening and registers the slots.
    void start(const Actions &actions);
    // Re-registers the hot keys of the enabled templates that have a shortcut, with ids
    // from 1000 upward in list order.
    void syncTemplates(const QList<PromptTemplate> &templates);
    // Gives `slot` a new shortcut; true when it now has it. Refused when another slot or
    // a registered template has it, or when the desktop refuses the hot key (the old one
    // is then registered again).
    bool update(const KeyboardShortcut &shortcut, ShortcutSlot slot);
    // Whether `shortcut` may be stored for the template: not a slot's, not another
    // enabled template's, and (once started) not held by another program, which is
    // tried with a grab released at once. Clearing (none) is always allowed.
    bool updateTemplateShortcut(const std::optional<KeyboardShortcut> &shortcut, const QString &templateID,
                                const QList<PromptTemplate> &templates);
    KeyboardShortcut shortcut(ShortcutSlot slot) const;
    // Releases every hot key and the in-application key monitor. The slots keep their
    // shortcuts and `error` its text.
    void stop();

    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    KeyboardShortcut convert() const { return shortcut(ShortcutSlot::convert); }
    KeyboardShortcut shelf() const { return shortcut(ShortcutSlot::shelf); }
    KeyboardShortcut plain() const { return shortcut(ShortcutSlot::plain); }
    KeyboardShortcut table() const { return shortcut(ShortcutSlot::table); }
    KeyboardShortcut aiSummarize() const { return shortcut(ShortcutSlot::aiSummarize); }
    KeyboardShortcut aiTranslate() const { return shortcut(ShortcutSlot::aiTranslate); }
    KeyboardShortcut imageTable() const { return shortcut(ShortcutSlot::imageTable); }
    KeyboardShortcut aiPolish() const { return shortcut(ShortcutSlot::aiPolish); }

    // The hot keys held now, by id (slots 1-8, templates from 1000).
    QHash<quint32, KeyboardShortcut> registrations() const { return m_registrations; }
    // The templates whose hot keys the last syncTemplates() registered, by template id.
    QHash<QString, KeyboardShortcut> templateShortcuts() const { return m_templateShortcuts; }

    // Whether a key press in one of the program's windows matches `shortcut`: exactly
    // the combination that is grabbed system-wide (command is Super), so that a hot key
    // recorded with command never takes Ctrl+C, Ctrl+V, ... from the program's windows.
    static bool matchesKeyPress(const KeyboardShortcut &shortcut, const QKeyEvent *event);
    // Whether the key press is a standard editing key (copy, paste, cut, select all,
    // undo, redo) meant for `focus`, a widget that edits or shows selectable text. Such
    // keys are left to the widget even when a hot key has the same combination.
    static bool isEditingKeyForTextWidget(const QKeyEvent *event, const QWidget *focus);

Q_SIGNALS:
    void shortcutChanged(ShortcutSlot slot);
    void errorChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool registerShortcut(const KeyboardShortcut &shortcut, quint32 id);
    void unregister(quint32 id);
    // Makes `shortcut` the slot's and stores it.
    void keep(const KeyboardShortcut &shortcut, ShortcutSlot slot);
    void runAction(quint32 id);
    // The id of the slot or template whose combination the key press is, or 0.
    quint32 matchLocal(const QKeyEvent *event) const;
    void setError(const std::optional<QString> &error);

    UserDefaults &m_defaults;
    GlobalHotKeys &m_hotKeys;
    QHash<ShortcutSlot, KeyboardShortcut> m_slots;
    std::optional<QString> m_error;
    QHash<quint32, KeyboardShortcut> m_registrations;
    QHash<quint32, QString> m_promptIDByHotkeyID;
    QHash<QString, KeyboardShortcut> m_templateShortcuts;
    QHash<quint32, std::function<void()>> m_actions;
    std::function<void(const QString &)> m_promptAction;
    bool m_handlerInstalled = false;
    // The session has no system-wide hot keys at all (not X11): slot changes are kept
    // for the in-application monitor without a registration.
    bool m_hotKeysUnavailable = false;
    bool m_monitorInstalled = false;
};
