#pragma once

#include <QList>

#include <chrono>
#include <optional>

// Whether a new connection to the loopback listener can take a place when it arrives,
// and whose place it takes when all are held.
//
// Places are taken back only from connections that do not finish their request: one
// still sending after a grace period since it was accepted. A connection whose request
// has arrived is never displaced, and neither is one accepted a moment ago, whose
// request may still be on its way (a crowd of clients arriving together would otherwise
// push each other out before any of them is read). While nobody can be displaced the
// newcomer waits in the kernel's queue.
class ConnectionAdmission {
public:
    // One connection holding a place.
    struct Open {
        // Its request has arrived whole (it is being answered or taking its response).
        bool requestComplete = false;
        // Time since it was accepted.
        std::chrono::milliseconds age{0};
    };

    enum class Verdict {
        accept,   // there is a free place
        displace, // `index` gives its place up
        wait,     // nobody can give a place up yet
    };

    struct Decision {
        Verdict verdict = Verdict::accept;
        // For displace: the position in the list of the connection to close.
        qsizetype index = -1;
        // For wait: when a connection still sending becomes displaceable, if nothing
        // closes before; none when every place is held by a response being taken.
        std::optional<std::chrono::milliseconds> lookAgainIn;

        bool operator==(const Decision &) const = default;
    };

    // `open` is in the order the connections were accepted, oldest first; the oldest
    // displaceable one is chosen.
    static Decision decide(const QList<Open> &open, int maximum, std::chrono::milliseconds grace);
};
