#pragma once

#include <QMessageBox>
#include <QPointer>

class ClipboardStore;
class QWidget;

// Asks about the clips that a count limit read at start would remove (see
// ClipboardStore::clipsHeldFromLimit): "取消" keeps them all and raises the limit to
// them, the deleting button applies the limit. A limit the user sets meanwhile takes the
// question away; the program's end leaves the hold for the next start to ask again.
class HeldLimitQuestion {
public:
    // The question over `parent` (none: a window of its own), or null when no limit is
    // held.
    static QPointer<QMessageBox> askIfHeld(ClipboardStore &store, QWidget *parent);
};
