"""The history window of the running program under Xvfb with openbox: `vastel
--show-history` opens it; clips copied by xclip appear in its list; the search field
narrows the list; the four selection rules hold; the group sheet creates, edits and
deletes groups; move-to-group, pin, favourite and delete act on the store and on
history.json; editing a text clip and saving it makes the edited clip."""

import os
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop"]

MARKDOWN = "# 季度报告\n\n本季度**收入**增长 12%。\n\n| 地区 | 收入 |\n|---|---|\n| 华东 | 120 |\n"
CLIPS = [
    MARKDOWN,
    "Meeting notes: ship the history window on Friday.",
    "https://example.com/article?id=42&utm_source=newsletter",
    "会议纪要：周五发布历史窗口。",
    "Shopping list: apples, pears",
]
TYPES = ["text", "link", "image", "video", "pdf", "files", "audio"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-history-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def title_of(text):
    """The list's title of a text clip: its first line with the heading marks taken off."""
    line = next(line.strip() for line in text.splitlines() if line.strip())
    return line.strip("# ")[:70]


def sheet_has_keyboard(state, title):
    """The group sheet of this title is on screen with the keyboard in its name field. The
    program counts the sheet as shown as soon as it asks for it; until a busy window manager
    has mapped it and given it the focus, clicks at its controls land on the history window
    beneath it (blocked by the sheet) and are lost."""
    return state["sheet"].get("title") == title and state["sheet"]["name"]["focus"]


class Scenario:
    def __init__(self, root):
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        try:
            self.program.start("--show-history")
            self.opens()
            self.lists_copies()
            self.search()
            self.selection_rules()
            self.groups()
            self.marks()
            self.edit_and_save()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            self.program.stop()

    def opens(self):
        w, p = self.window, self.program
        state = w.wait(lambda s: s["window"]["visible"] and s["window"]["w"] >= 820, "the window on screen", 20)
        assert state["window"]["title"] == "Vastel · 剪贴板", state["window"]
        # The sidebar: favourites, recent, the groups section, the seven capture types.
        tags = [row["tag"] for row in state["sidebar"] if row["tag"]]
        assert tags == ["favorites", "recent"] + TYPES, tags
        assert [row["title"] for row in state["sidebar"] if row["kind"] == 1] == ["分组", "类别"]
        assert any(row["title"] == "新建分组" for row in state["sidebar"])
        assert state["status"] == "剪贴板监控中" and state["count"] == "0 条", state
        assert state["detail"]["shown"] is False  # nothing yet: the welcome text
        # This desktop (openbox) has no tray: the welcome text names only the hot key.
        assert state["detail"]["welcome"].startswith("复制的内容会挂在晾衣架上：按 Ctrl+Alt+Space 即可查看。"), \
            state["detail"]["welcome"]
        assert "托盘" not in state["detail"]["welcome"], state["detail"]["welcome"]
        p.shot("history-welcome")

    def lists_copies(self):
        w, p = self.window, self.program
        for text in CLIPS:
            p.copy(text.encode())
            wait_until(lambda: p.history() and p.history()[0].get("text") == text, 5, "the copy in history.json")
        expected = [title_of(text) for text in reversed(CLIPS)]
        state = w.wait(lambda s: w.listed(s) == expected, "the copies listed newest first: %r" % expected)
        assert state["count"] == "5 条", state["count"]
        counts = {row["tag"]: row["count"] for row in state["sidebar"] if row["tag"]}
        assert counts == {"favorites": 0, "recent": 5, "text": 4, "link": 1, "image": 0, "video": 0, "pdf": 0,
                          "files": 0, "audio": 0}, counts
        p.shot("history-list")

    def search(self):
        w, p = self.window, self.program
        w.type_into(lambda s: s["search"], "meeting", "the search field")
        state = w.wait(lambda s: s["search"]["text"] == "meeting"
                       and w.listed(s) == ["Meeting notes: ship the history window on Friday."],
                       "the search narrowing the list")
        # The status bar counts what the search found; the sidebar keeps the whole history.
        assert state["count"] == "找到 1 条", state["count"]
        assert w.sidebar_row("recent", state)["count"] == 5
        # A search that finds nothing says so, and shows no clip beside the empty list.
        w.type_into(lambda s: s["search"], "zzz", "the search field", replace=False)
        state = w.wait(lambda s: s["search"]["text"] == "meetingzzz" and not s["list"], "the search finding nothing")
        assert state["count"] == "找到 0 条", state["count"]
        assert state["emptyText"] == "没有找到“meetingzzz”", state.get("emptyText")
        assert not state["detailShown"], state
        p.shot("history-search-nothing")
        w.type_into(lambda s: s["search"], "", "the search field")
        state = w.wait(lambda s: len(s["list"]) == 5, "the whole list again")
        assert state["count"] == "5 条"

    def selection_rules(self):
        w, p = self.window, self.program
        first = lambda s: s["list"][0]["id"] if s["list"] else None  # noqa: E731

        def second_launch(_state):
            result = subprocess.run([os.environ["VASTEL_BIN"], "--show-history"], env=p.env, capture_output=True,
                                    timeout=30)
            assert result.returncode == 0, result

        def click_row(title):
            return lambda s: w.select_row(title)

        def search(text):
            return lambda s: w.type_into(lambda s: s["search"], text, "the search field")

        def sidebar(tag):
            return lambda s: w.click_until(lambda s: w.sidebar_row(tag, s), lambda s: w.sidebar_row(tag, s)["selected"],
                                           "the sidebar row " + tag)

        def star(title):
            return lambda s: w.star(title)

        notes = "Meeting notes: ship the history window on Friday."
        shopping = "Shopping list: apples, pears"
        minutes = "会议纪要：周五发布历史窗口。"

        # (what the user does, which clip is selected afterwards: a title, "first" or None)
        steps = [
            ("a second launch with --show-history selects the first listed clip", second_launch, "first"),
            ("clicking a row selects it", click_row(notes), notes),
            ("a search that hides it keeps it selected", search("apples"), notes),
            ("clearing the search", search(""), notes),
            ("the favourites filter with none lists nothing", sidebar("favorites"), None),
            ("the recent filter selects its first clip", sidebar("recent"), "first"),
            ("two stars, then the favourites filter", lambda s: (star(shopping)(s), star(minutes)(w.fresh()),
                                                                 sidebar("favorites")(w.fresh())), shopping),
            ("the selected one loses its star", star(shopping), minutes),
            ("the links filter selects its only clip", sidebar("link"), title_of(CLIPS[2])),
            ("back to recent", sidebar("recent"), "first"),
        ]
        for what, act, expected in steps:
            act(w.fresh())
            if expected == "first":
                state = w.wait(lambda s: s["list"] and w.selected(s) == first(s), what)
            elif expected is None:
                state = w.wait(lambda s: w.selected(s) is None and not s["detail"]["shown"], what)
            else:
                state = w.wait(lambda s: w.selected(s) == p.clip_by_text(
                    next(t for t in CLIPS if title_of(t) == expected))["id"], what)
            # The list marks the selection when it lists it.
            listed = [row["id"] for row in state["list"]]
            if w.selected(state) in listed:
                assert state["listSelection"] == w.selected(state), (what, state["listSelection"])
        wait_until(lambda: {c["text"] for c in p.history() if c.get("favorite")} == {minutes}, 5,
                   "the stars in the history file")
        p.shot("history-detail")

    def groups(self):
        w, p = self.window, self.program
        # Create.
        state = w.fresh()
        state = w.click_until(lambda s: next(row for row in s["sidebar"] if row["title"] == "新建分组"),
                              lambda s: sheet_has_keyboard(s, "新建分组"), "the new-group sheet")
        assert not state["sheet"]["done"]["enabled"]  # no name yet
        # A form of one size asks for a close button alone: no minimise or maximise
        # function or button in its Motif hints, and a size the window manager cannot
        # change (openbox draws its buttons whatever a window asks; its maximise then
        # does nothing).
        window = state["sheet"]["window"]
        actions = wait_until(lambda: w.allowed_actions(window), 5, "the sheet's window actions")
        p.shot("history-sheet")
        assert "_NET_WM_ACTION_CLOSE" in actions, actions
        assert not {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"} & actions, \
            actions
        flags, functions, decorations = w.motif_hints(window)
        assert flags & 3 == 3 and functions & 0x20, (flags, functions)  # close
        assert not functions & (0x1 | 0x8 | 0x10) and not decorations & (0x1 | 0x20 | 0x40), (functions, decorations)
        w.type_into(lambda s: s["sheet"]["name"], "Work", "the group's name")
        w.key_until("Return", lambda s: not s["sheet"], "the sheet closed")
        wait_until(lambda: [g["name"] for g in p.groups()] == ["Work"], 5, "the group in preferences.json")
        group = p.groups()[0]
        assert group["symbol"] == "folder" and group["color"] == "blue", group
        tag = "group:" + group["id"]
        state = w.wait(lambda s: not s["sheet"] and any(r["tag"] == tag for r in s["sidebar"]), "the group's row")

        # Edit from the row's menu: a new name and colour, the same id.
        w.click_until(lambda s: w.sidebar_row(tag, s), lambda s: w.menu_entry("编辑…", s), "the group's menu", button=3)
        w.choose("编辑…")
        state = w.wait(lambda s: sheet_has_keyboard(s, "编辑分组"), "the edit sheet")
        assert state["sheet"]["name"]["text"] == "Work"
        w.type_into(lambda s: s["sheet"]["name"], "Projects", "the group's name")
        w.click_until(lambda s: s["sheet"]["colors"]["green"], lambda s: s["sheet"]["colors"]["green"]["checked"], "green chosen")
        w.click_until(lambda s: s["sheet"]["symbols"]["star"], lambda s: s["sheet"]["symbols"]["star"]["checked"], "the star chosen")
        w.click_until(lambda s: s["sheet"]["done"], lambda s: not s["sheet"], "the edit sheet closed")
        wait_until(lambda: p.groups() and p.groups()[0]["name"] == "Projects", 5, "the renamed group")
        edited = p.groups()[0]
        assert (edited["id"], edited["color"], edited["symbol"]) == (group["id"], "green", "star"), edited
        p.shot("history-group")

        # Delete from the row's menu: it asks first, and "取消" keeps the group.
        for answer in ("取消", "删除分组"):
            w.wait(lambda s: not s["sheet"] and not s["alert"] and w.sidebar_row(tag, s)["title"] == "Projects",
                   "the edited row")
            w.click_until(lambda s: w.sidebar_row(tag, s), lambda s: w.menu_entry("删除分组", s), "the group's menu",
                          button=3)
            w.choose("删除分组")
            state = w.question("deleteGroupAlert")
            assert state["alert"]["text"] == "删除分组“Projects”？", state["alert"]
            w.answer("deleteGroupAlert", answer)
            if answer == "取消":
                assert [g["id"] for g in p.groups()] == [group["id"]], p.groups()
        wait_until(lambda: p.groups() == [], 5, "the group gone from preferences.json")
        w.wait(lambda s: all(r["tag"] != tag for r in s["sidebar"]), "the group's row gone")

    def marks(self):
        w, p = self.window, self.program
        # A group to move into.
        state = w.fresh()
        w.click_until(lambda s: next(row for row in s["sidebar"] if row["title"] == "新建分组"),
                      lambda s: sheet_has_keyboard(s, "新建分组"), "the new-group sheet")
        w.type_into(lambda s: s["sheet"]["name"], "Docs", "the group's name")
        w.key_until("Return", lambda s: not s["sheet"], "the sheet closed")
        wait_until(lambda: p.groups(), 5, "the group Docs")
        docs = p.groups()[0]

        target = "Meeting notes: ship the history window on Friday."
        clip_id = p.clip_by_text(target)["id"]
        # Move to group through the clip's menu and its submenu.
        state = w.wait(lambda s: not s["sheet"], "the sheet closed")
        entry = w.click_until(lambda s: w.row(target, s)["rect"], lambda s: w.menu_entry("移到分组", s), "the clip menu",
                              button=3, dx=60)
        w.move(w.menu_entry("移到分组", entry))
        w.choose("Docs", "the move-to-group submenu")
        wait_until(lambda: p.clip_by_text(target).get("groupID") == docs["id"], 5, "the clip in the group on disk")
        w.wait(lambda s: w.sidebar_row("group:" + docs["id"], s)["count"] == 1, "the group's count")

        # Pin through the menu.
        w.row_menu(target, "固定内容")
        wait_until(lambda: p.clip_by_text(target).get("pinned") is True, 5, "the pin on disk")
        w.wait(lambda s: w.listed(s)[0] == target, "the pinned clip first")

        # Favourite through the row's star, then the menu takes it back.
        w.star(target)
        wait_until(lambda: p.clip_by_text(target).get("favorite") is True, 5, "the favourite on disk")
        w.row_menu(target, "取消收藏")
        wait_until(lambda: p.clip_by_text(target).get("favorite") is False, 5, "the favourite taken back")

        # Delete through the menu.
        w.row_menu(target, "删除记录")
        wait_until(lambda: all(c["id"] != clip_id for c in p.history()), 5, "the clip gone from history.json")
        w.wait(lambda s: target not in w.listed(s), "the clip gone from the list")

    def edit_and_save(self):
        w, p = self.window, self.program
        title = title_of(MARKDOWN)
        original = p.clip_by_text(MARKDOWN)
        w.select_row(title)
        state = w.wait(lambda s: w.selected(s) == original["id"] and s["detail"]["applied"] > 0, "the Markdown clip")
        assert state["detail"]["page"] == "text" and state["detail"]["mode"] == "preview"
        assert not state["detail"]["controls"]["saveEditedButton"]["visible"]
        state = w.click_until(lambda s: w.control("sourceModeButton", s), lambda s: s["detail"]["mode"] == "source",
                              "the source mode")
        w.type_into(lambda s: w.control("sourceEditor", s), "done", "the source editor", replace=False)
        state = w.wait(lambda s: s["detail"]["edited"] and w.control("saveEditedButton", s)["visible"],
                       "the save button for the edited text")
        p.shot("history-edit")
        w.click_until(lambda s: w.control("saveEditedButton", s), lambda s: p.history()[0].get("text") == MARKDOWN + "done",
                      "the edited clip on disk")
        saved = p.history()[0]
        assert saved["source"] == "Vastel编辑" and saved["id"] != original["id"], saved
        assert not saved["pinned"] and "favorite" not in saved and "groupID" not in saved, saved
        assert "originalHTML" not in saved and "originalRTF" not in saved, saved
        assert p.clip_by_text(MARKDOWN)["id"] == original["id"]  # the original stays
        w.wait(lambda s: w.selected(s) == saved["id"] and s["detail"]["mode"] == "preview",
               "the saved clip selected in a fresh pane")


if __name__ == "__main__":
    sys.exit(main())
