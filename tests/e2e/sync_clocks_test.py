"""History sync between three running programs whose clocks disagree (three computers,
each with its own files and its own X display, on one shared folder): one runs 2 h behind
and one 3 h ahead (VASTEL_TEST_CLOCK_OFFSET_S), all at a limit of 10 clips. Each dates
its own copies by its own clock, every copy reaches the other two, and once they agree
no pass writes anything for a minute: neither the shared file nor any history.json or
tombstone file. Passes run every 0.4 s here (VASTEL_TEST_SYNC_INTERVAL_MS)."""

import os
import sys
import tempfile
import time

from e2e_support import on_private_display, private_display, stays_false, wait_until
from sync_support import NEEDED, REFERENCE_EPOCH, Computer, SharedFolderScenario

BEHIND = -2 * 3600
AHEAD = 3 * 3600
LIMIT = 10
# Idle computers rest: a minute of passes every 0.4 s on each of three.
RESTING_SECONDS = 60


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-clocks-") as root:
        with private_display() as second, private_display() as third:
            ComputersApart(root, second.name, third.name).run()
    print("ok")
    return 0


class ComputersApart(SharedFolderScenario):
    def __init__(self, root, second_display, third_display):
        super().__init__(root, second_display)
        self.b.program.env["VASTEL_TEST_CLOCK_OFFSET_S"] = str(BEHIND)
        self.c = Computer(root, "c", self.shared, display=third_display,
                          extra_env={"VASTEL_TEST_CLOCK_OFFSET_S": str(AHEAD)})
        self.computers = (self.a, self.b, self.c)
        self.offsets = {"a": 0, "b": BEHIND, "c": AHEAD}
        for computer in self.computers:
            computer.set_preferences(historyLimit=LIMIT)

    def run(self):
        try:
            for computer in self.computers:
                computer.start()
            self.each_dates_its_copies_by_its_clock_and_they_travel()
            self.fresh_copies_stay_at_the_limit()
            self.copy_after_a_deletion_elsewhere_stays()
            self.shared_file_holds_only_what_some_computer_keeps()
            self.computers_that_agree_rest()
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

    def agree(self):
        """The three histories hold the same clips with the same marks and dates."""
        def state(computer):
            return sorted((c["id"], c["createdAt"], c.get("pinned"), c.get("favorite"))
                          for c in computer.program.history())
        first = state(self.a)
        return first and all(state(computer) == first for computer in self.computers[1:])

    def files(self):
        """What a pass may write: the shared file, each history.json and tombstone file, with
        their versions (inode and modification time) and bytes."""
        paths = [self.shared_file] + [computer.program.history_path for computer in self.computers]
        paths += [os.path.join(os.path.dirname(computer.program.history_path), "deletions.json")
                  for computer in self.computers]
        found = {}
        for path in paths:
            try:
                st = os.stat(path)
                with open(path, "rb") as f:
                    found[path] = (st.st_ino, st.st_mtime_ns, f.read())
            except FileNotFoundError:
                found[path] = None
        return found

    def each_dates_its_copies_by_its_clock_and_they_travel(self):
        wait_until(self.payload, 15, "the shared file written")
        # One after the other, each copy reaching all three before the next: a copy is
        # dated by its computer's clock (never before what that history already holds).
        for computer in (self.b, self.a, self.c):
            text = "%s 的时钟 copied on %s" % (computer.name, computer.name)
            before = time.time()
            computer.copy(text)
            after = time.time()
            created = computer.clip(text)["createdAt"] + REFERENCE_EPOCH - self.offsets[computer.name]
            assert before - 2 <= created <= after + 2, (computer.name, created - before)
            self.on_all(lambda other: other.clip(text), "%s's copy" % computer.name)
            self.on_all(lambda other: text in other.window.listed(other.window.fresh()),
                        "%s's copy listed" % computer.name)
            wait_until(lambda: text in self.shared_texts(), 15, "%s's copy in the shared file" % computer.name)
        self.c.shot("clocks-c-three-copies")

    def fresh_copies_stay_at_the_limit(self):
        """C, 3 h ahead, fills every history to its limit with its own copies; a fresh copy on
        A and on B (2 h behind) is then the newest thing the user did there: it stays on its
        computer and reaches the other two."""
        a, b, c = self.computers
        for i in range(LIMIT):
            c.copy("C 领先三小时 %02d" % i)
        self.on_all(lambda computer: "C 领先三小时 %02d" % (LIMIT - 1) in computer.texts(), "C's copies")
        for computer in (a, b):
            text = "刚复制 fresh on %s" % computer.name
            computer.copy(text)
            # Not dropped by the limit a moment later, whatever C's dates say.
            assert stays_false(lambda: not computer.clip(text), 3), "%s's fresh copy dropped" % computer.name
            self.on_all(lambda other: other.clip(text), "%s's fresh copy" % computer.name)
            self.on_all(lambda other: len(other.program.history()) <= LIMIT, "histories within the limit")
        self.c.shot("clocks-c-fresh-copies-from-a-and-b")

    def copy_after_a_deletion_elsewhere_stays(self):
        """Deleted on one computer, copied afresh on another a moment later: the fresh copy
        stays and travels, under either clock, in both directions."""
        for deleter, copier in ((self.a, self.c), (self.c, self.b), (self.b, self.a)):
            text = "删了又复制 deleted on %s, copied on %s" % (deleter.name, copier.name)
            deleter.copy(text)
            self.on_all(lambda computer: computer.clip(text), "the text before the deletion")
            w = deleter.window
            w.row_menu(text, "删除记录")
            self.on_all(lambda computer: not computer.clip(text), "the deletion")
            copier.copy(text)
            assert stays_false(lambda: not copier.clip(text), 3), "the copy after the deletion was removed"
            self.on_all(lambda computer: computer.clip(text), "the copy after the deletion")
        self.a.shot("clocks-a-copies-after-deletions")

    def shared_file_holds_only_what_some_computer_keeps(self):
        wait_until(self.agree, 20, "the three histories agreeing")

        def kept_somewhere():
            kept = set()
            for computer in self.computers:
                kept |= {clip["id"] for clip in computer.program.history()}
            shared = {clip["id"] for clip in (self.payload() or {}).get("items", [])}
            return shared <= kept and shared
        wait_until(kept_somewhere, 20, "the shared file holding only clips some computer keeps")

    def computers_that_agree_rest(self):
        wait_until(self.agree, 20, "the three histories agreeing")
        # A pass under way when they came to agree may still write: each ends one more.
        for computer in self.computers:
            computer.wait_passes()
        before = self.files()
        passes = [computer.passes() for computer in self.computers]
        changed = stays_false(lambda: self.files() != before, RESTING_SECONDS)
        assert changed, [path for path, version in self.files().items() if version != before[path]]
        # They went on passing all that time; none wrote.
        assert all(computer.passes() > count + 20 for computer, count in zip(self.computers, passes)), passes
        assert self.agree()


if __name__ == "__main__":
    sys.exit(main())
