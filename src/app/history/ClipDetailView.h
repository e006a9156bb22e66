#pragma once

#include "clips/ClipItem.h"
#include "desktop/UnsavedEdits.h"
#include "views/LongLineTextEdit.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ClipDetailHeader;
class ClipFilesView;
class ClipImageView;
class ClipboardStore;
class CommandRouter;
class MarkdownPreview;
class SegmentedPicker;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class Workspace;

// The right-hand column of the history window: the one selected clip. A text clip is
// shown typeset (its text read as Markdown) or as its editable source; the source can
// be saved as a new clip, and every action of the header works on the edited text. A
// picture is shown scaled to fit, a files clip as its list of files.
//
// Showing another clip starts afresh (preview mode, the stored text as the source, an
// empty preview until the first rendering); the same clip changed elsewhere (a mark, its
// group) keeps the edits. Edits are never thrown away by looking at another clip: the
// edited source is kept as that clip's draft and comes back, in source mode, when the
// clip is shown again, until it is saved, edited back to the stored text or the clip is
// deleted. The program's end asks about the drafts (UnsavedEdits). Rendering runs off the main thread, at most one job at a time:
// a job whose text, font or clip has been replaced meanwhile is dropped and the newest
// text rendered next, so a slow rendering never overwrites a newer one, and a pane that
// is gone receives nothing. Main thread only.
class ClipDetailView final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { preview, source };

    // All four must outlive the pane.
    ClipDetailView(ClipboardStore &store, CommandRouter &router, Workspace &workspace, QWidget *parent = nullptr);
    ~ClipDetailView() override;

    // Shows `item`: a fresh pane for another clip, the same pane for the same clip.
    void showClip(const ClipItem &item);
    const ClipItem &item() const { return m_item; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // The editable source; setting it is what typing does.
    QString source() const { return m_source; }
    void setSource(const QString &source);
    // The clip with the source as its text; its HTML and RTF are dropped once the text
    // differs from the stored one, since they no longer show the same content.
    ClipItem editedItem() const;
    bool isEdited() const;

    // Stores the source as a new clip ("Vastel编辑", unmarked, in no group) and hands
    // the id of the clip that holds it now to onSaved: the new one, or the clip with
    // the same text that the history already held and moved to the top.
    void saveEdited();
    std::function<void(const std::optional<QUuid> &savedID)> onSaved;

    // The clips whose edited source is kept while another clip is shown (deleted clips
    // dropped), with the shown clip when it is edited; their texts.
    QHash<QUuid, QString> drafts() const;
    // Saves every draft as a new clip, as "另存为新条目" does; and drops them all.
    void saveDrafts();
    void discardDrafts();

    // The last finished rendering and its warnings (Chinese keys).
    QString renderedHTML() const { return m_renderedHTML; }
    QStringList warnings() const { return m_warnings; }
    bool isRendering() const { return m_rendering; }
    // How many renderings were applied, and how many dropped as stale.
    int appliedRenders() const { return m_applied; }
    int droppedRenders() const { return m_dropped; }

    ClipDetailHeader *header() const { return m_header; }
    LongLineTextEdit *editor() const { return m_editor; }
    // Null until the first text clip is previewed.
    MarkdownPreview *preview() const;
    QPushButton *saveButton() const { return m_save; }
    QWidget *warningsBar() const;
    ClipImageView *imageView() const { return m_image; }
    ClipFilesView *filesView() const { return m_files; }
    QWidget *modeButton(Mode mode) const;
    // Which part shows: "text", "image" or "files".
    QString page() const;

Q_SIGNALS:
    // A rendering was applied to the pane.
    void rendered();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeader();
    void startFresh(const ClipItem &item);
    // The source differs from the clip's stored text (an edit of the user's).
    bool holdsEdit() const;
    // The edited clip with `source` as its text, as saveEdited() stores it.
    ClipItem newClipFrom(const ClipItem &stored, const QString &source) const;
    void sourceChanged();
    void scheduleRender();
    void startRender();
    void showPage();
    void ensurePreview();
    void loadEditor();
    void showWarnings();

    ClipboardStore &m_store;
    CommandRouter &m_router;
    Workspace &m_workspace;

    ClipItem m_item;
    bool m_hasItem = false;
    // The edited sources of clips not shown now, by clip.
    QHash<QUuid, QString> m_drafts;
    UnsavedEdits::Registration m_unsaved;
    Mode m_mode = Mode::preview;
    QString m_source;
    QString m_renderedHTML;
    QStringList m_warnings;

    // Raised by every change of what the preview shows (the text, the font, the clip);
    // a finished job of an older number is dropped.
    quint64 m_renderGeneration = 0;
    bool m_rendering = false;
    int m_applied = 0;
    int m_dropped = 0;
    bool m_editorLoaded = false;
    // Renderings finished in source mode have not been handed to the preview yet.
    bool m_previewBehind = false;
    bool m_loadingEditor = false;

    ClipDetailHeader *m_header = nullptr;
    QScrollArea *m_headerScroll = nullptr;
    QFrame *m_divider = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_textPage = nullptr;
    QStackedWidget *m_textStack = nullptr;
    QWidget *m_previewHolder = nullptr;
    QPointer<MarkdownPreview> m_preview;
    LongLineTextEdit *m_editor = nullptr;
    SegmentedPicker *m_modes = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_warningsBar = nullptr;
    ClipImageView *m_image = nullptr;
    ClipFilesView *m_files = nullptr;
};
