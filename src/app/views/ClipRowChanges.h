#pragma once

#include "clips/ClipListChange.h"

#include <QSet>
#include <QUuid>

// How the rows of a list of clips become a new list by removing and inserting runs of
// rows, so that a list model passes a change of the clips on as the rows it touched and
// its view keeps its scroll position, selection and hover. Clips are known by their id.
//
// The list is given as callables (a template, so that a history of ten thousand rows is
// walked without a call through a pointer per row):
//   id(row) -> QUuid and count() -> qsizetype, as the list stands now (the steps change it);
//   remove(row, count) removes `count` rows from `row` on;
//   insert(row, from, count) inserts the new clips [from, from + count) before `row`;
//   keep(row, from): `row` stays and now shows new clip `from` (whose id it has).
class ClipRowChanges {
public:
    // Walks both lists once. `change` names the only clips that may have come, gone or
    // moved (what the store says of its change); without it a clip has come when the old
    // rows lack it and gone when the new ones do, and both lists' ids are collected
    // first. False, with some steps taken, when the clips that stayed are not in their
    // old order or the rows change in more than `maximumRuns` places: the caller then
    // reads all its rows anew.
    template <typename Id, typename Count, typename Remove, typename Insert, typename Keep, typename NewId>
    static bool apply(Id id, Count count, Remove remove, Insert insert, Keep keep, qsizetype newCount, NewId newId,
                      const ClipListChange *change, int maximumRuns = 8)
    {
        QSet<QUuid> listedBefore;
        QSet<QUuid> listedNow;
        if (change && change->everything)
            change = nullptr;
        if (!change) {
            bool same = newCount == count();
            for (qsizetype j = 0; same && j < newCount; ++j)
                same = newId(j) == id(j);
            if (!same) {
                listedBefore.reserve(count());
                for (qsizetype row = 0; row < count(); ++row)
                    listedBefore.insert(id(row));
                listedNow.reserve(newCount);
                for (qsizetype j = 0; j < newCount; ++j)
                    listedNow.insert(newId(j));
            }
        }
        const auto gone = [&](const QUuid &clip) { return change ? change->touches(clip) : !listedNow.contains(clip); };
        const auto came = [&](const QUuid &clip) { return change ? change->touches(clip) : !listedBefore.contains(clip); };

        int runs = 0;
        qsizetype row = 0; // the rows before it already show the new clips before `j`
        qsizetype j = 0;
        while (row < count() || j < newCount) {
            const bool oldLeft = row < count();
            const bool newLeft = j < newCount;
            const QUuid oldHere = oldLeft ? id(row) : QUuid();
            const QUuid newHere = newLeft ? newId(j) : QUuid();
            if (oldLeft && newLeft && oldHere == newHere) {
                keep(row, j);
                ++row;
                ++j;
                continue;
            }
            if (++runs > maximumRuns)
                return false;
            if (oldLeft && gone(oldHere)) {
                qsizetype end = row + 1;
                while (end < count() && !(newLeft && id(end) == newHere) && gone(id(end)))
                    ++end;
                remove(row, end - row);
                continue;
            }
            if (newLeft && came(newHere)) {
                qsizetype end = j + 1;
                while (end < newCount && !(oldLeft && newId(end) == oldHere) && came(newId(end)))
                    ++end;
                insert(row, j, end - j);
                row += end - j;
                j = end;
                continue;
            }
            return false; // a clip that stayed is not where the order puts it
        }
        return true;
    }
};
