"""The running program's MCP endpoint against connections that never finish their
request, with the real default deadline: 32 connections, and then 64, dripping one byte
every two seconds do not keep a valid request from being answered within a second or so,
and every slow connection is closed once its request deadline (10 s from when it was
accepted) has passed, however many bytes it keeps sending: without an answer, or, when a
newcomer took its place before, with 503 and Retry-After."""

import sys
import time

from mcp_server_support import DEADLINE, SlowClient, against_running_program, ask, drip_until_closed, refused_properly, valid_request_during


def slow_clients(port):
    slow = [SlowClient(port) for _ in range(32)]
    time.sleep(0.5)  # let the program accept them all
    valid_request_during(port, slow, "32 slow connections")

    more = [SlowClient(port) for _ in range(64)]
    valid_request_during(port, slow + more, "96 slow connections")

    everyone = slow + more
    drip_until_closed(everyone, DEADLINE + 5)
    still_open = [c for c in everyone if c.closed_after is None]
    assert not still_open, f"{len(still_open)} dripping connections still open after {DEADLINE + 5:.0f} s"
    late = max(c.closed_after for c in everyone)
    assert late < DEADLINE + 3, f"a dripping connection was closed only after {late:.1f} s"
    told = [c.answer for c in everyone if c.answer]
    for answer in told:
        assert refused_properly(answer), answer[:100]
    print(f"ok   every dripping connection closed, the last after {late:.1f} s;"
          f" {len(told)} displaced ones told 503 with Retry-After, the rest nothing")

    # The endpoint still serves afterwards.
    elapsed, answer = ask(port, DEADLINE)
    assert answer.startswith(b"HTTP/1.1 200 OK\r\n"), answer[:200]


if __name__ == "__main__":
    sys.exit(against_running_program(__file__, slow_clients))
