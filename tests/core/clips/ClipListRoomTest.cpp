#include "ClipTestSupport.h"
#include "clips/ClipListRoom.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using cliptest::clipTexts;

ClipItem roomClip(int n)
{
    ClipItem clip;
    clip.text = QStringLiteral("clip %1 ").arg(n).repeated(1 + n % 3);
    clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
    return clip;
}

// Whatever the list is, afterwards it keeps the room asked for before its first clip and
// the spare after its last, with the same clips in the same order; a list with the space
// in its own buffer keeps that buffer, and one that another list shares is left as it was.
TEST(ClipListRoom, MakesRoomBeforeTheFirstClipAndKeepsTheClips)
{
    const struct Case {
        const char *what;
        int count;
        qsizetype capacity; // reserved beforehand (0: as appending leaves it)
        bool shared;
        qsizetype room, spare;
        bool sameBuffer;
    } cases[] = {
        {"spare space at the end of its buffer", 100, 400, false, 256, 10, true},
        {"no space to spare", 100, 100, false, 256, 10, false},
        {"space for the room but not the spare", 100, 400, false, 256, 100, false},
        {"shared with another list", 100, 400, true, 256, 10, false},
        {"empty", 0, 0, false, 256, 0, false},
    };
    for (const Case &c : cases) {
        QList<ClipItem> list;
        if (c.capacity > 0)
            list.reserve(c.capacity);
        for (int i = 0; i < c.count; ++i)
            list.append(roomClip(i));
        const QList<ClipItem> other = c.shared ? list : QList<ClipItem>();
        const QStringList before = clipTexts(list);
        const ClipItem *end = list.constData() + list.size();
        const qsizetype capacity = list.capacity();

        ClipListRoom::make(list, c.room, c.spare);
        EXPECT_GE(ClipListRoom::before(list), c.room) << c.what;
        EXPECT_GE(list.capacity() - list.size() - ClipListRoom::before(list), c.spare) << c.what;
        EXPECT_EQ(clipTexts(list), before) << c.what;
        if (c.sameBuffer) {
            EXPECT_EQ(list.capacity(), capacity) << c.what;
            EXPECT_EQ(list.constData(), end - c.count + c.room) << c.what;
        }
        if (c.shared) {
            EXPECT_EQ(clipTexts(other), before) << c.what;
        }

        // The room takes clips put first without moving the others.
        const ClipItem *first = list.isEmpty() ? nullptr : &list.constFirst();
        for (int i = 0; i < c.room; ++i)
            list.prepend(roomClip(1000 + i));
        if (first) {
            EXPECT_EQ(&list.at(c.room), first) << c.what;
        }
        EXPECT_EQ(clipTexts(list.mid(c.room)), before) << c.what;
    }
}

// Moved, the clips' records change lists and the texts are not counted again: the list
// they left still lies where it was, holds none of them and frees none; shared with
// another list, they are copied and that list keeps them.
TEST(ClipListRoom, MovesTheRecordsOfAListNoOneSharesAndCopiesOneThatIsShared)
{
    for (const bool shared : {false, true}) {
        QList<ClipItem> from;
        for (int i = 0; i < 50; ++i)
            from.append(roomClip(i));
        const QList<ClipItem> holder = shared ? from : QList<ClipItem>();
        const QStringList texts = clipTexts(from);
        // A reader's view of the records where they lie, owning none of them.
        const QList<ClipItem> lent(QArrayDataPointer<ClipItem>::fromRawData(from.constData(), from.size()));
        QList<ClipItem> to;
        to.reserve(60);
        to.append(roomClip(100));

        EXPECT_EQ(ClipListRoom::moveAfter(from, to), !shared);
        EXPECT_EQ(clipTexts(to), QStringList{clipTexts({roomClip(100)})} + texts) << shared;
        EXPECT_EQ(clipTexts(lent), texts) << shared;
        if (shared) {
            EXPECT_EQ(clipTexts(from), texts);
            EXPECT_EQ(clipTexts(holder), texts);
        } else {
            EXPECT_TRUE(from.isEmpty());
        }
        from = {};
        EXPECT_EQ(clipTexts(to).mid(1), texts) << shared;
    }
}

} // namespace
