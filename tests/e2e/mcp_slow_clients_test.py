"""The running program's MCP endpoint against connections that never finish their
request, with the real default deadline: 32 connections, and then 64, dripping one byte
every two seconds do not keep a valid request from being answered within a second or so,
and every slow connection is closed once its request deadline (10 s from when it was
accepted) has passed, however many bytes it keeps sending: without an answer, or, when a
newcomer took its place before, with 503 and Retry-After."""

import base64
import hashlib
import json
import os
import socket
import sys
import tempfile
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

DEADLINE = 10.0  # the program's default request deadline, in seconds
DRIP_INTERVAL = 2.0
TOKEN = "slowloris-e2e-token-0123456789abcdefghijklm"
PING = b'{"jsonrpc":"2.0","id":7,"method":"ping"}'


def valid_request(port):
    return (b"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAuthorization: Bearer %s\r\n"
            b"Content-Type: application/json\r\nContent-Length: %d\r\n\r\n%s"
            % (port, TOKEN.encode(), len(PING), PING))


def ask(port, timeout):
    """(seconds until the answer was complete, the answer) for one valid request."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(valid_request(port))
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return time.monotonic() - started, received
            received += chunk


class SlowClient:
    """Sends the start of a request head and then one more byte every DRIP_INTERVAL."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.socket.sendall(b"POST /mcp HTTP/1.1\r\nX-Slow: ")
        self.opened = time.monotonic()
        self.closed_after = None
        self.answer = b""

    def drip(self):
        if self.closed_after is not None:
            return
        try:
            self.socket.sendall(b"a")
        except OSError:
            self.mark_closed()

    def poll(self):
        """Notices a close by the server without blocking."""
        if self.closed_after is not None:
            return
        try:
            chunk = self.socket.recv(65536, socket.MSG_DONTWAIT)
        except BlockingIOError:
            return
        except OSError:
            self.mark_closed()
            return
        if chunk:
            self.answer += chunk
        else:
            self.mark_closed()

    def mark_closed(self):
        self.closed_after = time.monotonic() - self.opened
        self.socket.close()


def drip_until_closed(clients, limit):
    """Drips on every client until all are closed or `limit` seconds have passed."""
    end = time.monotonic() + limit
    next_drip = time.monotonic()
    while time.monotonic() < end and any(c.closed_after is None for c in clients):
        if time.monotonic() >= next_drip:
            for c in clients:
                c.drip()
            next_drip += DRIP_INTERVAL
        for c in clients:
            c.poll()
        time.sleep(0.05)


def valid_request_during(port, clients, name):
    """Sends a valid request while the slow clients keep dripping; it must be answered
    within the deadline."""
    outcome = {}

    def worker():
        try:
            outcome["elapsed"], outcome["answer"] = ask(port, DEADLINE + 5)
        except OSError as error:
            outcome["error"] = error

    thread = threading.Thread(target=worker)
    thread.start()
    end = time.monotonic() + DEADLINE + 5
    while thread.is_alive() and time.monotonic() < end:
        for c in clients:
            c.drip()
            c.poll()
        thread.join(0.2)
    thread.join(1)
    assert "error" not in outcome, f"{name}: the valid request failed: {outcome.get('error')}"
    assert "elapsed" in outcome, f"{name}: the valid request got no answer"
    answer = outcome["answer"]
    assert answer.startswith(b"HTTP/1.1 200 OK\r\n"), f"{name}: {answer[:200]!r}"
    reply = json.loads(answer.split(b"\r\n\r\n", 1)[1])
    assert reply == {"jsonrpc": "2.0", "id": 7, "result": {}}, reply
    assert outcome["elapsed"] < DEADLINE, f"{name}: answered after {outcome['elapsed']:.1f} s"
    print(f"ok   {name}: answered in {outcome['elapsed'] * 1000:.0f} ms")


def write_preferences(path, port):
    client = {"id": str(uuid.uuid4()).upper(), "kind": "other", "name": "e2e",
              "tokenSHA256": hashlib.sha256(TOKEN.encode()).hexdigest(), "connectedAt": 0}
    preferences = {"mcpEnabled": True, "mcpPort": port,
                   "mcpClients": base64.b64encode(json.dumps([client]).encode()).decode()}
    os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(preferences, f)


def refused_properly(answer):
    """A displaced connection's answer: 503 with the time to come back."""
    return answer.startswith(b"HTTP/1.1 503 Service Unavailable\r\n") and b"\r\nRetry-After: 1\r\n" in answer


def against_running_program(script, scenario):
    """Runs scenario(port) against the real program on a private display, its MCP
    endpoint on a free port and answering; returns the script's exit status."""
    from clipboard_history_test import Scenario, on_private_display, wait_for
    from mcp_server_support import free_port

    status = on_private_display(script, ["Xvfb", "openbox"], [])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        program = Scenario(root)
        port = free_port()
        write_preferences(program.preferences_path, port)
        program.start()
        try:
            def answers():
                try:
                    return ask(port, 2)[1].startswith(b"HTTP/1.1 200")
                except OSError:
                    return False
            wait_for(answers, 20, "the MCP endpoint")
            scenario(port)
        finally:
            program.stop()
    print("ok")
    return 0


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
