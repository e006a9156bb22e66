"""Tables recognised by the cloud service, in the running program under Xvfb with openbox,
with its keys in a real Secret Service (gnome-keyring on a private session bus) and the
service played by a server of this test on loopback.

The OCR page of the settings window shows the engine picker with this machine's engine
available; choosing the cloud shows the key pair, which "保存 OCR 密钥" stores (trimmed) in
the keyring, where secret-tool finds it; a pair secret-tool stores is what the page reads
back. The image-table hot key then sends the copied picture: the server checks the token
request and the table request byte for byte, and its answers of the documented shape
give the documented texts (an error code, an HTTP status, no token, no tables, a broken
reply) or a workbook that openpyxl reads with the cells and merged ranges the reply
describes, the same as the picture's. The same picture again opens the save dialog at
once from memory, without a request. Neither the keys nor the token reach the log.
Without Tesseract's language data the page offers this machine's engine disabled and
names the packages to install, and a run chosen for it says so and sends nothing."""

import base64
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from ai_support import on_private_keyring
from e2e_support import on_private_display, stays_false, wait_until
from history_window_support import Program, Window
from image_table_support import check_workbook, copy_picture, save_in_dialog, trimmed
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "dbus-run-session", "gnome-keyring-daemon", "secret-tool"]
SERVICE, ACCOUNT = "app.vastel.clipboard.table-ocr", "baidu-credentials"
TOKEN = "24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485516651.282335-8574074"
HOT_KEY = "ctrl+alt+super+i"


def main():
    if os.environ.get("VASTEL_E2E_KEYRING") != "1":
        return on_private_keyring(__file__, NEEDED)
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-table-cloud-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def encoded(text):
    """A form value as the service expects it: every byte but the unreserved ones as %XX."""
    return urllib.parse.quote(text, safe="-._~").encode()


def secret_tool(*arguments, value=None):
    result = subprocess.run(["secret-tool", *arguments], input=value, capture_output=True, text=True, timeout=30)
    return result


def stored_keys():
    result = secret_tool("lookup", "server", SERVICE, "user", ACCOUNT)
    return json.loads(result.stdout) if result.returncode == 0 and result.stdout else None


class Service:
    """The cloud service on loopback: records every request as it came (request line,
    headers, body) and answers each path with what the scenario planned."""

    def __init__(self):
        self.requests = []
        self.answers = {}
        self.lock = threading.Lock()
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                path = urllib.parse.urlsplit(self.path).path
                with service.lock:
                    service.requests.append({"line": self.requestline, "path": path, "target": self.path,
                                             "headers": dict(self.headers.items()), "body": body})
                    status, reply = service.answers.get(path, (404, b"{}"))
                self.send_response(status)
                self.send_header("Content-Type", "application/json;charset=utf-8")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *arguments):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def plan(self, token, table):
        """(status, JSON value or bytes) for the token request and for the table request."""
        def body(value):
            return value if isinstance(value, bytes) else json.dumps(value, ensure_ascii=False).encode()
        with self.lock:
            self.answers = {"/oauth/2.0/token": (token[0], body(token[1])),
                            "/rest/2.0/ocr/v1/table": (table[0], body(table[1]))}
            self.requests = []

    def seen(self):
        with self.lock:
            return list(self.requests)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def reply_of(rows, merges):
    """The service's table reply for a sheet: one cell per text, spans from the merged
    ranges, ends exclusive."""
    def position(address):
        letters = "".join(c for c in address if c.isalpha())
        return int(address[len(letters):]) - 1, ord(letters) - ord("A")
    spans = {}
    for merged in merges:
        (r0, c0), (r1, c1) = (position(part) for part in merged.split(":"))
        spans[(r0, c0)] = (r1, c1)
    covered = {(r, c) for (r0, c0), (r1, c1) in spans.items() for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)}
    width = max(len(row) for row in rows)
    body = []
    for r, row in enumerate(rows):
        for c in range(width):
            if (r, c) in covered and (r, c) not in spans:
                continue
            r1, c1 = spans.get((r, c), (r, c))
            body.append({"words": row[c] if c < len(row) else "", "row_start": r, "row_end": r1 + 1,
                         "col_start": c, "col_end": c1 + 1})
    return {"log_id": 1234567890, "table_num": 1, "tables_result": [{"header": [], "footer": [], "body": body}]}


class Scenario:
    def __init__(self, root):
        self.root = root
        self.service = Service()
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        # The keyring's bus, which Program leaves out for other tests.
        self.program.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        self.program.env["VASTEL_TEST_TABLE_OCR_URL"] = self.service.url
        self.window = Window(self.program)
        self.settings = SettingsWindow(self.program)
        self.picture = os.path.join(root, "ruled.png")
        self.api_key, self.secret_key = "", ""

    def run(self):
        driver = os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "image_table_driver")
        result = subprocess.run([driver, "draw", "ruled", self.picture], capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        assert result.returncode == 0, result.stderr
        expected = json.loads(result.stdout.splitlines()[-1])
        self.rows, self.merges = trimmed(expected["rows"]), sorted(expected["merges"])
        try:
            self.program.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the history window", 20)
            self.ocr_page()
            self.errors_in_our_words()
            first = self.recognised_in_the_cloud()
            self.again_from_memory(first)
            self.without_language_data()
            log = self.program.read_log()
            for secret in (TOKEN, self.api_key, self.secret_key):
                assert secret not in log, "a secret in the log"
        except BaseException:
            print(self.program.read_log()[-6000:])
            raise
        finally:
            self.program.stop()
            self.service.stop()

    # The OCR page
    def ocr_page(self):
        s, p = self.settings, self.program
        wait_until(lambda: s.state().get("window", {}).get("visible") or self.window.key("ctrl+comma"), 15,
                 "the settings window")
        state = s.open_page("ocr", "OCR")
        engine = state["controls"]["ocrEngine"]
        # This machine can recognise: its entry is chosen while nothing is stored.
        assert engine["items"] == ["本地识别（本机）", "百度云端识别"] and engine["index"] == 0, engine
        assert state["controls"]["ocrEngineNote"]["text"] == "在本机识别图片，不会上传。"
        assert not state["controls"]["ocrKeys"]["visible"]
        p.shot("ocr-page-local")
        s.choose_entry("ocrEngine", 1, lambda: p.preferences().get("defaultImageTableEngine") == "baidu",
                       "defaultImageTableEngine baidu in preferences.json")
        state = s.wait(lambda st: st["controls"]["ocrKeys"]["visible"] and st["controls"]["ocrApiKey"]["enabled"],
                       "the keys, read from the keyring")
        assert state["controls"]["ocrEngineNote"]["text"] == "图片会发送到百度表格识别 V2，可能产生 API 费用。"
        # The state file says how long the keys are, never what they are.
        assert state["controls"]["ocrApiKey"]["length"] == 0 and state["controls"]["ocrSecretKey"]["length"] == 0
        assert stored_keys() is None
        # Typed with spaces around them, stored without; a space and a plus inside stay.
        s.type_in("ocrApiKey", " my api+key ")
        s.type_in("ocrSecretKey", "s3cret/key= ")
        # Saved again where a click was lost, the pair stays the same.
        state = s.click_control("ocrSave", lambda st: st["controls"]["ocrMessage"]["visible"], "the outcome under the buttons")
        assert state["controls"]["ocrMessage"]["text"] == "OCR 密钥已保存到系统钥匙环。", state["controls"]["ocrMessage"]
        wait_until(lambda: stored_keys() == {"apiKey": "my api+key", "secretKey": "s3cret/key="}, 10,
                 "the pair in the keyring")
        p.shot("ocr-page-cloud")
        # Another program of the desktop replaces the pair: the page shows it when shown again.
        self.api_key, self.secret_key = "key for tables+1", "secret/2="
        value = json.dumps({"apiKey": self.api_key, "secretKey": self.secret_key})
        result = secret_tool("store", "--label=Vastel OCR", "server", SERVICE, "user", ACCOUNT, "type", "plaintext",
                             value=value)
        assert result.returncode == 0, result.stderr
        s.open_page("about", "关于")
        s.open_page("ocr", "OCR")
        s.wait(lambda st: st["controls"]["ocrApiKey"]["length"] == len(self.api_key)
               and st["controls"]["ocrSecretKey"]["length"] == len(self.secret_key) and st["controls"]["ocrSave"]["enabled"],
               "the pair read back from the keyring")

    # The cloud service
    def recognise(self):
        """The hot key on the copied picture; the toast it ends with."""
        w = self.window
        w.wait(lambda s: not s["toast"] or s["toast"]["message"] != "正在识别图片中的表格…", "no run going")
        before = time.monotonic()
        w.key(HOT_KEY)
        return before

    def check_requests(self, requests, table_sent=True):
        token, = [r for r in requests if r["path"] == "/oauth/2.0/token"]
        assert token["line"] == "POST /oauth/2.0/token HTTP/1.1", token["line"]
        assert token["headers"]["Content-Type"] == "application/x-www-form-urlencoded", token["headers"]
        assert token["body"] == (b"client_id=" + encoded(self.api_key) + b"&client_secret=" + encoded(self.secret_key)
                                 + b"&grant_type=client_credentials"), token["body"]
        assert int(token["headers"]["Content-Length"]) == len(token["body"])
        tables = [r for r in requests if r["path"] == "/rest/2.0/ocr/v1/table"]
        if not table_sent:
            assert not tables, tables
            return
        table, = tables
        assert table["line"] == "POST /rest/2.0/ocr/v1/table?access_token=" + TOKEN + " HTTP/1.1", table["line"]
        assert table["headers"]["Content-Type"] == "application/x-www-form-urlencoded", table["headers"]
        with open(self.picture, "rb") as f:
            image = base64.b64encode(f.read()).decode()
        assert table["body"] == b"cell_contents=false&image=" + encoded(image), "the picture was not sent as copied"
        assert int(table["headers"]["Content-Length"]) == len(table["body"])

    def errors_in_our_words(self):
        copy_picture(self.program, self.picture)
        token = (200, {"access_token": TOKEN, "expires_in": 2592000})
        cases = [
            (token, (200, {"error_code": 216202, "error_msg": "image size error"}), True,
             "百度 OCR 返回错误（216202），请检查密钥、表格识别 V2 权限及账户额度。"),
            (token, (500, {"error": "internal"}), True, "识别服务请求失败（HTTP 500）。"),
            ((401, {"error": "invalid_client"}), (200, {}), False, "识别服务请求失败（HTTP 401）。"),
            ((200, {"expires_in": 2592000}), (200, {}), False,
             "请在设置的 OCR 页面保存有效的百度 OCR API Key 和 Secret Key。"),
            (token, (200, {"log_id": 1, "tables_result": []}), True, "没有识别到表格，请复制清晰、完整的表格图片。"),
            (token, (200, b"<html>busy</html>"), True, "识别结果不完整，请换一张更清晰的图片或使用另一种识别方式。"),
        ]
        for token_answer, table_answer, table_sent, message in cases:
            self.service.plan(token_answer, table_answer)
            self.recognise()
            state = self.window.wait(lambda s: s["toast"].get("message") == message, "the toast " + message, 30)
            assert state["toast"]["error"], state["toast"]
            self.check_requests(self.service.seen(), table_sent)
            if "HTTP 500" in message:
                self.program.shot("image-table-cloud-error")

    def recognised_in_the_cloud(self):
        self.service.plan((200, {"access_token": TOKEN, "expires_in": 2592000}),
                          (200, reply_of(self.rows, self.merges)))
        started = self.recognise()
        target = os.path.join(self.root, "files", "cloud.xlsx")
        save_in_dialog(self.program, self.window, target, started)
        self.check_requests(self.service.seen())
        # The same workbook as the picture's table: its cells and merged ranges.
        check_workbook(target, self.rows, self.merges, "from the cloud")
        self.window.wait(lambda s: s["toast"].get("message") == "已导出：cloud.xlsx", "the notice of the export")
        return target

    def again_from_memory(self, first):
        self.service.plan((500, {}), (500, {}))
        started = self.recognise()
        target = os.path.join(self.root, "files", "again.xlsx")
        shown = save_in_dialog(self.program, self.window, target, started)
        assert self.service.seen() == [], "asked the service again"
        with open(first, "rb") as a, open(target, "rb") as b:
            assert a.read() == b.read(), "another workbook from the memory"
        print("dialog after %.2f s from memory" % shown)

    def restart(self):
        """The program started anew on the OCR page."""
        self.program.stop()
        self.program.start("--show-history", "--show-settings=ocr")

    def without_language_data(self):
        """Started again where Tesseract finds no language data: the OCR page says this
        machine cannot recognise and what to install, and its entry cannot be chosen; a
        run asked of it says the same, and sends nothing."""
        p, s = self.program, self.settings
        empty = os.path.join(self.root, "no-tessdata")
        os.mkdir(empty)
        p.env["TESSDATA_PREFIX"] = empty
        self.restart()
        state = s.in_front_of(self.window, lambda st: st["page"] == "ocr" and "ocrEngine" in st["controls"],
                              "the OCR page")
        engine = state["controls"]["ocrEngine"]
        assert engine["items"] == ["本地识别（不可用）", "百度云端识别"] and engine["index"] == 1, engine
        s.click_control("ocrEngine", lambda st: st["popup"], "the engine's list open")
        s.key("Up", "Return")
        assert stays_false(lambda: p.preferences().get("defaultImageTableEngine") != "baidu", 1), \
            "chose an engine that cannot run"
        # Chosen before it went missing: the page and a run say what is missing.
        with open(p.preferences_path) as f:
            preferences = json.load(f)
        preferences["defaultImageTableEngine"] = "local"
        p.stop()
        with open(p.preferences_path, "w") as f:
            json.dump(preferences, f)
        self.restart()
        state = s.in_front_of(self.window, lambda st: st["page"] == "ocr" and "ocrEngine" in st["controls"],
                              "the OCR page again")
        assert state["controls"]["ocrEngine"]["index"] == 0, state["controls"]["ocrEngine"]
        assert state["controls"]["ocrEngineNote"]["text"] == ("在本机识别图片，不会上传。本机现在无法识别："
                                                              "缺少文字识别语言包（tesseract-ocr-chi-sim tesseract-ocr-eng）。")
        p.shot("ocr-page-unavailable")
        self.service.plan((500, {}), (500, {}))
        self.window.key(HOT_KEY)
        message = ("本地表格识别不可用：缺少文字识别语言包（tesseract-ocr-chi-sim tesseract-ocr-eng）。"
                   "可在设置的 OCR 页面改用百度云端识别。")
        self.window.wait(lambda st: st["toast"].get("message") == message, "the notice of what is missing", 20)
        assert self.service.seen() == [], "sent to the cloud unasked"


if __name__ == "__main__":
    sys.exit(main())
