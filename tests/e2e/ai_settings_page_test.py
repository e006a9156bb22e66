"""The settings window's AI page on the real program under Xvfb with openbox, a private
session bus with an unlocked gnome-keyring, its home folder in a folder of the test's and
the scripted chat service of tests/support/fake_chat_server.py on 127.0.0.1:

- the key saved on the page is what `secret-tool lookup` finds; saving the field empty
  deletes it and says so; a key typed and not saved is asked about before another page or
  Escape takes it ("保存" puts it in the keyring first, "不保存" leaves the keyring as it was);
- the connection test sends the key as typed (not saved), shows the service's answer or
  its error in orange, and can be cancelled (the service sees the request go);
- switching MCP on makes curl get an answer at the shown address; a port outside
  1024-65535 is refused in the dialog while the endpoint goes on answering, and a good one
  moves the address;
- connecting Cursor writes ~/.cursor/mcp.json and keeps every other byte of it; after
  connecting again curl gets 200 with the new token and 401 with the old one;
  disconnecting takes out only Vastel's entry;
- "其他工具（复制配置）" puts a configuration text on the clipboard (xclip -o) with which the
  MCP SDK client connects as it stands;
- prompt templates are added, edited, switched off, deleted and the presets restored; a
  template's hot key set on the shortcut page is grabbed at once and runs the template on
  the clipboard's text;
- the page in Chinese and light and in English and dark, looked at in its pixels
  (screenshots kept when VASTEL_E2E_SHOTS names a folder)."""

import base64
import json
import os
import socket
import stat
import subprocess
import sys

from ai_support import ChatService, header, is_warning, luminance, messages, on_private_keyring, window_pixels
from e2e_support import on_private_display, stays_false, wait_until
from history_window_support import Program, Window
from mcp_server_support import free_port
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "curl", "dbus-run-session", "gnome-keyring-daemon", "secret-tool"]
KEY = "sk-page-0123456789abcdef"
PING = '{"jsonrpc":"2.0","id":1,"method":"ping"}'
# Cursor's file as another program left it: odd spacing, a number beyond 2^53, 1.0.
CURSOR_FILE = (b'{\n  "mcpServers": {\n    "notes": {"url": "http://localhost:7000/mcp",  "weight": 1.0}\n  },\n'
               b'  "telemetry":   12345678901234567890\n}\n')


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    if os.environ.get("VASTEL_E2E_KEYRING") != "1":
        return on_private_keyring(__file__)
    Scenario(os.environ["VASTEL_E2E_ROOT"]).run()
    print("ok")
    return 0


ALERT = "unsavedChangesAlert"


def lookup_key():
    found = subprocess.run(["secret-tool", "lookup", "server", "app.vastel.clipboard.ai", "user", "api-key"],
                           capture_output=True, text=True, timeout=30)
    return found.stdout if found.returncode == 0 else None


def post(url, token=None):
    """The HTTP status of an MCP ping (000 when nothing answers)."""
    command = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", "-X", "POST",
               "-H", "Content-Type: application/json", "-H", "Accept: application/json, text/event-stream",
               "--data", PING]
    if token is not None:
        command += ["-H", "Authorization: Bearer " + token]
    return subprocess.run(command + [url], capture_output=True, text=True, timeout=30).stdout


def cursor_token(path):
    with open(path, encoding="utf-8") as f:
        entry = json.load(f)["mcpServers"]["vastel"]
    authorization = entry["headers"]["Authorization"]
    assert authorization.startswith("Bearer "), entry
    return entry["url"], authorization[len("Bearer "):]


def one_insertion(original, changed):
    """The bytes `changed` holds beyond `original` when they are one piece put into it
    (every byte of `original` kept, in its place); else None."""
    prefix = 0
    while prefix < len(original) and prefix < len(changed) and original[prefix] == changed[prefix]:
        prefix += 1
    suffix = 0
    while (suffix < len(original) - prefix and suffix < len(changed) - prefix
           and original[-1 - suffix] == changed[-1 - suffix]):
        suffix += 1
    if prefix + suffix != len(original):
        return None
    return changed[prefix:len(changed) - suffix]


def templates(program):
    stored = program.preferences().get("promptTemplates")
    return json.loads(base64.b64decode(stored)) if stored else None


class Scenario:
    def __init__(self, root):
        self.root = root
        self.service = ChatService(root, "page", [
            {"status": 200, "chat": {"content": "OK"}},
            {"hang": True},
            {"status": 401, "body": "{\"error\":\"bad key\"}"},
            {"status": 200, "chat": {"content": "要点：{user}"}},
            {"status": 200, "chat": {"content": "OK"}},
        ])

    def run(self):
        try:
            self.chinese_light()
            self.english_dark()
        finally:
            self.service.stop()

    def start(self, name, language, theme):
        port = free_port()
        program = Program(os.path.join(self.root, name), {
            "hasOpened": True, "AppleLanguages": [language], "theme": theme, "aiEnabled": True,
            "aiBaseURL": self.service.base_url, "aiModel": "test-model", "aiTranslationLanguage": "自动",
            "mcpPort": port})
        program.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        program.env["QT_ACCESSIBILITY"] = "0"
        program.start("--show-history", "--show-settings=ai")
        return program

    def chinese_light(self):
        program = self.program = self.start("zh", "zh-Hans", "light")
        self.window = SettingsWindow(program)
        self.history = Window(program)
        try:
            state = self.window.in_front_of(self.history, lambda s: s["page"] == "ai",
                                            "the settings window at its AI page")
            assert state["window"]["title"] == "智能", state["window"]
            self.key_in_the_keyring()
            self.connection_test()
            self.look("ai-page-zh-light", dark=False, outcome="error")
            self.typed_key_kept()
            self.mcp_switch_and_port()
            self.cursor()
            self.other_tool()
            self.prompt_templates()
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()

    # The key.
    def type_key(self, text):
        # The state file says how long the key is, never what it is.
        self.window.type_in("aiKeyField", text)

    def save_key(self, expected):
        w = self.window
        # Saved again where a click was lost, the key stays the same.
        state = w.click_control("aiSaveKey", lambda s: s["controls"]["aiKeyResult"]["text"] == expected
                        and s["controls"]["aiKeyResult"]["visible"], "the key's outcome: " + expected)
        # By the key's buttons, in sight without scrolling.
        line, content = state["controls"]["aiKeyResult"], state["content"]
        assert content["y"] <= line["y"] and line["y"] + line["h"] <= content["y"] + content["h"], (line, content)
        assert 0 <= line["y"] - (state["controls"]["aiSaveKey"]["y"] + state["controls"]["aiSaveKey"]["h"]) <= 30, line

    def key_in_the_keyring(self):
        w = self.window
        w.wait(lambda s: s["controls"]["aiKeyField"]["enabled"], "the key read from the keyring", 20)
        self.type_key(KEY)
        self.save_key("API Key 已保存到系统钥匙环。")
        assert lookup_key() == KEY, lookup_key()
        # An empty field deletes the key, and says that, not "saved".
        self.type_key("")
        self.save_key("已删除保存的 API Key。")
        wait_until(lambda: lookup_key() is None, 10, "no key in the keyring")
        self.type_key(KEY)
        self.save_key("API Key 已保存到系统钥匙环。")
        assert lookup_key() == KEY

    # The connection test.
    def connection_test(self):
        w, service = self.window, self.service
        self.type_key("sk-typed-not-saved")
        self.begin_test("连接成功，模型可用。")
        w.wait(lambda s: s["controls"]["aiResult"]["text"] == "连接成功，模型可用。", "the test's success", 20)
        request = service.requests()[-1]
        sent, body = messages(request)
        assert header(request, "Authorization") == "Bearer sk-typed-not-saved", request["headers"]
        assert sent == {"system": "Reply with OK only.", "user": "Connection test"} and body["model"] == "test-model"
        assert lookup_key() == KEY

        # Cancelled while the service keeps silent.
        before = len(service.requests())
        state = w.click_control("aiTestButton", lambda s: s["controls"]["aiCancelTest"]["visible"], "the test under way")
        assert state["controls"]["aiTestButton"]["text"] == "测试中…" and not state["controls"]["aiTestButton"]["enabled"]
        wait_until(lambda: len(service.requests()) == before + 1, 10, "the test's request at the service")
        state = w.click_control("aiCancelTest", lambda s: s["controls"]["aiResult"]["text"] == "已取消", "the cancelled test")
        assert not state["controls"]["aiResult"]["isError"] and state["controls"]["aiTestButton"]["text"] == "测试连接"
        wait_until(lambda: service.closed(before), 10, "the request given up at the service")

        # Refused: the service's error in orange.
        self.begin_test("401")
        state = w.wait(lambda s: "401" in s["controls"]["aiResult"]["text"], "the refused test", 20)
        assert state["controls"]["aiResult"]["text"] == "认证失败，请检查 API Key 和访问权限（401）。"
        assert state["controls"]["aiResult"]["isError"]
        w.control("aiResult")

    def typed_key_kept(self):
        """The key the connection test sent is still typed and not saved: another page and
        Escape ask first ("保存所做的更改？"). "取消" keeps the page and the key as typed,
        "不保存" gives it up, "保存" puts it in the keyring before the page turns."""
        w = self.window
        typed = "sk-typed-not-saved"

        def asked(state):
            return state.get("alert", {}).get("name") == ALERT

        def leave_for_shortcuts():
            w.click_until(lambda s: s["toolbar"]["shortcuts"], asked, "the question at another page")

        leave_for_shortcuts()
        state = w.question(ALERT)
        assert state["alert"]["text"] == "保存所做的更改？", state["alert"]
        self.program.shot("ai-page-typed-key-question")
        w.answer(ALERT, "取消")
        w.key_until("Escape", asked, "the question at Escape")
        w.answer(ALERT, "取消")
        assert stays_false(lambda: w.state().get("page") != "ai" or not w.state()["window"]["visible"], 1.5)
        assert w.state()["controls"]["aiKeyField"]["length"] == len(typed)
        assert lookup_key() == KEY

        leave_for_shortcuts()
        w.answer(ALERT, "不保存")
        w.wait(lambda s: s.get("page") == "shortcuts", "the shortcut page after 不保存")
        assert lookup_key() == KEY
        w.open_page("ai", "智能")
        w.wait(lambda s: s["controls"]["aiKeyField"]["enabled"] and s["controls"]["aiKeyField"]["length"] == len(KEY),
               "the stored key read again", 20)

        self.type_key(typed)
        leave_for_shortcuts()
        w.answer(ALERT, "保存")
        w.wait(lambda s: s.get("page") == "shortcuts", "the shortcut page after 保存")
        assert lookup_key() == typed, lookup_key()
        w.open_page("ai", "智能")
        w.wait(lambda s: s["controls"]["aiKeyField"]["enabled"] and s["controls"]["aiKeyField"]["length"] == len(typed),
               "the key saved at the question read again", 20)
        self.type_key(KEY)
        self.save_key("API Key 已保存到系统钥匙环。")
        assert lookup_key() == KEY

    def begin_test(self, outcome):
        """Clicks "测试连接" until the test is under way (the button waits for it) or has
        already ended in `outcome`: clicked again once done, it would test again."""
        self.window.click_control("aiTestButton", lambda s: not s["controls"]["aiTestButton"]["enabled"]
                          or outcome in s["controls"]["aiResult"]["text"], "the connection test begun")

    def look(self, name, dark, outcome=None):
        """The content area's pixels: light or dark as a whole; the outcome line, when
        `outcome` says how it shows ("error" or "plain"), in orange or standing out."""
        w = self.window
        from xshot import settled
        settled(area=tuple(w.state()["content"][k] for k in ("x", "y", "w", "h")))
        self.program.shot(name)
        state = w.state()
        pixels = window_pixels(state["content"])
        flat = [p for row in pixels for p in row]
        mean = sum(luminance(p) for p in flat) / len(flat)
        assert (mean < 90) if dark else (mean > 170), (name, mean)
        assert len(set(flat)) > 20, (name, len(set(flat)))
        if outcome is None:
            return
        line = [p for row in window_pixels(state["controls"]["aiResult"]) for p in row]
        if outcome == "error":
            oranges = sum(1 for p in line if is_warning(p))
            assert oranges > 20, (name, oranges)
        else:
            # The outcome stands out from the page as its notes do.
            contrast = max(luminance(p) for p in line) - min(luminance(p) for p in line)
            assert contrast > 60, (name, contrast)

    # The endpoint.
    def mcp_switch_and_port(self):
        w = self.window
        w.click_control("mcpSwitch", lambda s: s["controls"]["mcpSwitch"]["checked"], "the endpoint switched on")
        state = w.wait(lambda s: s["controls"]["mcpStatusDot"].get("status") == "running", "the endpoint running", 15)
        address = state["controls"]["mcpAddress"]["text"]
        assert address == "http://127.0.0.1:%d/mcp" % self.program.preferences()["mcpPort"], address
        assert self.program.preferences().get("mcpEnabled") is True
        # Without a token the endpoint answers, and refuses.
        assert post(address) == "401", post(address)

        # A port below 1024 is refused in place; the endpoint goes on where it was.
        # Named before the window manager has shown it: its controls have a place only then.
        state = w.click_control("mcpChangePort", lambda s: s["controls"]["mcpPortField"]["visible"]
                        and "x" in s["controls"]["mcpPortField"] and "x" in s["controls"]["mcpPortChange"],
                        "the port dialog")
        assert state["controls"]["mcpPortField"]["text"] == address.split(":")[2].split("/")[0]
        self.program.shot("ai-page-port-dialog")
        w.type_into(lambda s: s["controls"]["mcpPortField"], "80", "the port field")
        state = w.click_until(lambda s: s["controls"]["mcpPortChange"], lambda s: s["controls"]["mcpPortProblem"]["visible"],
                              "the port refused in the dialog")
        assert state["controls"]["mcpPortProblem"]["text"] == "端口须为 1024 到 65535 之间的整数。"
        assert state["controls"]["mcpPortField"]["visible"]
        assert post(address) == "401"
        # A port another program holds: refused in place, in our words; the endpoint goes on
        # answering where it was, and the stored port stays.
        held = socket.socket()
        held.bind(("127.0.0.1", 0))
        held.listen(1)
        try:
            taken = held.getsockname()[1]
            w.type_into(lambda s: s["controls"]["mcpPortField"], str(taken), "the port field")
            old_port = self.program.preferences()["mcpPort"]
            expected = "无法监听端口 %d：这个端口已被其他程序占用\n端口未更改，仍为 %d。" % (taken, old_port)
            # Pressed again where it was lost, the same port is refused the same way.
            state = w.key_until("Return", lambda s: s["controls"]["mcpPortProblem"]["visible"]
                                and s["controls"]["mcpPortProblem"]["text"] == expected, "the held port refused in the dialog")
            self.program.shot("ai-page-port-held")
            assert state["controls"]["mcpPortField"]["visible"]
            assert self.program.preferences()["mcpPort"] == old_port
            assert post(address) == "401", post(address)
            assert w.state()["controls"]["mcpStatusDot"].get("status") == "running"
        finally:
            held.close()
        port = free_port()
        w.type_into(lambda s: s["controls"]["mcpPortField"], str(port), "the port field")
        # Return is the dialog's "更改" (the button moved when the refusal's line went).
        w.key_until("Return", lambda s: not s["controls"].get("mcpPortField", {}).get("visible"), "the port dialog closed")
        new = "http://127.0.0.1:%d/mcp" % port
        w.wait(lambda s: not s["controls"].get("mcpPortField", {}).get("visible") and s["controls"]["mcpAddress"]["text"] == new
               and s["controls"]["mcpStatusDot"].get("status") == "running", "the endpoint on its new port", 15)
        assert self.program.preferences()["mcpPort"] == port
        assert post(new) == "401" and post(address) == "000", (post(new), post(address))
        self.address = new

    def connect(self, entry, expected):
        """Chooses `entry` in the connect menu and waits until the tool is recorded anew and
        the page says `expected`."""
        w = self.window
        before = [c["id"] for c in self.clients()]
        w.click_control("mcpConnectButton", lambda s: w.menu_entry(entry, s), "the menu entry " + entry)
        w.choose(entry)
        wait_until(lambda: [c["id"] for c in self.clients()] != before, 20, "the tool recorded")
        w.wait(lambda s: s["controls"]["mcpResult"]["text"] == expected and s["controls"]["mcpResult"]["visible"]
               and s["controls"]["mcpConnectButton"]["enabled"], "the connection's outcome: " + expected, 20)

    def cursor(self):
        w = self.window
        path = os.path.join(self.program.env["HOME"], ".cursor", "mcp.json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(CURSOR_FILE)
        self.connect("Cursor", "已写入 Cursor 配置，重启 Cursor 后生效。")
        with open(path, "rb") as f:
            written = f.read()
        # Every byte of the file is still there: what came in is one piece, our entry.
        inserted = one_insertion(CURSOR_FILE, written)
        assert inserted is not None and inserted.lstrip(b",\n ").startswith(b'"vastel"'), written
        assert b"notes" not in inserted, inserted
        with open(path, encoding="utf-8") as f:
            parsed = json.load(f)
        assert parsed["telemetry"] == 12345678901234567890 and parsed["mcpServers"]["notes"]["weight"] == 1.0
        assert stat.S_IMODE(os.stat(path).st_mode) == 0o600, oct(os.stat(path).st_mode)
        url, first = cursor_token(path)
        assert url == self.address, url
        assert post(url, first) == "200"
        state = w.wait(lambda s: s["controls"].get("mcpDisconnect.cursor", {}).get("visible"), "Cursor listed")
        self.program.shot("ai-page-cursor-connected")

        # Connected again: a new token, and the old one refused.
        self.connect("Cursor", "已写入 Cursor 配置，重启 Cursor 后生效。")
        url, second = cursor_token(path)
        assert second != first
        assert post(url, second) == "200" and post(url, first) == "401", (post(url, second), post(url, first))
        assert [c["kind"] for c in self.clients()] == ["cursor"], self.clients()
        # The preferences hold no token.
        with open(self.program.preferences_path, encoding="utf-8") as f:
            stored = f.read()
        assert second not in stored and first not in stored

        # Disconnected: only our entry goes, byte for byte; the token stops working at once.
        w.click_control("mcpDisconnect.cursor", lambda s: s["controls"]["mcpNoClients"]["visible"], "no tool listed")
        wait_until(lambda: open(path, "rb").read() == CURSOR_FILE, 10, "Cursor's file as it was")
        assert post(url, second) == "401"
        w.wait(lambda s: s["controls"]["mcpNoClients"]["visible"], "no tool listed")

    def clients(self):
        stored = self.program.preferences().get("mcpClients")
        return json.loads(base64.b64decode(stored)) if stored else []

    def other_tool(self):
        self.connect("其他工具（复制配置）", "连接配置已复制，请粘贴到该工具的 MCP 设置中。")
        text = wait_until(lambda: self.program.clipboard("UTF8_STRING"), 10, "the configuration on the clipboard")
        configuration = json.loads(text)
        entry = configuration["mcpServers"]["vastel"]
        assert entry["url"] == self.address, entry
        targets = self.program.clipboard("TARGETS") or b""
        assert b"app.vastel.internal" in targets and b"x-kde-passwordManagerHint" in targets, targets
        token = entry["headers"]["Authorization"][len("Bearer "):]
        assert post(self.address, token) == "200"
        # Not kept as a clip: it holds a token.
        assert stays_false(lambda: any(token in (c.get("text") or "") for c in self.program.history()), 1.5)
        assert [c["kind"] for c in self.clients()] == ["other"] and self.clients()[0]["name"] == "其他工具（复制配置）"

        # The MCP SDK client, given nothing but that text.
        from mcp_server_support import prepare_sdk
        folder = prepare_sdk()
        snippet = os.path.join(self.root, "snippet.json")
        with open(snippet, "wb") as f:
            f.write(text)
        result = subprocess.run(["node", "config-client.mjs", snippet], cwd=folder, capture_output=True, text=True,
                                timeout=120)
        assert result.returncode == 0 and result.stdout.startswith("clips "), result.stdout + result.stderr

    # The prompt templates.
    def template_part(self, title, part):
        return self.window.in_sight(lambda s: next(t for t in s["templates"] if t["title"] == title)[part],
                                    "the %s of the template %s" % (part, title))

    def toggle(self, title, enabled):
        """Turns the template's switch until the list shows it `enabled`."""
        self.template_part(title, "toggle")
        self.window.click_until(lambda s: next(t for t in s["templates"] if t["title"] == title)["toggle"],
                                lambda s: next(t for t in s["templates"] if t["title"] == title)["enabled"] is enabled,
                                "the switch of %s turned" % title)

    def template(self, title):
        return next((t for t in templates(self.program) or [] if t["title"] == title), None)

    def fill_editor(self, name, prompt=None):
        w = self.window
        w.type_into(lambda s: s["controls"]["promptNameField"], name, "the prompt's name")
        if prompt is not None:
            w.type_into(lambda s: s["controls"]["promptTextField"], prompt, "the prompt's text")
        w.wait(lambda s: s["controls"]["promptSaveButton"]["enabled"], "Save enabled")
        self.program.shot("ai-page-prompt-editor")
        w.click_until(lambda s: s["controls"]["promptSaveButton"],
                      lambda s: not s["controls"].get("promptNameField", {}).get("visible"), "the editor closed")

    def prompt_templates(self):
        w, p = self.window, self.program
        presets = [t["id"] for t in w.state()["templates"]]
        assert len(presets) == 5 and presets[0] == "preset.bullets", presets

        state = w.click_control("addPromptTemplate", lambda s: s["controls"]["promptNameField"]["visible"], "the add sheet")
        assert not state["controls"]["promptSaveButton"]["enabled"] and "promptDeleteButton" not in state["controls"]
        self.fill_editor("Meeting notes", "Turn this into meeting notes.")
        added = wait_until(lambda: self.template("Meeting notes"), 10, "the new template in preferences.json")
        assert added["id"].startswith("custom.") and added["enabled"] and added["icon"] == "sparkles", added
        assert added["prompt"] == "Turn this into meeting notes.", added

        # Edited: the same id, in its place.
        self.template_part("Meeting notes", "edit")
        w.click_until(lambda s: next(t for t in s["templates"] if t["title"] == "Meeting notes")["edit"],
                      lambda s: s["controls"]["promptNameField"]["visible"], "the edit sheet")
        self.fill_editor("Minutes")
        edited = wait_until(lambda: self.template("Minutes"), 10, "the edited template")
        assert edited["id"] == added["id"] and [t["id"] for t in templates(p)][-1] == added["id"]

        # Off, and on again.
        for enabled in (False, True):
            self.toggle("Minutes", enabled)
            wait_until(lambda: self.template("Minutes")["enabled"] is enabled, 10,
                       "the template switched %s" % ("on" if enabled else "off"))

        self.template_hot_key(added["id"])

        # The trash asks first, naming the template; "取消" keeps it.
        w.open_page("ai", "智能")
        for answer in ("取消", "删除"):
            self.template_part("提取待办", "remove")
            w.click_until(lambda s: next(t for t in s["templates"] if t["title"] == "提取待办")["remove"],
                          lambda s: s["alert"].get("name") == "deletePromptAlert", "the question")
            state = w.question("deletePromptAlert")
            assert state["alert"]["text"] == "删除提示词“提取待办”？", state["alert"]
            w.answer("deletePromptAlert", answer)
            if answer == "取消":
                assert "preset.todos" in [t["id"] for t in templates(p)]
        wait_until(lambda: "preset.todos" not in [t["id"] for t in templates(p)], 10, "the preset deleted")

        # The presets back, without hot keys: the template's key is free again.
        w.click_control("restorePromptTemplates", lambda s: s["alert"].get("name") == "restorePromptsAlert", "the question")
        state = w.question("restorePromptsAlert")
        assert state["alert"]["text"] == "恢复默认提示词？", state["alert"]
        w.answer("restorePromptsAlert", "恢复默认")
        wait_until(lambda: [t["id"] for t in templates(p)] == presets, 10, "the presets restored")
        assert all("shortcut" not in t for t in templates(p))
        before = len(self.service.requests())
        self.history.key("ctrl+alt+super+j")
        assert stays_false(lambda: len(self.service.requests()) != before, 1.5)

    def template_hot_key(self, template_id):
        w, p = self.window, self.program
        w.open_page("shortcuts", "快捷键")
        w.click_control("templateShortcut." + template_id,
                lambda s: s["window"]["active"] and s["focus"].get("class") == "ShortcutRecorder", "the recorder listening")
        w.key("ctrl+alt+super+j")
        wait_until(lambda: ((self.template("Minutes") or {}).get("shortcut") or {}).get("key", "").lower() == "j", 10,
                 "the template's key in preferences.json")
        text = "周一评审，周三上线。"
        p.copy(text.encode())
        wait_until(lambda: p.clip_by_text(text), 10, "the copied text in the history")
        self.history.key_until("ctrl+alt+super+j", lambda s: s.get("aiResult")
                               and s["aiResult"]["window"]["title"] == "Minutes", "the template's run begun")
        done = self.history.wait(lambda s: s.get("aiResult") and s["aiResult"]["window"]["title"] == "Minutes"
                                 and not s["aiResult"]["busy"] and s["aiResult"]["result"], "the template's run", 20)
        assert done["aiResult"]["result"] == "要点：" + text, done["aiResult"]
        request = self.service.requests()[-1]
        sent, _ = messages(request)
        assert sent["user"] == text and sent["system"].startswith("Turn this into meeting notes."), sent
        # The AI actions use the key saved, not the one last typed for the test.
        assert header(request, "Authorization") == "Bearer " + KEY, request["headers"]
        w.xdotool("windowactivate", w.state()["window"]["window"])
        w.wait(lambda s: s["window"]["active"], "the settings window in front again")

    # English, dark.
    def english_dark(self):
        program = self.program = self.start("en", "en", "dark")
        self.window = w = SettingsWindow(program)
        try:
            state = w.in_front_of(Window(program), lambda s: s["page"] == "ai",
                                  "the English settings window at its AI page")
            assert state["window"]["title"] == "AI", state["window"]
            controls = state["controls"]
            assert controls["aiSwitch"]["text"] == "Enable AI processing" and controls["aiSaveKey"]["text"] == "Save key"
            assert controls["aiTestButton"]["text"] == "Test connection", controls["aiTestButton"]
            assert controls["addPromptTemplate"]["text"] == "Add prompt", controls["addPromptTemplate"]
            w.wait(lambda s: s["controls"]["aiKeyField"]["enabled"] and s["controls"]["aiKeyField"]["length"] == len(KEY),
                   "the key from the keyring", 20)
            self.begin_test("Connected. The model is available.")
            w.wait(lambda s: s["controls"]["aiResult"]["text"] == "Connected. The model is available.",
                   "the English test's answer", 20)
            w.control("aiResult")
            self.look("ai-page-en-dark", dark=True, outcome="plain")
            w.click_control("mcpSwitch", lambda s: s["controls"]["mcpSwitch"]["checked"], "the endpoint switched on")
            state = w.wait(lambda s: s["controls"]["mcpStatusDot"].get("status") == "running", "the endpoint running")
            assert state["controls"]["mcpConnectButton"]["text"] == "Connect AI tool…"
            w.control("mcpConnectButton")
            self.look("ai-page-en-dark-mcp", dark=True)
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()


if __name__ == "__main__":
    sys.exit(main())
