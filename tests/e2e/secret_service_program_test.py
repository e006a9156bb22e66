"""The real program's keys in the desktop's real keyring when the keyring does more than
answer: under Xvfb with openbox, a private session bus with gnome-keyring (its unlock
prompt, gcr-prompter, on the same display) and the scripted chat service of
tests/support/fake_chat_server.py on 127.0.0.1:

- the keyring daemon ends and starts again, unlocked, while Vastel runs: the next AI
  action sends the stored key (the service sees the Authorization header), and so does
  "重新读取密钥" on the AI page, without restarting Vastel;
- the keyring is locked and its unlock prompt dismissed with Escape: the AI page says
  access was denied and keeps its key field disabled with "重新读取密钥" offered; an AI
  action says the same in a notice and sends nothing; the OCR page says it of its keys;
- no session bus at all: the AI page says no secret service was found, and once Vastel
  has ended no bus or keyring started for it is left;
- no key reaches the settings window's state file.
Screenshots are kept when VASTEL_E2E_SHOTS names a folder."""

import json
import os
import re
import subprocess
import sys

from ai_support import ChatService, header, is_warning, on_private_keyring, window_pixels
from e2e_support import on_private_display, stays_false, wait_until
from history_window_support import Program, Window
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "dbus-run-session", "gnome-keyring-daemon", "secret-tool", "gdbus"]
PASSWORD = "test-password"  # the one on_private_keyring unlocks the keyring with
KEY = "sk-restart-0123456789abcdef"
OCR_KEYS = {"apiKey": "ocr-api-0123", "secretKey": "ocr-secret-4567"}
DENIED = "密钥服务拒绝了访问：钥匙环已锁定或解锁被取消"
NO_SERVICE = "未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    if os.environ.get("VASTEL_E2E_KEYRING") != "1":
        # The prompt needs no accessibility bus of its own.
        os.environ["NO_AT_BRIDGE"] = "1"
        return on_private_keyring(__file__)
    Scenario(os.environ["VASTEL_E2E_ROOT"]).run()
    print("ok")
    return 0


def gdbus(*arguments):
    result = subprocess.run(["gdbus", "call", "--session", *arguments], capture_output=True, text=True, timeout=30)
    assert result.returncode == 0, result.stderr
    return result.stdout


def store(server, user, value):
    """Stores a secret as QtKeychain files it, as another program of the desktop can."""
    subprocess.run(["secret-tool", "store", "--label", server, "server", server, "user", user, "type", "plaintext"],
                   input=value, text=True, check=True, timeout=30)


def lookup():
    found = subprocess.run(["secret-tool", "lookup", "server", "app.vastel.clipboard.ai", "user", "api-key"],
                           capture_output=True, text=True, timeout=30)
    return found.stdout if found.returncode == 0 else None


def restart_keyring():
    """The keyring daemon ends and starts again, unlocked (as after a crash and a new login)."""
    reply = gdbus("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                  "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.secrets")
    pid = int(re.search(r"uint32 (\d+)", reply).group(1))
    os.kill(pid, 15)
    wait_until(lambda: not os.path.exists("/proc/%d" % pid), 20, "the keyring daemon gone")
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=PASSWORD, text=True,
                   stdout=subprocess.DEVNULL, check=True, timeout=30)
    wait_until(lambda: lookup() == KEY, 20, "secret-tool reading the key from the new daemon")


def lock_keyring():
    gdbus("--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets",
          "--method", "org.freedesktop.Secret.Service.Lock", "['/org/freedesktop/secrets/collection/login']")


def left_behind(home):
    """The buses and keyrings started for the home folder `home` that still run (ended here)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
            if name not in ("dbus-daemon", "dbus-launch") and not name.startswith("gnome-keyring"):
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if ("HOME=" + home).encode() in environment:
            found.append("%s %s" % (entry, name))
            os.kill(int(entry), 15)
    return found


class Scenario:
    def __init__(self, root):
        self.root = root
        self.service = ChatService(root, "keys", [{"status": 200, "chat": {"content": "摘要：{user}"}}] * 4)

    def run(self):
        try:
            self.restarted_and_locked()
            self.no_session_bus()
        finally:
            self.service.stop()

    def start(self, name, bus=True):
        program = Program(os.path.join(self.root, name), {
            "hasOpened": True, "AppleLanguages": ["zh-Hans"], "theme": "light", "aiEnabled": True,
            "aiBaseURL": self.service.base_url, "aiModel": "test-model", "aiTranslationLanguage": "自动",
            "defaultImageTableEngine": "baidu"})
        if bus:
            program.env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        program.env["QT_ACCESSIBILITY"] = "0"
        program.start("--show-history", "--show-settings=ai")
        return program

    def no_secret_in_the_state_file(self):
        for path in (self.window.path, self.program.state_path):
            with open(path, "rb") as f:
                written = f.read()
            assert KEY.encode() not in written and OCR_KEYS["secretKey"].encode() not in written, path

    # The keyring restarted, then locked.
    def restarted_and_locked(self):
        store("app.vastel.clipboard.ai", "api-key", KEY)
        store("app.vastel.clipboard.table-ocr", "baidu-credentials", json.dumps(OCR_KEYS))
        program = self.program = self.start("keyring")
        self.window, self.history = SettingsWindow(program), Window(program)
        try:
            w = self.window
            w.in_front_of(self.history, lambda s: s["page"] == "ai", "the settings window at its AI page")
            state = w.wait(lambda s: s["controls"]["aiKeyField"]["enabled"], "the key read from the keyring", 20)
            assert state["controls"]["aiKeyField"]["length"] == len(KEY), state["controls"]["aiKeyField"]
            self.no_secret_in_the_state_file()
            self.summary("请总结：重启之前。")

            # The daemon ends and comes back: the next action reads the key on a new session.
            restart_keyring()
            self.summary("请总结：重启之后。")

            lock_keyring()
            self.denied_on_the_ai_page()
            self.denied_for_an_action()
            self.denied_on_the_ocr_page()

            # Unlocked again (and once more a new daemon): "重新读取密钥" reads the key.
            w.open_page("ai", "智能")
            self.dismiss_prompt()
            w.wait(lambda s: s["controls"]["aiReloadKey"]["visible"], "the key not read")
            restart_keyring()
            # Clicked again where a click was lost, the key is only read once more.
            state = w.click_control("aiReloadKey", lambda s: s["controls"]["aiKeyField"]["enabled"], "the key read again")
            assert state["controls"]["aiKeyField"]["length"] == len(KEY)
            assert not state["controls"]["aiReloadKey"]["visible"]
            # The failure of the read before is gone with it.
            w.wait(lambda s: not s["controls"]["aiKeyResult"]["visible"], "the earlier read failure cleared")
            program.shot("keys-read-again")
            self.summary("请总结：再次读取之后。")
            self.no_secret_in_the_state_file()
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()

    def summary(self, text):
        """The summary hot key on copied text: the request carries the stored key."""
        before = len(self.service.requests())
        # A failure shown for an earlier action stays a few seconds: only a new one counts.
        wait_until(lambda: not self.error_notice(), 20, "the earlier failure's notice gone")
        self.program.copy(text.encode())
        wait_until(lambda: self.program.clip_by_text(text), 10, "the copied text in the history")
        self.history.key("ctrl+alt+super+s")
        wait_until(lambda: len(self.service.requests()) > before or self.error_notice(), 20, "the summary's request")
        assert not self.error_notice(), self.error_notice()
        request = self.service.requests()[before]
        assert header(request, "Authorization") == "Bearer " + KEY, request["headers"]
        self.history.wait(lambda s: s.get("aiResult") and not s["aiResult"]["busy"], "the summary in its window", 20)
        self.activate_settings()

    def error_notice(self):
        toast = self.history.state().get("toast") or {}
        return toast.get("message") if toast.get("error") else None

    def dismiss_prompt(self):
        """The keyring's unlock prompt, on screen, dismissed with Escape as a user does."""
        def shown():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "gcr-prompter"],
                                    env=self.program.env, capture_output=True, text=True, timeout=10)
            return result.stdout.split()
        prompt = wait_until(shown, 30, "the keyring's unlock prompt")[0]
        self.program.shot("keyring-prompt")
        self.window.xdotool("windowactivate", "--sync", prompt)
        wait_until(lambda: self.active() == prompt, 10, "the prompt in front")
        self.window.key("Escape")
        wait_until(lambda: not shown(), 20, "the prompt gone")
        self.activate_settings()

    def active(self):
        return subprocess.run(["xdotool", "getactivewindow"], env=self.program.env, capture_output=True, text=True,
                              timeout=10).stdout.strip()

    def activate_settings(self):
        """The settings window in front again (an AI result window may have come over it)."""
        window = self.window.state()["window"]["window"]
        self.window.xdotool("windowactivate", window)
        self.window.wait(lambda s: s["window"]["active"], "the settings window in front")

    def denied_on_the_ai_page(self):
        w = self.window
        w.open_page("general", "通用")
        w.open_page("ai", "智能")
        self.dismiss_prompt()
        state = w.wait(lambda s: s["controls"]["aiKeyResult"]["visible"] and s["controls"]["aiKeyResult"]["text"],
                       "the AI page's outcome", 20)
        controls = state["controls"]
        assert controls["aiKeyResult"]["text"] == "无法读取 AI 密钥：" + DENIED, controls["aiKeyResult"]
        assert controls["aiKeyResult"]["isError"]
        # Not an empty field to type a new key into as if none were stored.
        assert not controls["aiKeyField"]["enabled"] and not controls["aiSaveKey"]["enabled"], controls["aiKeyField"]
        assert controls["aiReloadKey"]["visible"] and not controls["aiTestButton"]["enabled"]
        self.look_at_the_outcome("ai-page-keyring-locked")

    def look_at_the_outcome(self, name):
        """The AI key's outcome line, by the key's buttons: drawn in orange."""
        result = self.window.control("aiKeyResult")
        from xshot import settled
        settled(area=(result["x"], result["y"], result["w"], result["h"]))
        self.program.shot(name)
        line = [p for row in window_pixels(self.window.state()["controls"]["aiKeyResult"]) for p in row]
        oranges = sum(1 for p in line if is_warning(p))
        assert oranges > 20, (name, oranges)

    def denied_for_an_action(self):
        before = len(self.service.requests())
        text = "请总结：钥匙环已锁定。"
        self.program.copy(text.encode())
        wait_until(lambda: self.program.clip_by_text(text), 10, "the copied text in the history")
        self.history.key("ctrl+alt+super+s")
        self.dismiss_prompt()
        notice = wait_until(self.error_notice, 10, "the action's notice")
        assert notice == "无法读取 AI 密钥：" + DENIED, notice
        assert stays_false(lambda: len(self.service.requests()) != before, 1.5), self.service.requests()[before:]
        # No window for it: the one of the earlier run stays as it was.
        shown = self.history.state().get("aiResult") or {}
        assert shown.get("header") != text, shown

    def denied_on_the_ocr_page(self):
        w = self.window
        w.open_page("ocr", "OCR")
        self.dismiss_prompt()
        state = w.wait(lambda s: s["controls"]["ocrMessage"]["visible"], "the OCR page's message", 20)
        controls = state["controls"]
        assert controls["ocrMessage"]["text"] == DENIED, controls["ocrMessage"]
        assert not controls["ocrApiKey"]["enabled"] and not controls["ocrSecretKey"]["enabled"]
        assert not controls["ocrSave"]["enabled"] and controls["ocrReload"]["visible"]
        self.program.shot("ocr-page-keyring-locked")

    # No session bus.
    def no_session_bus(self):
        program = self.program = self.start("nobus", bus=False)
        w = self.window = SettingsWindow(program)
        try:
            state = w.in_front_of(Window(program), lambda s: s["page"] == "ai" and s["controls"]["aiKeyResult"]["visible"],
                                  "the AI page's outcome without a bus")
            assert state["controls"]["aiKeyResult"]["text"] == "无法读取 AI 密钥：" + NO_SERVICE, state["controls"]["aiKeyResult"]
            assert not state["controls"]["aiKeyField"]["enabled"] and state["controls"]["aiReloadKey"]["visible"]
            self.look_at_the_outcome("ai-page-no-bus")
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()
        wait_until(lambda: left_behind(program.env["HOME"]) == [], 10, "the buses and keyrings of the run to end")


if __name__ == "__main__":
    sys.exit(main())
