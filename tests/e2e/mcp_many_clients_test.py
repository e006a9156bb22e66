"""The running program's MCP endpoint with more clients at once than it has places (32):
40 and 128 clients, one-shot and keep-alive, all starting together and each sending
complete valid requests: every request is answered 200, none is reset or cut off (one
told to wait under load asks again). Then a
crowd arriving while 32 slow connections drip their heads: the crowd is answered in full,
and a slow connection that loses its place is told 503 with Retry-After, never reset
without a word."""

import http.client
import json
import sys
import threading
import time
from collections import Counter

from mcp_server_support import PING, SlowClient, TOKEN, against_running_program, ask, refused_properly

TIMEOUT = 60  # generous: the point is that nothing is reset, not how fast
EXPECTED = {"jsonrpc": "2.0", "id": 7, "result": {}}


def outcome(status, body, retry_after=None):
    if status == 503 and retry_after and retry_after.isdigit():
        return f"told to wait {retry_after}"
    if status != 200:
        return f"status {status}"
    try:
        return "answered" if json.loads(body) == EXPECTED else f"wrong answer {body[:80]!r}"
    except ValueError:
        return f"not JSON {body[:80]!r}"


def one_shot(port):
    """A new connection for one request, read until the server closes it."""
    try:
        _, received = ask(port, TIMEOUT)
    except ConnectionResetError:
        return "reset"
    except OSError as error:
        return f"error {type(error).__name__}"
    if not received:
        return "closed without an answer"
    head, _, body = received.partition(b"\r\n\r\n")
    try:
        status = int(head.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return f"not HTTP {received[:80]!r}"
    retry_after = next((line.split(b":", 1)[1].strip().decode() for line in head.split(b"\r\n")[1:]
                        if line.lower().startswith(b"retry-after:")), None)
    return outcome(status, body, retry_after)


class KeepAlive:
    """An HTTP client that keeps its connection object, as agents' SDKs do; the server
    closes after every answer, so each request opens the connection anew."""

    def __init__(self, port):
        self.port = port
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)

    def __call__(self, _port):
        try:
            self.connection.request("POST", "/mcp", body=PING, headers={
                "Authorization": f"Bearer {TOKEN}", "Content-Type": "application/json",
                "Connection": "keep-alive"})
            response = self.connection.getresponse()
            result = outcome(response.status, response.read(), response.getheader("Retry-After"))
        except ConnectionResetError:
            result = "reset"
        except (http.client.RemoteDisconnected, http.client.BadStatusLine):
            result = "closed without an answer"
        except OSError as error:
            result = f"error {type(error).__name__}"
        if result != "answered":
            self.connection.close()
        return result


def crowd(port, clients, requests, kind):
    """Starts every client at the same moment; each sends `requests` requests one after
    another. Returns the count of each outcome. A client the server tells to wait (503
    with Retry-After: on a loaded machine its thread may not send within the server's
    grace after the connection was taken in, and a connection that holds a place
    without sending is taken for a slow one) waits and asks again, as agents' clients
    do; those are counted apart as well."""
    counts = Counter()
    lock = threading.Lock()
    start = threading.Barrier(clients)

    def worker():
        ask = one_shot if kind == "one-shot" else KeepAlive(port)
        start.wait()
        mine = Counter()
        for _ in range(requests):
            result = ask(port)
            for _ in range(3):
                if not result.startswith("told to wait"):
                    break
                mine["told to wait, then asked again"] += 1
                time.sleep(int(result.split()[-1]))
                result = ask(port)
            mine[result] += 1
        with lock:
            counts.update(mine)

    threads = [threading.Thread(target=worker) for _ in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return counts


def check_crowd(port, clients, requests, kind):
    began = time.monotonic()
    counts = crowd(port, clients, requests, kind)
    total = clients * requests
    waited = counts.pop("told to wait, then asked again", 0)
    assert counts == Counter(answered=total), f"{clients} {kind} clients: {dict(counts)} of {total}"
    print(f"ok   {clients} {kind} clients: all {total} requests answered in {time.monotonic() - began:.1f} s"
          + (f" ({waited} told to wait first)" if waited else ""))


def check_crowd_beside_slow_clients(port):
    slow = [SlowClient(port) for _ in range(32)]
    stop = threading.Event()
    dripped = threading.Event()

    def keep_dripping():
        # Reads before it drips, so that a refusal is seen before the write that the
        # closed connection resets.
        while not stop.is_set():
            for c in slow:
                c.poll()
                c.drip()
            dripped.set()
            stop.wait(0.3)

    dripper = threading.Thread(target=keep_dripping)
    dripper.start()
    try:
        # The crowd comes once every slow connection has sent something.
        assert dripped.wait(10), "the slow connections never dripped"
        counts = crowd(port, 40, 5, "one-shot")
    finally:
        stop.set()
        dripper.join()
    assert counts == Counter(answered=200), f"beside slow connections: {dict(counts)} of 200"
    for c in slow:
        c.poll()
    told = [c for c in slow if c.answer]
    for c in told:
        assert refused_properly(c.answer), c.answer[:200]
    assert told, "no slow connection was told why it lost its place"
    print(f"ok   40 clients beside 32 slow connections: all answered; {len(told)} slow ones told 503 with Retry-After")
    for c in slow:
        if c.closed_after is None:
            c.mark_closed()


def many_clients(port):
    check_crowd(port, 32, 20, "one-shot")
    check_crowd(port, 40, 50, "one-shot")
    check_crowd(port, 40, 50, "keep-alive")
    check_crowd(port, 128, 25, "one-shot")
    check_crowd(port, 128, 25, "keep-alive")
    check_crowd_beside_slow_clients(port)


if __name__ == "__main__":
    sys.exit(against_running_program(__file__, many_clients))
