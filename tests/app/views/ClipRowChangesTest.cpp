#include "views/ClipRowChanges.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Rows named by letters; each letter stands for one fixed id.
QUuid idOf(QChar letter)
{
    return QUuid(uint(letter.unicode()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

struct Outcome {
    bool applied = false;
    QString rows;    // the rows after the steps, as letters
    QString steps;   // "-2@0" removed two at 0, "+1@3" inserted one at 3, "=c" kept c
};

Outcome run(const QString &before, const QString &after, const QString *hint, int maximumRuns = 8)
{
    Outcome outcome;
    QString rows = before;
    // The hint names the clips the change may have touched, as the store's word does.
    ClipListChange change;
    QSet<QUuid> &changed = change.changed;
    if (hint) {
        for (QChar c : *hint)
            changed.insert(idOf(c));
    }
    outcome.applied = ClipRowChanges::apply(
        [&rows](qsizetype row) { return idOf(rows[row]); }, [&rows] { return rows.size(); },
        [&](qsizetype row, qsizetype count) {
            outcome.steps += QStringLiteral("-%1@%2 ").arg(count).arg(row);
            rows.remove(row, count);
        },
        [&](qsizetype row, qsizetype from, qsizetype count) {
            outcome.steps += QStringLiteral("+%1@%2 ").arg(count).arg(row);
            rows.insert(row, after.mid(from, count));
        },
        [&](qsizetype row, qsizetype from) {
            EXPECT_EQ(rows[row], after[from]);
            if (changed.contains(idOf(after[from])))
                outcome.steps += QStringLiteral("=%1 ").arg(after[from]);
        },
        after.size(), [&after](qsizetype j) { return idOf(after[j]); }, hint ? &change : nullptr, maximumRuns);
    outcome.rows = rows;
    outcome.steps = outcome.steps.trimmed();
    return outcome;
}

} // namespace

// What the lists do with a change of the clips: a capture, a trim, a deletion, a clip
// moved to the top, a mark changed in place, with and without word of what changed.
TEST(ClipRowChanges, PassesChangesOnAsTheRowsTheyTouch)
{
    const QString none;
    const QString n = QStringLiteral("n");
    const QString nz = QStringLiteral("nz");
    const QString x = QStringLiteral("x");
    const QString c = QStringLiteral("c");
    struct Case {
        const char *name;
        QString before;
        QString after;
        const QString *hint;
        QString steps;
    };
    const Case cases[] = {
        {"capture", QStringLiteral("abcd"), QStringLiteral("nabcd"), &n, QStringLiteral("+1@0")},
        {"capture, oldest trimmed", QStringLiteral("abcz"), QStringLiteral("nabc"), &nz, QStringLiteral("+1@0 -1@4")},
        {"capture without word", QStringLiteral("abcz"), QStringLiteral("nabc"), nullptr, QStringLiteral("+1@0 -1@4")},
        {"deleted in the middle", QStringLiteral("abxcd"), QStringLiteral("abcd"), &x, QStringLiteral("-1@2")},
        {"moved to the top", QStringLiteral("abxcd"), QStringLiteral("xabcd"), &x, QStringLiteral("+1@0 -1@3")},
        {"marked in place", QStringLiteral("abcd"), QStringLiteral("abcd"), &c, QStringLiteral("=c")},
        {"the same rows", QStringLiteral("abcd"), QStringLiteral("abcd"), nullptr, QString()},
        {"from nothing", QString(), QStringLiteral("abc"), nullptr, QStringLiteral("+3@0")},
        {"to nothing", QStringLiteral("abc"), QString(), nullptr, QStringLiteral("-3@0")},
        {"search narrowed", QStringLiteral("abcdef"), QStringLiteral("bcf"), nullptr, QStringLiteral("-1@0 -2@2")},
    };
    for (const Case &k : cases) {
        const Outcome outcome = run(k.before, k.after, k.hint);
        EXPECT_TRUE(outcome.applied) << k.name;
        EXPECT_EQ(outcome.rows, k.after) << k.name;
        EXPECT_EQ(outcome.steps, k.steps) << k.name;
    }
}

// Where rows cannot be reached by removing and inserting what changed, the caller is
// told to read its rows anew.
TEST(ClipRowChanges, HandsBackWhatItCannotPassOnRowByRow)
{
    const QString onlyN = QStringLiteral("n");
    // Clips that stayed but changed places, without word that they moved.
    EXPECT_FALSE(run(QStringLiteral("abcd"), QStringLiteral("bacd"), nullptr).applied);
    // A clip went that the word of the change does not name.
    EXPECT_FALSE(run(QStringLiteral("abcz"), QStringLiteral("nabc"), &onlyN).applied);
    // Many separate runs: reading anew is cheaper.
    EXPECT_FALSE(run(QStringLiteral("abcdefghijklmnop"), QStringLiteral("acegikmo"), nullptr, 4).applied);
    EXPECT_TRUE(run(QStringLiteral("abcdefghijklmnop"), QStringLiteral("acegikmo"), nullptr, 8).applied);
}
