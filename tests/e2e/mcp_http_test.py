"""The MCP endpoint over loopback HTTP, checked with curl: every documented status,
token revocation, port changes, refused ports and a busy port; and a large response read
slowly that still arrives whole after the endpoint is turned off or moved."""
import json
import os
import socket
import subprocess
import sys
import tempfile

from e2e_support import patience
from mcp_server_support import TestServer, check, free_port, outcome

TOKEN_A = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
TOKEN_B = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
PING = '{"jsonrpc":"2.0","id":1,"method":"ping"}'


def curl(port, *, path="/mcp", method="POST", token=TOKEN_A, body=PING, headers=()):
    """Returns (status, headers as a lower-case dict, body) or None when nothing answered."""
    with tempfile.TemporaryDirectory() as tmp:
        head_file = os.path.join(tmp, "head")
        body_file = os.path.join(tmp, "body")
        args = ["curl", "-s", "--max-time", "10", "-X", method, "-D", head_file, "-o", body_file]
        if token is not None:
            args += ["-H", f"Authorization: Bearer {token}"]
        for header in headers:
            args += ["-H", header]
        if body is not None:
            args += ["-H", "Content-Type: application/json", "--data-binary", body]
        args.append(f"http://127.0.0.1:{port}{path}")
        if subprocess.run(args).returncode != 0:
            return None
        lines = open(head_file, encoding="latin-1", newline="").read().split("\r\n")
        status = int(lines[0].split()[1])
        found = {}
        for line in lines[1:]:
            if ":" in line:
                name, value = line.split(":", 1)
                found[name.strip().lower()] = value.strip()
        return status, found, open(body_file, "rb").read()


def expect_status(name, port, status, extra=None, empty=True, **kwargs):
    answer = curl(port, **kwargs)
    if answer is None:
        check(name, False, "no answer")
        return None
    got, headers, body = answer
    check(name, got == status, f"status {got}, expected {status}")
    for header, value in (extra or {}).items():
        check(f"{name}: {header}", headers.get(header.lower()) == value, headers)
    if empty:
        check(f"{name}: empty body", body == b"" and headers.get("content-length") == "0", body)
    return answer


def raw_exchange(port, data):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(data)
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return received
            received += chunk


def request_bytes(port, body, token=TOKEN_A):
    return (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Bearer {token}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n").encode() + body


class SlowReader:
    """Asks for the big clip, takes the first 64 KiB of the answer and then nothing until
    told, so that most of the response waits in the server meanwhile."""

    def __init__(self, port, clip_id):
        self.socket = socket.socket()
        # A loaded machine can keep the server from its first bytes for a while.
        self.socket.settimeout(10 * patience())
        self.socket.connect(("127.0.0.1", port))
        body = json.dumps({"jsonrpc": "2.0", "id": 9, "method": "tools/call",
                           "params": {"name": "get_clip", "arguments": {"id": clip_id}}}).encode()
        self.socket.sendall(request_bytes(port, body))
        self.received = bytearray()
        while len(self.received) < 65536:
            chunk = self.socket.recv(8192)
            if not chunk:
                break
            self.received += chunk

    def finish(self):
        """Reads the rest; returns (status, body, announced length)."""
        try:
            while True:
                chunk = self.socket.recv(1 << 20)
                if not chunk:
                    break
                self.received += chunk
        except OSError as error:
            print(f"     read ended with {error!r} after {len(self.received)} bytes")
        self.socket.close()
        head, _, body = bytes(self.received).partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        length = next((int(line.split(":", 1)[1]) for line in lines if line.lower().startswith("content-length:")), -1)
        return int(lines[0].split()[1]) if lines[0].startswith("HTTP/1.1 ") else 0, body, length


def refused(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return False
    except OSError:
        return True


def check_big_answer(name, reader, size):
    status, body, length = reader.finish()
    check(f"{name}: the whole response arrived", status == 200 and length == len(body) and length > size,
          f"status {status}, {len(body)} of {length} bytes")
    if status == 200 and length == len(body):
        text = json.loads(json.loads(body)["result"]["content"][0]["text"])["text"]
        check(f"{name}: the clip is complete", text == "x" * size, len(text))


def responses_outlive_the_listener():
    """A large response being read slowly finishes after the endpoint is turned off or
    moved to another port; the old port stops listening at once."""
    size = 8 * 1024 * 1024
    port = free_port()
    with TestServer(port, {"a": TOKEN_A}, clips=2, big_clip=size) as server:
        server.wait_running(port)
        _, _, listing = curl(port, body='{"jsonrpc":"2.0","id":1,"method":"tools/call",'
                                        '"params":{"name":"list_clips","arguments":{"limit":1}}}')
        clip_id = json.loads(json.loads(listing)["result"]["content"][0]["text"])[0]["id"]

        reader = SlowReader(port, clip_id)
        server.command("enable 0")
        server.wait_for(lambda s: s.get("running") is False)
        check("turned off: the port no longer listens", refused(port))
        check_big_answer("turned off", reader, size)

        server.command("enable 1")
        server.wait_running(port)
        reader = SlowReader(port, clip_id)
        new_port = free_port()
        server.command(f"port {new_port}")
        server.wait_running(new_port)
        check("moved: the old port no longer listens", refused(port))
        check_big_answer("moved", reader, size)
        expect_status("moved: the new port answers", new_port, 200, empty=False)


def send_all_then_read(port, data):
    """Sends every byte of `data`, then reads until the server closes; None when the
    connection was reset, as a server closing on unread bytes does."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
            s.sendall(data)
            s.shutdown(socket.SHUT_WR)
            received = b""
            while chunk := s.recv(65536):
                received += chunk
            return received
    except ConnectionResetError:
        return None


def oversized_requests(port):
    limit = 4_000_000
    cases = [
        ("body over the limit", request_bytes(port, b"x" * (limit + 500_000)), b"HTTP/1.1 413 "),
        ("head over the limit", b"POST /mcp HTTP/1.1\r\nX-Padding: " + b"p" * (limit + 10) + b"\r\n\r\n",
         b"HTTP/1.1 431 "),
        ("head that never ends", b"POST /mcp HTTP/1.1\r\nX-Padding: " + b"p" * (limit + 300_000), b"HTTP/1.1 431 "),
    ]
    for name, data, status in cases:
        answer = send_all_then_read(port, data)
        check(f"{name}: answered, not reset", answer is not None and answer.startswith(status), (answer or b"")[:80])
    # A real client sending a large body: curl reads the answer, not a reset.
    with tempfile.NamedTemporaryFile() as body:
        body.write(b"[" + b"1," * (limit // 2) + b"1]")
        body.flush()
        expect_status("curl with a body over the limit", port, 413, body="@" + body.name)
    expect_status("still answering after the refusals", port, 200, empty=False)


def main():
    responses_outlive_the_listener()
    port = free_port()
    with TestServer(port, {"a": TOKEN_A, "b": TOKEN_B}) as server:
        server.wait_running(port)

        expect_status("ping", port, 200, empty=False)
        expect_status("wrong Host", port, 403, headers=["Host: example.com"])
        expect_status("Host in capitals", port, 403, headers=[f"Host: LOCALHOST:{port}"])
        expect_status("localhost Host", port, 200, empty=False, headers=[f"Host: localhost:{port}"])
        expect_status("wrong Origin", port, 403, headers=["Origin: http://evil.example"])
        # Pages that name no loopback host ("Origin;" is curl's way to send it empty).
        for origin in ("Origin: null", "Origin: file://", "Origin;", "Origin: http://",
                       "Origin: http://localhost.evil.example", "Origin: http://localhost@evil.example"):
            expect_status(f"refused {origin!r}", port, 403, headers=[origin])
        expect_status("loopback Origin", port, 200, empty=False, headers=[f"Origin: http://127.0.0.1:{port}"])
        oversized_requests(port)
        expect_status("wrong path", port, 404, path="/other", token="wrong")
        expect_status("trailing slash", port, 404, path="/mcp/")
        expect_status("query ignored", port, 200, empty=False, path="/mcp?x=1")
        expect_status("missing token", port, 401, {"WWW-Authenticate": "Bearer"}, token=None)
        expect_status("wrong token", port, 401, {"WWW-Authenticate": "Bearer"}, token="wrong")
        expect_status("empty token", port, 401, {"WWW-Authenticate": "Bearer"}, token="")
        expect_status("wrong method", port, 405, {"Allow": "POST"}, method="GET", body=None)
        expect_status("bad JSON", port, 400, body="{not json")
        expect_status("batch", port, 400, body="[" + PING + "]")
        expect_status("notification", port, 202, body='{"jsonrpc":"2.0","method":"notifications/initialized"}')
        answer = expect_status("unknown method", port, 200, empty=False,
                               body='{"jsonrpc":"2.0","id":"u","method":"resources/list"}')
        if answer:
            reply = json.loads(answer[2])
            check("unknown method error", reply.get("error") == {"code": -32601, "message": "Method not found"}
                  and reply.get("id") == "u", reply)
            check("JSON content type", answer[1].get("content-type") == "application/json", answer[1])

        garbage = raw_exchange(port, b"GARBAGE\r\n\r\n")
        check("unparsable head gets 400 and the connection closes", garbage.startswith(b"HTTP/1.1 400 Bad Request\r\n"),
              garbage)

        # Removing a client revokes its token for the very next request.
        server.command("revoke a")
        server.wait_for(lambda s: s.get("revoked") == "a")
        expect_status("revoked token", port, 401, {"WWW-Authenticate": "Bearer"}, token=TOKEN_A)
        expect_status("other client still works", port, 200, empty=False, token=TOKEN_B)

        # A new port restarts the listener there and closes the old one.
        new_port = free_port()
        server.command(f"port {new_port}")
        server.wait_running(new_port)
        check("old port closed", curl(port, token=TOKEN_B) is None)
        expect_status("new port answers", new_port, 200, empty=False, token=TOKEN_B)

        # Ports outside 1024...65535 are refused when set: the server stays where it is.
        for invalid in (0, 80, 1023, 65536):
            server.command(f"port {invalid}")
            answer = server.wait_for(lambda s: s.get("portSet") == str(invalid))
            check(f"port {invalid} refused", answer.get("refused") == "端口无效" and answer.get("port") == new_port, answer)
        expect_status("still answering after the refusals", new_port, 200, empty=False, token=TOKEN_B)

        # A port that another program holds is reported with its number.
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            busy = holder.getsockname()[1]
            server.command(f"port {busy}")
            state = server.wait_for(lambda s: "error" in s)
            check("busy port reported", state.get("running") is False
                  and state["error"].startswith(f"无法监听端口 {busy}："), state)

    return outcome()


if __name__ == "__main__":
    sys.exit(main())
