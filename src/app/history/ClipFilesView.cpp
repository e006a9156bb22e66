/*
 * Lists files as rows whose reveal button is painted, not a widget. setPaths() fills the model and
 * starts a background check of which files exist; the result lands in m_existing, which the
 * delegate reads through exists() to draw a button enabled or disabled. Painting and hit testing
 * both place the button with buttonArea(), so both must trim the row in the same way. A click or
 * key press on a button ends in reveal(), which looks at the disk again.
 */
#include "history/ClipFilesView.h"

#include "clips/StoredFilePath.h"
#include "appearance/SymbolIcon.h"
#include "settings/Localization.h"
#include "support/BackgroundWork.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <sys/stat.h>

namespace {

constexpr int inset = 24;
constexpr int rowSpacing = 12;
constexpr int iconEdge = 16;

// A path that ends in a slash has an empty file name and is shown whole: "/a/b" becomes "b",
// "/a/b/" stays as it is.
QString fileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// QRect::right() is the last pixel inside the row, hence the + 1: in a row covering 0 to 299, a
// button 100 wide starts at 200 and ends at 299.
QRect buttonArea(const QRect &row, const QFontMetrics &metrics)
{
    const int width = metrics.horizontalAdvance(ClipFilesView::buttonTitle()) + 24;
    const int height = metrics.height() + 10;
    return QRect(row.right() - width + 1, row.center().y() - height / 2, width, height);
}

// One file: its icon and name, and the reveal button at the end of the row.
class FileDelegate final : public QStyledItemDelegate {
public:
    FileDelegate(ClipFilesView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The button's height plus the spacing: a font 16 high gives 38, and paint() trims 6 above
        // and below, which leaves the 26 that buttonArea() works out.
        return {option.rect.width(), option.fontMetrics.height() + 10 + rowSpacing};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString path = index.data(Qt::DisplayRole).toString();
        const QRect row = option.rect.adjusted(0, rowSpacing / 2, 0, -rowSpacing / 2);
        const QPixmap icon = SymbolIcon::tinted(QStringLiteral("doc"), iconEdge, option.palette.color(QPalette::Text),
                                                painter->device()->devicePixelRatioF());
        if (!icon.isNull())
            painter->drawPixmap(QRect(row.left(), row.center().y() - iconEdge / 2, iconEdge, iconEdge), icon);
        QStyleOptionButton button;
        button.rect = buttonArea(row, option.fontMetrics);
        button.text = ClipFilesView::buttonTitle();
        button.palette = option.palette;
        button.state = QStyle::State_Raised;
        if (m_view->exists(path))
            button.state |= QStyle::State_Enabled;
        // The keyboard's row shows it on its button, the one thing a key presses there.
        if (m_view->hasFocus() && m_view->currentIndex() == index) {
            button.state |= QStyle::State_HasFocus;
            if (m_view->window()->testAttribute(Qt::WA_KeyboardFocusChange))
                button.state |= QStyle::State_KeyboardFocusChange;
        }
        // With the row at 0 and the button at 200, the name starts at 24 (icon 16, gap 8) and is
        // 164 wide, so it ends 12 before the button.
        const QRect name(row.left() + iconEdge + 8, row.top(), button.rect.left() - 12 - row.left() - iconEdge - 8,
                         row.height());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(fileName(path), Qt::ElideMiddle, name.width()));
        QStyle *style = m_view->style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, m_view);
    }

private:
    ClipFilesView *m_view;
};

} // namespace

ClipFilesView::ClipFilesView(QWidget *parent)
    : QListView(parent)
    , m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("clipFiles"));
    setModel(m_model);
    setItemDelegate(new FileDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab reaches the buttons; a click on one leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first row brings 6 pixels of spacing of its own, so a top margin of 18 puts its content
    // 24 below the edge.
    setViewportMargins(inset, inset - rowSpacing / 2, inset, inset);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

QString ClipFilesView::buttonTitle()
{
    return Localization::text("在文件管理器中显示");
}

void ClipFilesView::setPaths(const QStringList &paths)
{
    // This resets the model and with it the view's current row, so the first row can be made
    // current only afterwards.
    m_model->setStringList(paths);
    if (!paths.isEmpty())
        setCurrentIndex(m_model->index(0));
    m_existing.clear();
    // Marks this check as the newest: if paths are set twice quickly, the first check carries 1
    // while m_generation is already 2, and its late result is dropped.
    const quint64 generation = ++m_generation;
    inBackground<QSet<QString>>(
        this,
        [paths] {
            QSet<QString> existing;
            for (const QString &path : paths) {
                // By its bytes: a name that is not UTF-8 is stored as its file URL.
                struct stat st {};
                // stat() follows links, so a dangling link counts as missing, as does a path that
                // cannot be reached. The set keeps the path as stored, because exists() is asked
                // with that text.
                if (!path.isEmpty() && ::stat(StoredFilePath::nativePath(path).constData(), &st) == 0)
                    existing.insert(path);
            }
            return existing;
        },
        [this, generation](const QSet<QString> &existing) {
            if (generation != m_generation)
                return;
            m_existing = existing;
            viewport()->update();
            Q_EMIT checked();
        });
}

QStringList ClipFilesView::paths() const
{
    return m_model->stringList();
}

QRect ClipFilesView::buttonRect(int row) const
{
    // The same trim as in paint(). A row outside the model gives an invalid rectangle, which stays
    // invalid when trimmed, and so an empty button.
    const QRect rowRect = visualRect(m_model->index(row)).adjusted(0, rowSpacing / 2, 0, -rowSpacing / 2);
    return rowRect.isValid() ? buttonArea(rowRect, fontMetrics()) : QRect();
}

void ClipFilesView::reveal(int row)
{
    const QString path = m_model->index(row).data(Qt::DisplayRole).toString();
    // The file may have gone since the list was checked.
    if (!path.isEmpty() && QFileInfo::exists(path) && onReveal)
        onReveal(path);
}

void ClipFilesView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()
        && buttonRect(index.row()).contains(event->position().toPoint())) {
        reveal(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ClipFilesView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the number pad carries KeypadModifier, which is masked out; with Shift, Ctrl or
        // Alt held the key goes to QListView instead.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()) {
            // A key held down reveals the file once; its repeats are still accepted, so they do
            // not reach QListView.
            if (!event->isAutoRepeat())
                reveal(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QListView::keyPressEvent(event);
}

void ClipFilesView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Without a current row, Space and Enter would have nothing to press.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
    // The button that shows the keyboard is drawn again.
    viewport()->update();
}
