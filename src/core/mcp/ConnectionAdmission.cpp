/*
 * Takes the first unfinished connection whose grace has run out, else reports the shortest time
 * left.
 */
#include "mcp/ConnectionAdmission.h"

#include <algorithm>

ConnectionAdmission::Decision ConnectionAdmission::decide(const QList<Open> &open, int maximum,
                                                          std::chrono::milliseconds grace)
{
    if (open.size() < maximum)
        return {};
    std::optional<std::chrono::milliseconds> soonest;
    for (qsizetype i = 0; i < open.size(); ++i) {
        const Open &each = open.at(i);
        if (each.requestComplete)
            continue;
        // Reaching the grace exactly counts, so the time left below is above zero.
        if (each.age >= grace)
            return {Verdict::displace, i, std::nullopt};
        const std::chrono::milliseconds left = grace - each.age;
        // Ages 350 and 200 with grace 500 give 150.
        soonest = soonest ? std::min(*soonest, left) : left;
    }
    return {Verdict::wait, -1, soonest};
}
