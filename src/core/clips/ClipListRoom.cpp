#include "clips/ClipListRoom.h"

#include "support/MemoryAdvice.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// A list's own record of its buffer (where it begins, how many clips it holds): a QList
// is that and nothing else, but Qt 6.4 gives no access to it (later versions' data_ptr()
// does the same).
QArrayDataPointer<ClipItem> &records(QList<ClipItem> &list)
{
    static_assert(std::is_standard_layout_v<QList<ClipItem>> && sizeof(QList<ClipItem>) == sizeof(QArrayDataPointer<ClipItem>));
    return *std::launder(reinterpret_cast<QArrayDataPointer<ClipItem> *>(&list));
}

const QArrayDataPointer<ClipItem> &records(const QList<ClipItem> &list)
{
    return records(const_cast<QList<ClipItem> &>(list));
}

} // namespace

static_assert(QTypeInfo<ClipItem>::isRelocatable, "the records are moved as bytes");

qsizetype ClipListRoom::forCount(qsizetype count)
{
    return std::max<qsizetype>(256, count / 16);
}

qsizetype ClipListRoom::before(const QList<ClipItem> &list)
{
    // A list over another's records (Qt's raw data) owns no room.
    return list.isDetached() ? records(list).freeSpaceAtBegin() : 0;
}

void ClipListRoom::make(QList<ClipItem> &list, qsizetype room, qsizetype spare)
{
    QArrayDataPointer<ClipItem> &d = records(list);
    const qsizetype count = list.size();
    if (list.isDetached() && d.freeSpaceAtBegin() >= room && d.freeSpaceAtEnd() >= spare)
        return;
    if (list.isDetached() && d.freeSpaceAtBegin() + d.freeSpaceAtEnd() >= room + spare) {
        // Along its own buffer: the pages are the list's already.
        ClipItem *const start = d.begin() - d.freeSpaceAtBegin();
        if (count > 0)
            std::memmove(static_cast<void *>(start + room), static_cast<const void *>(d.begin()),
                         size_t(count) * sizeof(ClipItem));
        d.ptr = start + room;
        return;
    }
    QList<ClipItem> roomy = emptyWithRoom(room, count + spare);
    moveAfter(list, roomy);
    list = std::move(roomy);
}

QList<ClipItem> ClipListRoom::emptyWithRoom(qsizetype room, qsizetype capacity)
{
    QList<ClipItem> list;
    list.reserve(room + capacity);
    MemoryAdvice::mapFresh(list.data(), size_t(list.capacity()) * sizeof(ClipItem));
    records(list).ptr += room; // where the list begins: nothing lies before it
    return list;
}

bool ClipListRoom::moveAfter(QList<ClipItem> &from, QList<ClipItem> &to)
{
    const qsizetype count = from.size();
    if (!from.isDetached() || !to.isDetached() || records(to).freeSpaceAtEnd() < count) {
        to.append(std::as_const(from));
        return false;
    }
    if (count > 0)
        std::memcpy(static_cast<void *>(to.data() + to.size()), static_cast<const void *>(from.constData()),
                    size_t(count) * sizeof(ClipItem));
    records(to).size += count;
    records(from).size = 0; // its clips are `to`'s now: its buffer is freed without them
    return true;
}
