/*
 * Describes the history window and the windows around it as one JSON object, for a state file that
 * is written only when a path was asked for. The probe hangs on the window as a child object and
 * hands state() to the file as a callback. Each call of state() reads the live widgets and models
 * afresh, section by section: window, sidebar, list, detail pane, group sheet, then exports, AI
 * result, toast and notes found among the application's top-level widgets. The one thing counted
 * between calls is the number of ended sync passes.
 */
#include "shell/HistoryWindowProbe.h"

#include "desktop/UiStateFile.h"

#include "aiactions/AIResultView.h"
#include "desktop/ExportProgressView.h"
#include "desktop/ToastPanel.h"
#include "groups/GroupEditorView.h"
#include "history/ClipDetailHeader.h"
#include "history/ClipDetailView.h"
#include "history/ClipFilesView.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistorySidebar.h"
#include "history/HistorySidebarModel.h"
#include "history/HistoryView.h"
#include "history/WelcomeView.h"
#include "historysync/ICloudSyncService.h"
#include "preview/MarkdownPreview.h"
#include "store/ClipboardStore.h"
#include "sticky/StickyNotePanel.h"
#include "support/UuidText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

namespace {

// `local` is in the coordinates of `widget`, so the rectangle of a row in a list goes with the
// list's viewport, not with the list itself.
QJsonObject rectOf(const QWidget *widget, const QRect &local)
{
    return UiStateFile::rect(widget, local);
}

QJsonObject control(const QWidget *widget)
{
    return UiStateFile::control(widget);
}

} // namespace

void HistoryWindowProbe::attachIfAsked(HistoryView *window, ICloudSyncService *sync)
{
    const QString path = UiStateFile::askedPath();
    // Without an asked path no probe is made and the window runs as usual. The probe needs no
    // owner here, since the window becomes its parent and deletes it.
    if (!path.isEmpty() && window)
        new HistoryWindowProbe(window, path, sync);
}

HistoryWindowProbe::HistoryWindowProbe(HistoryView *window, const QString &path, ICloudSyncService *sync)
    : QObject(window)
    , m_window(window)
    , m_file(path)
{
    // Sync is optional; without it the count stays as it began. Passes that ended before the probe
    // was made are not counted. With `this` as the context the connection ends together with the
    // probe.
    if (sync)
        connect(sync, &ICloudSyncService::passEnded, this, [this] { ++m_syncPasses; });
    m_file.keepWriting(this, [this] { return state(); });
}

// Gives an empty object when the window is gone. Otherwise the top-level keys are written whatever
// the window shows, with null, an empty text or an empty object for what is absent; only
// "quitQuestion" is left out when there is nothing to tell.
QJsonObject HistoryWindowProbe::state() const
{
    HistoryView *window = m_window;
    if (!window)
        return {};
    QJsonObject state;
    // The window's rectangle serves as the base object, and the further facts are added beside its
    // own keys.
    QJsonObject frame = rectOf(window, window->rect());
    frame.insert(QLatin1String("visible"), UiStateFile::isOnScreen(window));
    frame.insert(QLatin1String("active"), window->isActiveWindow());
    frame.insert(QLatin1String("title"), window->windowTitle());
    state.insert(QLatin1String("window"), frame);
    state.insert(QLatin1String("filter"), window->filter());
    state.insert(QLatin1String("search"), control(window->searchField()));
    state.insert(QLatin1String("recording"), control(window->recordingButton()));
    state.insert(QLatin1String("status"), window->statusText()->text());
    state.insert(QLatin1String("count"), window->statusCount()->text());
    // Written even when the list has rows, so the text counts as shown only if "list" below is
    // empty.
    state.insert(QLatin1String("emptyText"), window->list()->emptyText());
    state.insert(QLatin1String("detailShown"), window->showsDetail());
    // A hidden banner may still hold its last text, so visibility decides: hidden gives an empty
    // string.
    state.insert(QLatin1String("banner"), window->errorBanner()->isVisible() ? window->errorBanner()->text() : QString());
    // Looked up by object name, so renaming the label would silently empty this entry. The lookup
    // gives null when there is no such label, hence the check before its text is read.
    const QLabel *syncBanner = window->findChild<QLabel *>(QStringLiteral("syncBanner"));
    state.insert(QLatin1String("syncBanner"), syncBanner && syncBanner->isVisible() ? syncBanner->text() : QString());
    state.insert(QLatin1String("syncBannerControl"), control(syncBanner));
    state.insert(QLatin1String("syncPasses"), m_syncPasses);
    // Null means that no group editor is there, which keeps that case apart from every id.
    state.insert(QLatin1String("groupEditor"),
                 window->groupEditor() ? window->groupEditor()->id() : QJsonValue(QJsonValue::Null));

    HistorySidebar *sidebar = window->sidebar();
    QJsonArray rows;
    // Position i in this list and row i of the model must mean the same row, because the texts
    // come from the list while the rectangle and the selection come from the model index.
    const QList<HistorySidebarModel::Row> &sidebarRows = sidebar->sidebarModel()->rows();
    for (int i = 0; i < sidebarRows.size(); ++i) {
        const HistorySidebarModel::Row &row = sidebarRows[i];
        QJsonObject entry = rectOf(sidebar->viewport(), sidebar->visualRect(sidebar->sidebarModel()->index(i)));
        entry.insert(QLatin1String("tag"), row.tag);
        entry.insert(QLatin1String("title"), row.title);
        entry.insert(QLatin1String("count"), row.count);
        // The kind goes out as the number of its enum value, so reordering the enum changes what a
        // reader of the file sees.
        entry.insert(QLatin1String("kind"), int(row.kind));
        entry.insert(QLatin1String("selected"), sidebar->selectionModel()->isSelected(sidebar->sidebarModel()->index(i)));
        rows.append(entry);
    }
    state.insert(QLatin1String("sidebar"), rows);

    HistoryListView *list = window->list();
    // Row i of the model must be clip i here: the id and marks are read from this list, the title
    // and the rectangle through the model.
    const QList<ClipItem> clips = window->listModel()->clips();
    QJsonArray listed;
    for (int i = 0; i < clips.size(); ++i) {
        QJsonObject entry;
        entry.insert(QLatin1String("id"), UuidText::toString(clips[i].id));
        // Asked for through the display role, so it is the title the model offers to its views
        // rather than a raw field of the clip.
        entry.insert(QLatin1String("title"), window->listModel()->data(window->listModel()->index(i), Qt::DisplayRole).toString());
        // Its marks as the window holds them: a click on the star shows here at once, in the
        // history file only once it is saved.
        entry.insert(QLatin1String("favorite"), clips[i].favorite().value_or(false));
        entry.insert(QLatin1String("pinned"), clips[i].pinned);
        // Where the row and its star are, for the rows on screen.
        const QRect row = list->visualRect(window->listModel()->index(i));
        // The middle of the row decides. In a viewport 400 high, a row 60 high starting at 360 has
        // its middle at 389 and gets both rectangles; starting at 380 its middle is 409, and
        // "rect" and "star" are left out although its top still shows.
        if (list->viewport()->rect().contains(row.center())) {
            entry.insert(QLatin1String("rect"), rectOf(list->viewport(), row));
            entry.insert(QLatin1String("star"), rectOf(list->viewport(), list->starRect(i)));
        }
        listed.append(entry);
    }
    state.insert(QLatin1String("list"), listed);
    // The selected clip, shown or hidden by the search (the detail view keeps it).
    state.insert(QLatin1String("selected"), window->detail() && (window->showsDetail() || window->detailHiddenBySearch())
                                                ? QJsonValue(UuidText::toString(window->detail()->item().id))
                                                : QJsonValue(QJsonValue::Null));
    // Read from the list itself, while "selected" comes from the detail pane. The two can differ:
    // a clip hidden by the search stays in "selected" though the list has no row for it. Of
    // several chosen rows just the first index is written.
    const QModelIndexList chosen = list->selectionModel()->selectedIndexes();
    state.insert(QLatin1String("listSelection"),
                 chosen.isEmpty() ? QJsonValue(QJsonValue::Null)
                                  : QJsonValue(UuidText::toString(chosen.first().data(HistoryListModel::ClipIDRole).toUuid())));

    QJsonObject detail;
    detail.insert(QLatin1String("shown"), window->showsDetail());
    if (!window->showsDetail())
        detail.insert(QLatin1String("welcome"), window->welcome()->description());
    // The pane is touched only while it is shown, so the keys from "id" to "files" are missing
    // when the welcome text stands in its place.
    if (window->showsDetail()) {
        ClipDetailView *pane = window->detail();
        detail.insert(QLatin1String("id"), UuidText::toString(pane->item().id));
        detail.insert(QLatin1String("page"), pane->page());
        // Every mode other than preview is written as "source", so a third mode would need its own
        // name here.
        detail.insert(QLatin1String("mode"), pane->mode() == ClipDetailView::Mode::preview ? "preview" : "source");
        detail.insert(QLatin1String("edited"), pane->isEdited());
        detail.insert(QLatin1String("applied"), pane->appliedRenders());
        detail.insert(QLatin1String("rendering"), pane->isRendering());
        detail.insert(QLatin1String("warnings"), QJsonArray::fromStringList(pane->warnings()));
        detail.insert(QLatin1String("title"), pane->header()->titleLabel()->text());
        QJsonObject controls;
        // Each name is both the key in the file and the name by which the header looks up its
        // control, so renaming a control there means renaming it here too.
        for (const char *name : {"moveToGroupButton", "favoriteStar", "pinButton", "deleteButton", "copyWordButton",
                                 "copyPlainButton", "cleanURLButton", "exportDocxButton", "exportPDFButton",
                                 "exportExcelButton", "moreExportButton", "splitButton", "copyTableButton",
                                 "imageTableButton", "copyContentButton"}) {
            controls.insert(QLatin1String(name), control(pane->header()->control(QString::fromLatin1(name))));
        }
        // These belong to the pane and not to its header, so they come from the pane's own
        // accessors and their keys are chosen here.
        controls.insert(QLatin1String("previewModeButton"), control(pane->modeButton(ClipDetailView::Mode::preview)));
        controls.insert(QLatin1String("sourceModeButton"), control(pane->modeButton(ClipDetailView::Mode::source)));
        controls.insert(QLatin1String("saveEditedButton"), control(pane->saveButton()));
        controls.insert(QLatin1String("sourceEditor"), control(pane->editor()));
        controls.insert(QLatin1String("warningsBar"), control(pane->warningsBar()));
        controls.insert(QLatin1String("markdownPreview"), control(pane->preview()));
        detail.insert(QLatin1String("controls"), controls);
        QJsonArray files;
        // The path and the button rectangle are paired by position, and the rectangle is relative
        // to the viewport of the files view.
        for (int i = 0; i < pane->filesView()->paths().size(); ++i)
            files.append(QJsonObject{{QLatin1String("path"), pane->filesView()->paths()[i]},
                                     {QLatin1String("button"), rectOf(pane->filesView()->viewport(),
                                                                      pane->filesView()->buttonRect(i))}});
        detail.insert(QLatin1String("files"), files);
    }
    state.insert(QLatin1String("detail"), detail);

    // The open context menu and its open submenus, outermost first.
    state.insert(QLatin1String("menus"), UiStateFile::openMenus());
    state.insert(QLatin1String("shown"), UiStateFile::shownWindows());

    // Stays an empty object unless the group dialog is on screen and holds an editor, so a reader
    // can test for "title" to learn whether the sheet is open.
    QJsonObject sheet;
    if (QDialog *dialog = window->groupSheet(); dialog && UiStateFile::isOnScreen(dialog)) {
        if (auto *editor = dialog->findChild<GroupEditorView *>()) {
            sheet.insert(QLatin1String("title"), editor->titleText());
            // The X window, for asking the window manager which buttons it gave it.
            sheet.insert(QLatin1String("window"), QString::number(dialog->winId()));
            sheet.insert(QLatin1String("name"), control(editor->nameField()));
            sheet.insert(QLatin1String("done"), control(editor->doneButton()));
            sheet.insert(QLatin1String("cancel"), control(editor->cancelButton()));
            sheet.insert(QLatin1String("delete"), control(editor->deleteButton()));
            // The cells are keyed by the symbol itself and taken from the group's own list, so a
            // symbol added there appears here without a change. The colours below work the same
            // way, keyed by their raw value.
            QJsonObject symbols;
            for (const QString &symbol : ClipGroup::symbols())
                symbols.insert(symbol, control(editor->symbolCell(symbol)));
            sheet.insert(QLatin1String("symbols"), symbols);
            QJsonObject colors;
            for (GroupColor color : ClipGroup::allColors())
                colors.insert(ClipGroup::colorRawValue(color), control(editor->colorSwatch(color)));
            sheet.insert(QLatin1String("colors"), colors);
        }
    }
    state.insert(QLatin1String("sheet"), sheet);

    // The progress of running exports, wherever it shows (its own window or a preview
    // window's header).
    QJsonArray exports;
    // Several exports can run at once, so this is an array with one entry for each visible
    // progress view. "window" and "frame" describe the window around the view, the remaining keys
    // the view's own parts.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (ExportProgressView *view : top->findChildren<ExportProgressView *>()) {
            if (!view->isVisible())
                continue;
            QJsonObject entry;
            entry.insert(QLatin1String("window"), top->windowTitle());
            entry.insert(QLatin1String("frame"), rectOf(top, top->rect()));
            // Searched from the window rather than from the view, since the label may sit outside
            // it; without such a label the key is left out.
            if (auto *message = top->findChild<QLabel *>(QStringLiteral("exportProgressMessage")))
                entry.insert(QLatin1String("message"), message->text());
            QJsonObject bar = control(view->bar());
            // Value and maximum are written raw, leaving the share to the reader: 3 with a maximum
            // of 12 is a quarter.
            bar.insert(QLatin1String("value"), view->bar()->value());
            bar.insert(QLatin1String("maximum"), view->bar()->maximum());
            entry.insert(QLatin1String("bar"), bar);
            entry.insert(QLatin1String("detail"), view->detail()->text());
            entry.insert(QLatin1String("cancel"), control(view->cancelButton()));
            exports.append(entry);
        }
    }
    state.insert(QLatin1String("exports"), exports);

    // The AI result window, when one is open.
    QJsonObject ai;
    // The loop does not stop at the first match. Inserting under an existing key replaces its
    // value, so with two result windows on screen the later one in Qt's list is described.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *view = qobject_cast<AIResultView *>(top);
        if (!view || !UiStateFile::isOnScreen(view))
            continue;
        QJsonObject frame = rectOf(view, view->rect());
        frame.insert(QLatin1String("active"), view->isActiveWindow());
        frame.insert(QLatin1String("title"), view->windowTitle());
        ai.insert(QLatin1String("window"), frame);
        ai.insert(QLatin1String("header"), view->header()->text());
        // Indexed by the number of the body's enum value, so 1 gives "error". The names must keep
        // the order of that enum and cover all its values.
        const char *const bodies[] = {"progress", "error", "editor"};
        ai.insert(QLatin1String("body"), QLatin1String(bodies[int(view->body())]));
        ai.insert(QLatin1String("busy"), view->model().busy());
        // No error and an empty error text look the same in the file.
        ai.insert(QLatin1String("error"), view->model().error().value_or(QString()));
        ai.insert(QLatin1String("result"), view->model().result());
        ai.insert(QLatin1String("saved"), view->saved());
        ai.insert(QLatin1String("runButton"), control(view->runButton()));
        ai.insert(QLatin1String("saveButton"), control(view->saveButton()));
        ai.insert(QLatin1String("copyButton"), control(view->copyButton()));
        QJsonObject editor = control(view->editor());
        editor.insert(QLatin1String("focus"), view->editor()->hasFocus());
        ai.insert(QLatin1String("editor"), editor);
    }
    state.insert(QLatin1String("aiResult"), ai);

    // The toast on screen, if any: the last outcome posted for the user.
    QJsonObject toast;
    // As with the AI result, a later visible panel replaces an earlier one; with none visible the
    // object stays empty.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *panel = qobject_cast<ToastPanel *>(top); panel && panel->isVisible()) {
            toast.insert(QLatin1String("message"), panel->message());
            toast.insert(QLatin1String("error"), panel->isError());
        }
    }
    state.insert(QLatin1String("toast"), toast);
    // An open question (the quit's, about unsaved changes).
    state.insert(QLatin1String("alert"), UiStateFile::openAlert());
    // A field's word about what did not go in (LineLengthNotice) shows as a tooltip.
    state.insert(QLatin1String("tooltip"), QToolTip::isVisible() ? QToolTip::text() : QString());
    // A dialog over it (an export's save dialog).
    state.insert(QLatin1String("dialog"), UiStateFile::dialog(UiStateFile::openDialog()));

    // The preferences' own notice, and the sticky notes with what each says at its foot.
    const QLabel *preferences = window->findChild<QLabel *>(QStringLiteral("preferencesBanner"));
    state.insert(QLatin1String("preferencesBanner"), preferences && preferences->isVisible() ? preferences->text() : QString());
    QJsonArray notes;
    // One pass serves two purposes: visible note panels are collected into the array, and a
    // visible dialog named "stickyQuitQuestion" is written straight into the state. A missing
    // "quitQuestion" key therefore means that this question is not open.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *panel = qobject_cast<StickyNotePanel *>(top); panel && panel->isVisible()) {
            QJsonObject note = rectOf(panel, panel->rect());
            note.insert(QLatin1String("id"), UuidText::toString(panel->noteID()));
            note.insert(QLatin1String("warning"), panel->warning());
            notes.append(note);
        }
        // The question asked before a quit that would lose note text.
        if (auto *box = qobject_cast<QDialog *>(top); box && box->isVisible()
            && box->objectName() == QLatin1String("stickyQuitQuestion"))
            state.insert(QLatin1String("quitQuestion"), control(box));
    }
    state.insert(QLatin1String("notes"), notes);
    return state;
}
