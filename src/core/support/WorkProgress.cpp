/*
 * Stores the progress clamped: a negative total becomes 0 first, since qBound() needs a maximum
 * not below its minimum.
 */
#include "support/WorkProgress.h"

void WorkProgress::report(qint64 done, qint64 total)
{
    total = qMax<qint64>(0, total);
    m_total.store(total);
    m_done.store(qBound<qint64>(0, done, total));
}
