"""Starts the MCP test server program and talks to it, collects the checks of the MCP
end-to-end tests, runs a scenario against the real program's endpoint, plays clients
that never finish a request, and keeps the MCP SDK's folder up to date."""
import base64
import fcntl
import filecmp
import hashlib
import json
import os
import queue
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import uuid

from e2e_support import ProgramRun, on_private_display, wait_until

# The SDK client scripts, installed with npm into a folder of the build.
SDK_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "mcp-sdk")


def server_program():
    return os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "mcp_test_server")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class TestServer:
    """The real MCP server over a seeded history, driven through standard input."""

    def __init__(self, port, clients, clips=20, env=None, big_clip=0):
        args = [server_program(), "serve", "--port", str(port), "--clips", str(clips)]
        if big_clip:
            args += ["--big-clip", str(big_clip)]
        for name, token in clients.items():
            args += ["--client", f"{name}={token}"]
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, env=env)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(json.loads(line))

    def wait_for(self, predicate, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("the server did not report the expected state")
            try:
                line = self.lines.get(timeout=remaining)
            except queue.Empty:
                continue
            if predicate(line):
                return line

    def wait_running(self, port):
        return self.wait_for(lambda s: s.get("running") is True and s.get("port") == port)

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            try:
                self.command("quit")
                self.process.wait(timeout=5)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


failures = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f": {detail}"))
    if not condition:
        failures.append(name)


def outcome():
    """The exit status for the checks made so far."""
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


def prepare_sdk():
    """The SDK's folder, brought up to date. Two tests that use it may run at once: one
    lock serializes the install, and a file is replaced whole and only when it changed,
    so that node never reads one half written."""
    folder = os.path.join(os.environ["VASTEL_BUILD_DIR"], "e2e-npm", "mcp-sdk")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "..", "mcp-sdk.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        installed = os.path.isdir(os.path.join(folder, "node_modules", "@modelcontextprotocol", "sdk"))
        current = True
        for name in ["package.json", "package-lock.json"] + [n for n in os.listdir(SDK_SOURCE) if n.endswith(".mjs")]:
            source, target = os.path.join(SDK_SOURCE, name), os.path.join(folder, name)
            if os.path.exists(target) and filecmp.cmp(source, target, shallow=False):
                continue
            current = current and not name.startswith("package")
            shutil.copyfile(source, target + ".new")
            os.replace(target + ".new", target)
        if not (installed and current):
            subprocess.run(["npm", "install", "--no-audit", "--no-fund"], cwd=folder, check=True, timeout=400)
    return folder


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
        """Notices a close by the server without blocking. (The socket has a timeout, under
        which a recv waits for it even with MSG_DONTWAIT, and a timeout is no close: so it is
        asked whether anything came first.)"""
        if self.closed_after is not None:
            return
        if not select.select([self.socket], [], [], 0)[0]:
            return
        try:
            chunk = self.socket.recv(65536)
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
    status = on_private_display(script, ["Xvfb", "openbox"], [])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        program = ProgramRun(root)
        port = free_port()
        write_preferences(program.preferences_path, port)
        program.start()
        try:
            def answers():
                try:
                    return ask(port, 2)[1].startswith(b"HTTP/1.1 200")
                except OSError:
                    return False
            wait_until(answers, 20, "the MCP endpoint")
            scenario(port)
        finally:
            program.stop()
    print("ok")
    return 0
