#pragma once

#include "clips/ClipGroup.h"
#include "groups/GroupEditTarget.h"
#include "history/ClipFacts.h"
#include "history/HistoryCounts.h"
#include "history/HistorySearch.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class ClipDetailView;
class ClipboardStore;
class CommandRouter;
class GlobalShortcuts;
class HistoryListModel;
class HistoryListView;
class HistorySidebar;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QToolButton;
class WelcomeView;
class Workspace;

// The history window: the sidebar of filters (favourites, recent, groups, the capture
// types) with their counts, the list of the clips that pass the filter and the store's
// search, the detail of the selected clip (or the welcome text), the search field and
// the recording switch, the status line and, while the history cannot be kept on disk,
// a banner saying why.
//
// It keeps only the sidebar filter and the open group sheet; everything else is the
// store's: the selection, the search text, the clips and groups. The selection follows
// four rules: when the window comes on screen without one, the first listed clip is
// selected; choosing a filter selects the first clip it lists; when the clips change
// and the selected one is no longer listed, the first listed clip is selected; the
// search alone never changes the selection. Main thread only.
class HistoryView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1020;
    static constexpr int defaultHeight = 690;
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 540;

    // All five must outlive the view.
    HistoryView(ClipboardStore &store, GlobalShortcuts &shortcuts, CommandRouter &router, Workspace &workspace,
                QWidget *parent = nullptr);
    ~HistoryView() override;

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // The clips the list shows: the store's visible clips narrowed by the filter.
    QList<ClipItem> filtered();
    // The open group sheet's target; none while no sheet is open.
    const std::optional<GroupEditTarget> &groupEditor() const { return m_groupEditor; }
    void openGroupEditor(const GroupEditTarget &target);
    // The sidebar's and the sheet's delete: back to "recent" when the group was the
    // filter, then the store deletes it.
    void deleteGroup(const ClipGroup &group);

    HistorySidebar *sidebar() const { return m_sidebar; }
    HistoryListView *list() const { return m_list; }
    HistoryListModel *listModel() const { return m_model; }
    ClipDetailView *detail() const { return m_detail; }
    WelcomeView *welcome() const { return m_welcome; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *recordingButton() const { return m_recording; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *statusCount() const { return m_statusCount; }
    QLabel *errorBanner() const { return m_banner; }
    // Another notice at the foot of the window, above the history file's and drawn
    // like it (the sync's); the window takes it over. The label decides when it shows.
    void addBanner(QLabel *banner);
    QDialog *groupSheet() const { return m_sheet; }
    // Whether the detail column shows a clip (else the welcome text, or nothing while the
    // search hides the selected clip).
    bool showsDetail() const;
    // Whether the search hides the selected clip, whose view waits behind the column.
    bool detailHiddenBySearch() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildToolbar(QWidget *bar);
    QWidget *buildListColumn();
    // Follows a change of the clips by what it changed: the counts, the rows it touched,
    // the list's scroll position and the selection kept. A change of many clips (a sync
    // pass that brought thousands) is worked out on the pool (rebuildOnPool()).
    void itemsChanged();
    // Counts the clips and lays out the rows anew on the pool, from the store's clips as
    // they are when it starts: once the history they replaced is freed
    // (ClipboardStore::afterReplacedFreed). The main thread then only takes the result
    // in, unless the clips changed again meanwhile (then a new one starts).
    void rebuildOnPool();
    void startRebuild();
    // After the list's rows changed: its empty text, the count, the selection and the
    // detail column.
    void rowsShown(bool reveal);
    void refreshSidebar();
    // Reads the rows again; `change` names the only clips a change of the clips touched.
    // Another search or filter (no change) shows the selected clip in the list.
    void refreshList(const ClipListChange *change = nullptr);
    void selectFirst();
    void selectionChanged();
    // The selected clip in the list and the detail column.
    void showSelected(bool reveal);
    // The detail column as the selection and the list stand: the selected clip while it
    // is listed or no search hides it, nothing while a search hides it (it comes back
    // as it was when the search is cleared), the welcome text without a selection.
    void showDetailColumn();
    // The status bar's count: every clip, or while a search narrows the list, the
    // clips it found.
    void showCount();
    // Marks the selected clip in the list, scrolled into view when `reveal` is set.
    void showSelectionInList(bool reveal = true);
    void recordingChanged();
    void persistenceErrorChanged();
    void shortcutChanged();
    void showClipMenu(const QModelIndex &index, const QPoint &globalPosition);
    // While the window is closed it holds only what it is: the facts worked out for
    // its list, its native window and the picture of it go, and come back when shown.
    void releaseWhileClosed();

    ClipboardStore &m_store;
    GlobalShortcuts &m_shortcuts;
    CommandRouter &m_router;
    ClipFacts m_facts;
    HistoryCounts m_counts;
    HistorySearch m_searchSteps;
    QString m_filter;
    std::optional<GroupEditTarget> m_groupEditor;
    QPointer<QDialog> m_sheet;
    bool m_selectingInList = false;
    // Raised by every change of the clips, and of the rows the list shows: a result of
    // the pool made before either is not taken in.
    quint64 m_itemsGeneration = 0;
    quint64 m_rowsGeneration = 0;
    // What the pool is working out for the current clips: until it is back, the counts
    // and rows are those before the change, and every change goes there too.
    bool m_countsPending = false;
    bool m_rowsPending = false;
    // A rebuild waits for the replaced history to be freed; it reads what is pending
    // then, so later changes join it.
    bool m_rebuildWaiting = false;
    // Whether a change that went to the pool touched the selected clip.
    bool m_selectionTouched = false;
    // The changes the counts have not followed yet, while the pool works them out.
    ClipListChange m_uncounted;

    QLineEdit *m_search = nullptr;
    QToolButton *m_recording = nullptr;
    QSplitter *m_splitter = nullptr;
    HistorySidebar *m_sidebar = nullptr;
    HistoryListModel *m_model = nullptr;
    HistoryListView *m_list = nullptr;
    QWidget *m_statusDot = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_statusCount = nullptr;
    QStackedWidget *m_detailStack = nullptr;
    WelcomeView *m_welcome = nullptr;
    ClipDetailView *m_detail = nullptr;
    QWidget *m_hiddenBySearch = nullptr;
    QLabel *m_banner = nullptr;
};
