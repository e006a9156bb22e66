"""The history window's clip actions reach the program's own exporters, sticky notes and
word splitter: under Xvfb with openbox, "导出 .docx" in the clip detail asks for a place
in the file dialog (answered with xdotool) and writes a Word file that python-docx reads;
after a failed save into /proc the next dialog starts in the folder last saved to;
the list's menu entries "钉为便签" and "分词（大爆炸）…" open a note holding the clip's
text (kept in preferences.json) and the word-splitter window."""

import base64
import json
import os
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window, save_word_export, visible_windows

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]

MARKDOWN = "# 季度报告 Quarterly\n\n本季度**收入**增长 12%。\n\n- 华东 East\n- 华南 South\n"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "docx"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-actions-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        try:
            self.program.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
            self.clip = self.copy_and_select()
            self.export_docx()
            self.no_dialog_in_proc()
            self.sticky_note()
            self.word_splitter()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            self.program.stop()

    def copy_and_select(self):
        w, p = self.window, self.program
        p.copy(MARKDOWN.encode())
        wait_until(lambda: p.clip_by_text(MARKDOWN), 5, "the clip in history.json")
        row = w.row("季度报告 Quarterly", w.select_row("季度报告 Quarterly"))
        w.wait(lambda s: w.selected(s) == row["id"] and s["detail"]["applied"] > 0, "the clip in the detail")
        return row

    def export_docx(self):
        w, p = self.window, self.program
        target = os.path.join(self.root, "files", "quarterly.docx")
        self.save_through_dialog(target)
        wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 20, "the Word file")
        import docx

        paragraphs = [para.text for para in docx.Document(target).paragraphs if para.text.strip()]
        assert paragraphs[:2] == ["季度报告 Quarterly", "本季度收入增长 12%。"], paragraphs
        assert "华东 East" in paragraphs and "华南 South" in paragraphs, paragraphs

    def save_through_dialog(self, typed, shot=None):
        save_word_export(self.window, self.program, typed, shot)

    def no_dialog_in_proc(self):
        """A save into /proc fails; the next dialog starts where the last save worked, not
        in /proc (where Qt's dialog froze the program), so a bare name lands there."""
        self.save_through_dialog("/proc/quarterly.docx")
        self.save_through_dialog("second.docx", shot="save-dialog-after-proc")
        target = os.path.join(self.root, "files", "second.docx")
        wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 20,
                 "the Word file in the folder last saved to")

    def open_menu_and_choose(self, entry):
        self.window.row_menu("季度报告 Quarterly", entry)

    def sticky_note(self):
        p = self.program

        def notes():
            stored = p.preferences().get("stickyNotes")
            return json.loads(base64.b64decode(stored)) if stored else []

        self.open_menu_and_choose("钉为便签")
        wait_until(lambda: [n.get("text") for n in notes()] == [MARKDOWN], 10, "the note in preferences.json")
        wait_until(lambda: visible_windows(p.env, "^便签$"), 10, "the note on screen")

    def word_splitter(self):
        p = self.program
        self.open_menu_and_choose("分词（大爆炸）…")
        wait_until(lambda: visible_windows(p.env, "^大爆炸分词$"), 10, "the word splitter on screen")
        p.shot("history-actions")


if __name__ == "__main__":
    sys.exit(main())
