#!/usr/bin/env python3
"""A scripted HTTP service on 127.0.0.1 for tests of the program's network clients: an
OpenAI-compatible chat-completions endpoint, or anything else that answers JSON or form
posts. Every request is recorded as one JSON line (method, path, headers, body) in the
record file, and answered with the next answer of the script; the last answer repeats
once the script is used up. When the port is known it prints "port N" on stdout.

An answer is a JSON object:
  status       HTTP status (200)
  headers      extra headers {"Location": "..."}
  body         the body as a text, sent as it stands
  json         a value sent as JSON
  chat         a chat completion: {"content": ..., "finish_reason": "stop"}; in the
               content "{user}" and "{system}" stand for the request's user and system
               messages, so that an answer can echo what was asked
  contentBytes with chat: the content is this many bytes of "x" (a long reply, made
               as it is sent, so that it may be far larger than memory)
  chunked      send the body without Content-Length, in chunks
  delay        seconds to wait before answering
  hang         never answer: hold the connection until the client closes it, then
               record {"closed": <request number>}

A body sent whole is recorded as {"sent": <request number>, "bytes": n}; one the client
stopped reading (it closed the connection) as {"closed": <request number>, "bytes": n},
n the body's bytes handed to the connection by then.

Usage: fake_chat_server.py --script SCRIPT.json --record RECORD.jsonl [--port N]
"""

import argparse
import base64
import json
import select
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Service:
    def __init__(self, script, record):
        self.script = script or [{"status": 200, "chat": {"content": "ok"}}]
        self.record_path = record
        self.lock = threading.Lock()
        self.count = 0

    def next_answer(self):
        with self.lock:
            index = self.count
            self.count += 1
        return index, self.script[min(index, len(self.script) - 1)]

    def record(self, entry):
        with self.lock:
            with open(self.record_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def chat_body(answer, request_body):
    """The body as (prefix, count of "x", suffix): a long content is never built whole."""
    chat = answer["chat"]
    if "contentBytes" in answer:
        content, repeat = "\u0000", int(answer["contentBytes"])
    else:
        repeat = 0
        content = chat.get("content")
        if isinstance(content, str) and ("{user}" in content or "{system}" in content):
            messages = {}
            try:
                for message in json.loads(request_body).get("messages", []):
                    messages[message.get("role")] = message.get("content", "")
            except (ValueError, AttributeError):
                pass
            content = content.replace("{user}", messages.get("user", "")).replace("{system}",
                                                                                   messages.get("system", ""))
    choice = {"index": 0, "message": {"role": "assistant", "content": content},
              "finish_reason": chat.get("finish_reason", "stop")}
    text = json.dumps({"id": "chatcmpl-test", "object": "chat.completion", "created": int(time.time()),
                       "model": "test-model", "choices": [choice]}, ensure_ascii=False)
    if not repeat:
        return text.encode(), 0, b""
    prefix, suffix = text.split("\\u0000")
    return prefix.encode(), repeat, suffix.encode()


def pieces(prefix, repeat, suffix, step=64 * 1024):
    """The body in pieces of at most `step` bytes."""
    if prefix:
        yield prefix
    block = b"x" * step
    while repeat > 0:
        yield block[:min(step, repeat)]
        repeat -= step
    if suffix:
        yield suffix


def make_handler(service):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            self.answer()

        def do_POST(self):
            self.answer()

        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            index, answer = service.next_answer()
            service.record({"index": index, "method": self.command, "path": self.path,
                            "headers": {name: value for name, value in self.headers.items()},
                            "body": body.decode("utf-8", "replace"),
                            "bodyBase64": base64.b64encode(body).decode()})
            if answer.get("delay"):
                time.sleep(float(answer["delay"]))
            if answer.get("hang"):
                # Until the client goes away.
                while True:
                    readable, _, _ = select.select([self.connection], [], [], 0.2)
                    if readable and not self.connection.recv(1, 0x40 | 0x2):  # MSG_DONTWAIT | MSG_PEEK
                        break
                service.record({"closed": index})
                self.close_connection = True
                return
            if "chat" in answer:
                prefix, repeat, suffix = chat_body(answer, body)
                content_type = "application/json"
            elif "json" in answer:
                prefix, repeat, suffix = json.dumps(answer["json"], ensure_ascii=False).encode(), 0, b""
                content_type = "application/json"
            else:
                prefix, repeat, suffix = answer.get("body", "").encode(), 0, b""
                content_type = answer.get("contentType", "text/plain; charset=utf-8")
            sent = 0
            try:
                self.send_response(int(answer.get("status", 200)))
                self.send_header("Content-Type", content_type)
                for name, value in answer.get("headers", {}).items():
                    self.send_header(name, value)
                if answer.get("chunked"):
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    for piece in pieces(prefix, repeat, suffix):
                        self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                        sent += len(piece)
                    self.wfile.write(b"0\r\n\r\n")
                else:
                    self.send_header("Content-Length", str(len(prefix) + repeat + len(suffix)))
                    self.end_headers()
                    for piece in pieces(prefix, repeat, suffix):
                        self.wfile.write(piece)
                        sent += len(piece)
                self.wfile.flush()
                service.record({"sent": index, "bytes": sent})
            except (BrokenPipeError, ConnectionResetError):
                # The client stopped reading (a reply over its limit): as it should.
                service.record({"closed": index, "bytes": sent})
                self.close_connection = True

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--port", type=int, default=0)
    arguments = parser.parse_args()
    with open(arguments.script, encoding="utf-8") as f:
        script = json.load(f)
    open(arguments.record, "w").close()
    server = ThreadingHTTPServer(("127.0.0.1", arguments.port), make_handler(Service(script, arguments.record)))
    server.daemon_threads = True
    print("port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
