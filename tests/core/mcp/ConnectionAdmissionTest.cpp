/*
 * Checks how ConnectionAdmission::decide treats a newcomer, given the open connections, the
 * allowed number and a grace period. The answer is to accept, to displace one open connection, or
 * to wait, perhaps with a time after which another look is worthwhile. Ages are passed in as plain
 * values, so no clock or socket is involved.
 */
#include "mcp/ConnectionAdmission.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Open = ConnectionAdmission::Open;
using Verdict = ConnectionAdmission::Verdict;
using Decision = ConnectionAdmission::Decision;

TEST(ConnectionAdmission, OnlyConnectionsStillSendingAfterTheGraceGiveTheirPlaceUp)
{
    constexpr auto grace = 1000ms;
    // The flag tells whether the request has arrived completely, the duration how old the
    // connection is. sendingAtGrace sits exactly on the limit, where displacing already starts.
    const Open sendingOld{false, 1500ms}, sendingAtGrace{false, 1000ms}, sendingYoung{false, 200ms},
        sendingYounger{false, 700ms}, complete{true, 5000ms}, completeYoung{true, 10ms};
    struct Case {
        const char *what;
        QList<Open> open;
        int maximum;
        Decision expected;
    };
    // The index is a position in the open list, or -1 when nobody is displaced. The waiting time
    // is what the oldest sender has left of its grace: with ages 200 and 700 it is 1000 - 700 =
    // 300 ms. If only complete requests are open, no time is given, as none of them will ever
    // become displaceable.
    const Case cases[] = {
        {"a free place", {sendingYoung}, 2, {Verdict::accept, -1, std::nullopt}},
        {"nothing open", {}, 1, {Verdict::accept, -1, std::nullopt}},
        {"the oldest still sending past the grace", {complete, sendingOld, sendingAtGrace}, 3, {Verdict::displace, 1, std::nullopt}},
        {"exactly at the grace", {complete, sendingAtGrace}, 2, {Verdict::displace, 1, std::nullopt}},
        // A crowd arriving at once: their requests are on their way.
        {"only young ones sending", {sendingYoung, sendingYounger}, 2, {Verdict::wait, -1, 300ms}},
        {"complete requests are never displaced, however old", {complete, completeYoung}, 2, {Verdict::wait, -1, std::nullopt}},
        {"a young one beside complete ones", {complete, sendingYoung}, 2, {Verdict::wait, -1, 800ms}},
        // A lowered limit leaves more open than it allows: still only the senders go.
        {"over the limit", {complete, sendingOld, completeYoung}, 1, {Verdict::displace, 1, std::nullopt}},
    };
    for (const Case &c : cases) {
        const Decision decision = ConnectionAdmission::decide(c.open, c.maximum, grace);
        EXPECT_EQ(decision.verdict, c.expected.verdict) << c.what;
        EXPECT_EQ(decision.index, c.expected.index) << c.what;
        EXPECT_EQ(decision.lookAgainIn, c.expected.lookAgainIn) << c.what;
    }
    // Without a grace every connection still sending can give its place up.
    EXPECT_EQ(ConnectionAdmission::decide({complete, {false, 0ms}}, 2, 0ms), (Decision{Verdict::displace, 1, std::nullopt}));
}
