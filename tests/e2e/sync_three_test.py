"""History sync between three running programs (three computers, each with its own files
and its own X display) on one shared folder: the same text copied on two of them is one
clip on all three, and deleted on one it is gone on all three and never comes back (the
third computer's copy and the other copier's copy included); a star taken back within one
pass interval leaves all three agreeing, and once they agree the shared file's
modification time and content stay put pass after pass. Passes run every 0.4 s here
(VASTEL_TEST_SYNC_INTERVAL_MS). Clocks hours apart are sync_clocks_test's."""

import os
import sys
import tempfile

from e2e_support import on_private_display, private_display, stays_false, wait_until
from sync_support import NEEDED, Computer, SharedFolderScenario

# Well over a dozen passes of each program.
RESTING_SECONDS = 6


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-sync3-") as root:
        with private_display() as second, private_display() as third:
            ThreeComputers(root, second.name, third.name).run()
    print("ok")
    return 0


class ThreeComputers(SharedFolderScenario):
    def __init__(self, root, second_display, third_display):
        super().__init__(root, second_display)
        self.c = Computer(root, "c", self.shared, display=third_display)
        self.computers = (self.a, self.b, self.c)

    def run(self):
        try:
            for computer in self.computers:
                computer.start()
            self.deleted_copy_of_two_never_comes_back()
            self.star_taken_back_within_a_pass_rests()
        except BaseException:
            for computer in self.computers:
                print("---- %s's log\n%s" % (computer.name, computer.program.read_log()[-4000:]))
            raise
        finally:
            for computer in self.computers:
                if computer.program.process and computer.program.process.poll() is None:
                    computer.program.stop()

    def on_all(self, condition, what, timeout=20):
        for computer in self.computers:
            wait_until(lambda: condition(computer), timeout, "%s on %s" % (what, computer.name))

    def shared_version(self):
        st = os.stat(self.shared_file)
        with open(self.shared_file, "rb") as f:
            return st.st_ino, st.st_mtime_ns, f.read()

    def agree(self):
        """The three histories hold the same clips with the same marks, in one order."""
        def state(computer):
            return [(c["id"], c.get("pinned"), c.get("favorite")) for c in computer.program.history()]
        first = state(self.a)
        return first and all(state(computer) == first for computer in self.computers[1:])

    def deleted_copy_of_two_never_comes_back(self):
        a, b, c = self.computers
        wait_until(self.payload, 15, "the shared file written")
        text = "三台电脑：两台都复制了 copied on two of three"
        # Copied on A and on B on their own, before a pass brought either copy across.
        a.program.copy(text.encode("utf-8"))
        b.program.copy(text.encode("utf-8"))
        self.on_all(lambda computer: computer.clip(text), "the copied text")
        self.on_all(lambda computer: computer.clip(text)["id"] == a.clip(text)["id"] == b.clip(text)["id"],
                    "one id for the text")
        wait_until(lambda: self.shared_texts().count(text) == 1, 15, "one clip in the shared file")
        # Deleted on A, in its history window as a user does.
        wa = a.window
        wa.row_menu(text, "删除记录")
        wait_until(lambda: not a.clip(text), 5, "the clip gone from A's history.json")
        self.on_all(lambda computer: not computer.clip(text), "the deletion")
        wait_until(lambda: text not in self.shared_texts(), 15, "the clip gone from the shared file")
        for computer in (b, c):
            computer.window.wait(lambda s: text not in computer.window.listed(s), "the clip gone from %s's window"
                                 % computer.name)
        # Neither copy comes back, on any computer, over a dozen passes of each.
        assert stays_false(lambda: any(computer.clip(text) for computer in self.computers)
                           or text in self.shared_texts(), RESTING_SECONDS), \
            [computer.name for computer in self.computers if computer.clip(text)]
        c.shot("sync3-c-after-deletion")

    def star_taken_back_within_a_pass_rests(self):
        a, b, c = self.computers
        text = "星标又取消 starred and unstarred"
        c.copy(text)
        self.on_all(lambda computer: computer.clip(text), "C's copy")
        # Starred and un-starred on C well within one pass interval.
        wc = c.window
        wc.star(text)
        wc.star(text)
        wait_until(lambda: c.clip(text).get("favoriteChangedAt"), 5, "the star's time in C's history.json")
        wait_until(lambda: c.clip(text).get("favorite") is False, 5, "the un-star in C's history.json")
        self.on_all(lambda computer: computer.marks(text) == text, "the clip without a star")
        wait_until(self.agree, 20, "the three histories agreeing")
        # Once they agree, their passes write nothing: neither the shared file (its version
        # nor its bytes) nor any history.json.
        before = self.shared_version()
        histories = [os.stat(computer.program.history_path).st_mtime_ns for computer in self.computers]
        assert stays_false(lambda: self.shared_version() != before, RESTING_SECONDS), \
            "the shared file was rewritten by computers that agree"
        assert [os.stat(computer.program.history_path).st_mtime_ns for computer in self.computers] == histories
        assert self.agree()
        assert all(computer.marks(text) == text for computer in self.computers)


if __name__ == "__main__":
    sys.exit(main())
