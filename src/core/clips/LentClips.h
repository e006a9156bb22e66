#pragma once

#include "clips/ClipItem.h"

#include <QList>

#include <memory>

// Clips their owner lends to a reader that only reads them, off the main thread, for a
// while (a sync pass, the history file's write): `items` reads them where the owner
// holds them, so that copying it copies no clip and letting it go frees none, and it may
// be read only while `lease`, or a copy of it, is held. A list that owns its clips is
// lent without a lease.
struct LentClips {
    QList<ClipItem> items;
    std::shared_ptr<const void> lease;
};
