"""Starts the MCP test server program and talks to it, and collects the checks of the
MCP end-to-end tests."""
import json
import os
import queue
import socket
import subprocess
import threading
import time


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
