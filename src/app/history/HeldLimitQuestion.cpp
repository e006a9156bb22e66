/*
 * Puts a held history limit to the user and carries the answer to the store. The box is handed
 * back while it is still open, so the answer comes later through a callback, which either applies
 * the limit or raises it. The store and the box may each go away first, so both are watched
 * through QPointer.
 */
#include "history/HeldLimitQuestion.h"

#include "desktop/UnsavedEdits.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "views/DeletionQuestion.h"

QPointer<QMessageBox> HeldLimitQuestion::askIfHeld(ClipboardStore &store, QWidget *parent)
{
    const qsizetype held = store.clipsHeldFromLimit();
    const std::optional<qint64> limit = store.preferences().enforcedHistoryLimit();
    if (held == 0 || !limit)
        return nullptr;
    // With a limit of 100 and 20 clips held, the text names 100, then 20, then 120, the limit that
    // cancelling would set.
    const QString informative = Localization::substitute(
        Localization::text(QT_TRANSLATE_NOOP("Vastel", "历史数量上限为 %@ 条，比现有的普通记录少（设置文件可能被修改或恢复过）。将删除最早的 %@ "
                                                       "条普通记录；固定、收藏和分组中的记录保留。选“取消”则保留全部记录，并把上限提高到 %@ 条。此操作无法撤销。")),
        {QString::number(*limit), QString::number(held), QString::number(*limit + held)});
    QPointer<ClipboardStore> guarded(&store);
    QPointer<QMessageBox> question = DeletionQuestion::ask(
        parent,
        {QStringLiteral("heldLimitQuestion"), Localization::text("历史数量"),
         Localization::text(QT_TRANSLATE_NOOP("Vastel", "删除超出历史数量上限的记录？")), informative,
         Localization::text(QT_TRANSLATE_NOOP("Vastel", "删除并保持上限")), QStringLiteral("applyHeldLimit")},
        [guarded](bool confirmed) {
            // A question closed by the program's end decides nothing: the next start asks.
            if (!guarded || UnsavedEdits::isEnding())
                return;
            if (confirmed)
                guarded->applyHeldLimit();
            else
                guarded->raiseHeldLimit();
        });
    // A limit set in the settings meanwhile is the answer.
    QObject::connect(&store, &ClipboardStore::limitHoldEnded, question.data(), [question] {
        // The box is also the connection's context, so the connection ends when the box is
        // destroyed.
        if (question)
            question->done(QMessageBox::Cancel);
    });
    return question;
}
