"""The settings window of the running program under Xvfb with openbox: Ctrl+, in the
history window opens it; every page opens from its toolbar item under its title; the
overview's figures follow the store as clips are copied with xclip; one control on each
of the general, capture, shortcut, privacy, sync, appearance and about pages is changed and
its key read back from preferences.json (a hot key recorded on the shortcut page is grabbed
at once, and the key of another action is refused in place; the export page has a test of its
own, export_settings_test); "删除历史…" empties history.json once confirmed; starting at login
writes a valid XDG autostart entry and switching it off removes it; a change of language
relaunches the program, whose new process takes over once the old one has quit."""

import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display, png_bytes, stays_false, wait_until
from history_window_support import Program, Window
from settings_window_support import PAGES, SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop", "desktop-file-validate"]
TYPES = ["text", "link", "image", "video", "pdf", "files", "audio"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-settings-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def file_size_text(size):
    """A stored history's size as the overview writes it."""
    if size == 0:
        return "0 KB"
    if size < 1000:
        return "%d 字节" % size
    if size < 999500:
        return "%d KB" % round(size / 1e3)
    return ("%.1f" % (size / 1e6)).rstrip("0").rstrip(".") + " MB"


def recording(state):
    """The settings window in front with a shortcut recorder listening."""
    return state["window"]["active"] and state["focus"].get("class") == "ShortcutRecorder"


def asking(alert):
    return lambda state: state["alert"].get("name") == alert


class Scenario:
    def __init__(self, root):
        self.sync_folder = os.path.join(root, "Nextcloud")
        os.makedirs(self.sync_folder)
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "historyLimit": 100,
                                      "syncFolder": self.sync_folder})
        # An installed application to ignore, as a package would put it.
        applications = os.path.join(root, "data", "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "org.example.Vault.desktop"), "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Vault\nExec=true\nIcon=dialog-password\n")
        self.window = SettingsWindow(self.program)
        self.history_window = Window(self.program)
        self.autostart = os.path.join(root, "config", "autostart", "vastel.desktop")
        self.relaunched = None

    def run(self):
        try:
            self.program.start("--show-history")
            self.opens_from_the_main_menu()
            self.overview_follows_the_store()
            self.every_page_through_the_toolbar()
            self.general_page()
            self.login_start()
            self.delete_history()
            self.capture_page()
            self.shortcut_page()
            self.privacy_page()
            self.sync_page()
            self.appearance_page()
            self.about_page()
            self.language_relaunch()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            if self.relaunched:
                try:
                    os.kill(self.relaunched, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            self.program.stop()

    def opens_from_the_main_menu(self):
        h, w = self.history_window, self.window
        state = h.wait(lambda s: s["window"]["visible"] and s["window"]["active"], "the history window", 20)
        # Ctrl+, is the main menu's "设置…".
        wait_until(lambda: w.state().get("window", {}).get("visible") or h.key("ctrl+comma"), 15, "the settings window")
        state = w.wait(lambda s: s["window"]["visible"] and s["window"]["active"], "the settings window in front")
        assert state["page"] == "overview" and state["window"]["title"] == "概览", state["window"]
        assert (state["content"]["w"], state["content"]["h"]) == (660, 440), state["content"]
        assert [p for p, item in state["toolbar"].items() if item["checked"]] == ["overview"]
        # One size: the window manager is not allowed to resize it.
        allowed = w.allowed_actions(state["window"]["window"])
        assert "_NET_WM_ACTION_RESIZE" not in allowed, allowed

    def overview_follows_the_store(self):
        w, p = self.window, self.program
        p.copy("Quarterly report: revenue up 12%".encode())
        wait_until(lambda: len(p.history()) == 1, 10, "the first clip in history.json")
        w.wait(lambda s: s["overview"]["total"] == "1" and s["overview"]["types"]["text"] == "1", "one text clip")
        p.copy("https://example.com/report?id=7".encode())
        wait_until(lambda: len(p.history()) == 2, 10, "the link in history.json")
        p.copy(png_bytes(40, 30, (200, 40, 40)), "image/png")
        wait_until(lambda: len(p.history()) == 3, 10, "three clips in history.json")
        expected = {"text": "1", "link": "1", "image": "1", "video": "0", "pdf": "0", "files": "0", "audio": "0"}
        size = lambda: os.path.getsize(p.history_path)  # noqa: E731
        state = w.wait(lambda s: s["overview"]["total"] == "3" and s["overview"]["types"] == expected
                       and s["overview"]["storage"] == file_size_text(size()), "the figures of three clips")
        figures = state["overview"]
        assert figures["pinned"] == "0" and figures["ordinary"] == "3" and figures["synced"] == "0", figures
        assert figures["status"] == "剪贴板监控中" and figures["captured"] == "已启用 7 / 7 种类型", figures
        p.shot("settings-overview")
        # What the screen shows: a third of the link and image rows filled in their
        # colours (purple, pink), nothing of the video row's indigo.
        from xshot import near, screen_pixels, settled, share
        settled()
        for row, colour, filled in (("type.link", (0xAF, 0x52, 0xDE), True), ("type.image", (0xFF, 0x2D, 0x55), True),
                                    ("type.video", (0x58, 0x56, 0xD6), False)):
            rect = w.control(row)
            width, height, rows = screen_pixels(area=(rect["x"], rect["y"], rect["w"], rect["h"]))
            found = share(rows, (0, 0, width, height), near(colour, 12))
            # (The row's symbol is drawn in its colour too: a few pixels.)
            assert (found > 0.04) if filled else (found < 0.01), (row, found)

    def every_page_through_the_toolbar(self):
        w = self.window
        for page, title in PAGES[1:] + PAGES[:1]:
            state = w.open_page(page, title)
            assert [p for p, item in state["toolbar"].items() if item["checked"]] == [page], state["toolbar"]
            if page == "export":
                assert state["controls"]["templatePicker"]["items"] == ["标准模板 · 默认"], state["controls"]
            if page == "ocr":
                # The table-recognition section, this machine's engine chosen as it can recognise.
                engine = state["controls"]["ocrEngine"]
                assert engine["items"] == ["本地识别（本机）", "百度云端识别"] and engine["index"] == 0, engine
                assert not state["controls"]["ocrKeys"]["visible"], state["controls"]["ocrKeys"]
            if page == "ai":
                assert state["controls"]["aiSwitch"]["text"] == "启用 AI 处理", state["controls"]
                assert state["controls"]["mcpSwitch"]["text"] == "启用 MCP", state["controls"]
            self.program.shot("settings-" + page)

    def general_page(self):
        w, p = self.window, self.program
        w.open_page("general", "通用")
        picker = w.control("historyLimitPicker")
        assert picker["items"] == ["50 条", "100 条", "200 条"] and picker["text"] == "100 条", picker
        w.choose_entry("historyLimitPicker", 1, lambda: p.preferences().get("historyLimit") == 200,
                       "the limit 200 in preferences.json")
        w.wait(lambda s: s["controls"]["historyLimitPicker"]["text"] == "200 条", "the picker showing 200")

    def capture_page(self):
        w, p = self.window, self.program
        state = w.open_page("capture", "类型")
        assert all(state["controls"]["captureSwitch." + t]["checked"] for t in TYPES), state["controls"]
        w.click_control("captureSwitch.audio", lambda s: not s["controls"]["captureSwitch.audio"]["checked"], "audio off")
        wait_until(lambda: sorted(p.preferences().get("captureTypes") or TYPES) == sorted(set(TYPES) - {"audio"}), 10,
                 "captureTypes without audio in preferences.json")
        w.click_control("captureSwitch.audio", lambda s: s["controls"]["captureSwitch.audio"]["checked"], "audio on")
        wait_until(lambda: sorted(p.preferences().get("captureTypes") or []) == sorted(TYPES), 10,
                 "captureTypes with audio again")

    def stored_shortcut(self, slot):
        import base64
        value = self.program.preferences().get("shortcut." + slot)
        return json.loads(base64.b64decode(value)) if value else None

    def shortcut_page(self):
        w, p = self.window, self.program
        w.open_page("shortcuts", "快捷键")
        # A new key for the shelf is grabbed at once: it shows the shelf.
        w.click_control("shortcut.shelf", recording, "the recorder listening")
        w.key("ctrl+alt+super+k")
        wait_until(lambda: (self.stored_shortcut("shelf") or {}).get("key", "").lower() == "k", 10,
                 "the shelf's new key in preferences.json")
        w.wait(lambda s: not s["controls"]["shortcutError"]["visible"] or not s["controls"]["shortcutError"]["text"],
               "no error line")
        w.key("ctrl+alt+super+k")
        shelf = lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^晾衣架 · Vastel$"],  # noqa: E731
                                       env=w.env, capture_output=True, text=True).stdout.strip()
        wait_until(shelf, 10, "the shelf shown by its new key")
        w.key("ctrl+alt+super+k")
        wait_until(lambda: not shelf(), 10, "the shelf hidden by its new key")
        # The key of another action is refused in place and the old key stays.
        w.xdotool("windowactivate", w.state()["window"]["window"])
        w.wait(lambda s: s["window"]["active"], "the settings window in front")
        w.click_control("shortcut.shelf", recording, "the recorder listening")
        w.key_until("ctrl+alt+super+w", lambda s: s["controls"]["shortcutError"]["text"] == "两个快捷键不能相同。",
                    "the conflict in the error line")
        w.key("Escape")
        assert self.stored_shortcut("shelf")["key"].lower() == "k"
        p.shot("settings-shortcuts-conflict")

    def privacy_page(self):
        w, p = self.window, self.program
        w.open_page("privacy", "隐私")
        w.click_control("addIgnoredApp", lambda s: s["dialog"].get("window"), "the application chooser")
        chooser = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^选择要忽略的应用$"],
                                                  env=w.env, capture_output=True, text=True).stdout.split(),
                           10, "the application chooser")
        wait_until(lambda: w.active_window() in chooser, 10, "the application chooser with the keyboard")
        w.xdotool("type", "--delay", "40", "Vault")
        time.sleep(0.5)  # the chooser's list follows the typed filter, and reports nothing
        w.key("Return")
        wait_until(lambda: "org.example.Vault" in (p.preferences().get("ignoredApps") or "").splitlines(), 10,
                 "the chosen application in preferences.json")
        assert chooser
        state = w.wait(lambda s: "ignoredApplications" in s["controls"], "the list of ignored applications")
        p.shot("settings-privacy")

    def sync_page(self):
        w, p = self.window, self.program
        state = w.open_page("sync", "同步")
        assert not state["controls"]["syncSwitch"]["checked"]
        # The folder set in the preferences is named beside its button, with room to be read.
        folder = state["controls"]["syncFolderPath"]
        assert folder["text"] == self.sync_folder and folder["w"] > 200, folder
        # Switching sync on makes no "Vastel" folder (only choosing a folder does, so that an
        # unmounted share is never written to): here another computer has made it already.
        os.makedirs(os.path.join(self.sync_folder, "Vastel"), mode=0o700)
        w.click_control("syncSwitch", lambda s: s["controls"]["syncSwitch"]["checked"], "the sync switch on")
        wait_until(lambda: p.preferences().get("iCloudSync") is True, 10, "iCloudSync on in preferences.json")
        # The first pass writes the shared file.
        shared = os.path.join(self.sync_folder, "Vastel", "history.json")
        wait_until(lambda: os.path.exists(shared), 20, "the shared file after the first pass")
        w.wait(lambda s: s["controls"]["syncStatus"]["text"] in ("历史已与同步文件夹保持一致。",)
               or s["controls"]["syncStatus"]["text"].startswith("上次同步"), "the sync status after a pass", 20)
        p.shot("settings-sync")
        w.click_control("syncSwitch", lambda s: not s["controls"]["syncSwitch"]["checked"], "the sync switch off")
        wait_until(lambda: p.preferences().get("iCloudSync") is False, 10, "iCloudSync off again")

    def login_start(self):
        w = self.window
        assert not os.path.exists(self.autostart)
        w.click_control("loginToggle", lambda s: s["controls"]["loginToggle"]["checked"], "the toggle on")
        wait_until(lambda: os.path.exists(self.autostart), 10, "the autostart entry")
        with open(self.autostart, encoding="utf-8") as f:
            entry = f.read()
        assert "\nExec=" + os.path.realpath(os.environ["VASTEL_BIN"]) + "\n" in entry, entry
        assert stat.S_IMODE(os.stat(self.autostart).st_mode) == 0o600
        result = subprocess.run(["desktop-file-validate", self.autostart], capture_output=True, text=True, timeout=30)
        assert result.returncode == 0 and not result.stdout.strip(), result
        w.click_control("loginToggle", lambda s: not s["controls"]["loginToggle"]["checked"], "the toggle off")
        wait_until(lambda: not os.path.exists(self.autostart), 10, "the autostart entry to go")

    def delete_history(self):
        w, p = self.window, self.program
        assert len(p.history()) == 3
        # Cancelled, nothing goes.
        w.click_control("clearHistoryButton", asking("clearHistoryAlert"), "the question")
        state = w.question("clearHistoryAlert")
        assert state["alert"]["text"] == "删除所有剪贴板历史？", state["alert"]
        assert state["alert"]["informative"] == "固定的记录也会删除。此操作无法撤销。"
        p.shot("settings-delete-history")
        w.answer("clearHistoryAlert", "取消")
        w.wait(lambda s: not s["alert"], "the confirmation to close")
        assert stays_false(lambda: len(p.history()) != 3, 1), "the cancelled deletion deleted"
        # Confirmed, the file is emptied.
        w.click_control("clearHistoryButton", asking("clearHistoryAlert"), "the question")
        w.answer("clearHistoryAlert", "删除历史")
        wait_until(lambda: os.path.exists(p.history_path) and p.history() == [], 10, "history.json emptied")
        w.open_page("overview", "概览")
        w.wait(lambda s: s["overview"]["total"] == "0" and s["overview"]["types"]["image"] == "0", "an empty overview")

    def appearance_page(self):
        w, p = self.window, self.program
        state = w.open_page("appearance", "外观")
        assert state["controls"]["clotheslineThemeRow"]["visible"], state["controls"]
        picker = state["controls"]["shelfModePicker"]
        # The three tiles share the picker's width: the middle one is the grid.
        w.click_until(lambda s: dict(s["controls"]["shelfModePicker"], x=picker["x"] + picker["w"] // 3, w=picker["w"] // 3),
                      lambda s: not s["controls"]["clotheslineThemeRow"]["visible"], "the theme row to go")
        wait_until(lambda: p.preferences().get("shelfMode") == "grid", 10, "shelfMode grid in preferences.json")
        w.click_until(lambda s: dict(s["controls"]["shelfModePicker"], w=picker["w"] // 3),
                      lambda s: s["controls"]["clotheslineThemeRow"]["visible"], "the theme row back")
        wait_until(lambda: p.preferences().get("shelfMode") == "clothesline", 10, "shelfMode clothesline")
        themes = w.control("clotheslineThemePicker")
        # The second tile of the first row: Christmas.
        # The tiles say nothing of their choice in the state: the stored theme does (written
        # at once, well within the 1.5 s before a lost click is given again).
        w.click_until(lambda s: dict(themes, x=themes["x"] + themes["w"] // 3, w=themes["w"] // 3, h=40),
                      lambda s: p.preferences().get("clotheslineTheme") == "christmas", "the Christmas theme stored")
        w.click_control("statusItemToggle", lambda s: not s["controls"]["statusItemToggle"]["checked"],
                        "the status item switched off")
        wait_until(lambda: p.preferences().get("showStatusItem") is False, 10, "showStatusItem false stored")
        p.shot("settings-appearance")

    def about_page(self):
        w = self.window
        state = w.open_page("about", "关于")
        # Shown by the program, the licences window may still wait for the window manager:
        # the click is not given again then.
        w.click_until(lambda s: s["controls"]["aboutLicenses"], lambda s: "开源许可" in s["shown"],
                      "the licences window shown")
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^开源许可$"],
                                          env=w.env, capture_output=True, text=True).stdout.strip(),
                   10, "the licences window")
        # Back to the settings window, which the licences now cover.
        w.xdotool("windowactivate", state["window"]["window"])
        w.wait(lambda s: s["window"]["active"], "the settings window in front again")

    def language_relaunch(self):
        w, p = self.window, self.program
        w.open_page("general", "通用")
        old = p.process.pid
        assert w.state()["pid"] == old
        w.choose_entry("languagePicker", 2, lambda: w.state()["alert"].get("name") == "restartAlert",
                       "the question to restart")
        state = w.question("restartAlert")
        assert p.preferences().get("language") == "english", p.preferences()
        assert state["alert"]["text"] == "重新启动以切换语言？", state["alert"]
        p.shot("settings-restart")
        w.answer_to_end("restartAlert", "立即重启")
        # The old process quits; the new one takes over and comes back at the general page.
        wait_until(lambda: p.process.poll() is not None, 20, "the old process to end")
        assert p.process.returncode == 0, p.process.returncode
        state = w.wait(lambda s: s.get("pid") not in (None, old) and s["window"]["visible"], "the new process's window",
                       30)
        self.relaunched = state["pid"]
        assert state["page"] == "general" and state["window"]["title"] == "General", state["window"]
        assert state["controls"]["languagePicker"]["text"] == "English", state["controls"]["languagePicker"]
        p.shot("settings-relaunched")
        # It is the instance now: a second launch hands over to it and ends.
        result = subprocess.run([os.environ["VASTEL_BIN"]], env=p.env, capture_output=True, timeout=30)
        assert result.returncode == 0, result
        os.kill(self.relaunched, signal.SIGTERM)
        wait_until(lambda: not os.path.exists("/proc/%d" % self.relaunched)
                 or open("/proc/%d/stat" % self.relaunched).read().split()[2] == "Z", 20, "the new process to end")
        self.relaunched = None


if __name__ == "__main__":
    sys.exit(main())
