"""History sync between two running programs, each with its own files and its own X
display (two computers), through one shared folder: a text copied on one arrives in the
other's history.json; a pin, a favourite and a deletion made in one history window reach
the other, a pin and a star made on one clip on either side both reach both, and an
un-pin or un-star stays undone on both; the same text copied on both is one clip with one
id, and deleted on one it stays gone on both; a clip deleted just before a kill -9 (its
tombstone file long, its deletion not yet shared) stays deleted after the restart; two
computers that agree leave the shared
file as it is; a damaged shared file makes both windows show the
failure and neither replaces the file; a file swapped between a pass's read and its write
loses neither side's clips; a computer whose history limit is smaller than the shared
history keeps its newest clips, counts only those as received and rewrites nothing when
nothing changes for it, while the shared file keeps everything; a sync folder whose
"Vastel" folder went (an unmounted share) is reported and not filled again; kill -9 in
the middle of a write leaves a shared file the other reads; a 10 MB sync folder in the
preferences is refused and the settings window shows the sync page as without a folder.
Passes run every 0.4 s here (VASTEL_TEST_SYNC_INTERVAL_MS)."""

import json
import os
import re
import sys
import tempfile
import time
import uuid

from e2e_support import on_private_display, private_display, stays_false, wait_until
from sync_support import NEEDED, REFERENCE_EPOCH, Computer, SharedFolderScenario, text_clip


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-sync-") as root:
        # The second computer's desktop: another private display with openbox.
        with private_display() as second:
            Scenario(root, second.name).run()
    print("ok")
    return 0


class Scenario(SharedFolderScenario):
    def run(self):
        try:
            self.a.start()
            self.b.start()
            self.copies_travel()
            self.marks_travel()
            self.both_marks_and_their_removal_travel()
            self.deletions_travel()
            self.one_text_on_both_is_one_clip_and_stays_deleted()
            self.a_deletion_survives_a_kill()
            self.computers_that_agree_rest()
            self.damaged_file_is_reported_and_kept()
            self.file_swapped_during_a_pass()
            self.a_smaller_limit_keeps_to_itself()
            self.unmounted_folder_is_not_filled()
            self.kill_during_a_write()
            self.english_banner()
            self.overlong_folder_is_refused()
        except BaseException:
            for computer in (self.a, self.b):
                print("---- %s's log\n%s" % (computer.name, computer.program.read_log()[-4000:]))
            raise
        finally:
            for computer in (self.a, self.b):
                if computer.program.process and computer.program.process.poll() is None:
                    computer.program.stop()

    def copies_travel(self):
        wait_until(self.payload, 15, "the shared file written")
        assert os.stat(self.shared_file).st_mode & 0o777 == 0o600
        assert os.stat(os.path.dirname(self.shared_file)).st_mode & 0o777 == 0o700
        self.a.copy("在 A 上复制的文字")
        wait_until(lambda: self.b.clip("在 A 上复制的文字"), 15, "A's copy in B's history.json")
        self.b.copy("Copied on B")
        wait_until(lambda: self.a.clip("Copied on B"), 15, "B's copy in A's history.json")
        assert self.a.clip("在 A 上复制的文字")["id"] == self.b.clip("在 A 上复制的文字")["id"]
        self.b.window.wait(lambda s: "在 A 上复制的文字" in self.b.window.listed(s), "A's copy in B's window")

    def marks_travel(self):
        a, b = self.a, self.b
        # Pinned in A's window.
        target = "Copied on B"
        wa = a.window
        wa.row_menu(target, "固定内容")
        wait_until(lambda: a.clip(target).get("pinned") is True, 5, "the pin in A's history.json")
        wait_until(lambda: b.clip(target).get("pinned") is True, 15, "the pin in B's history.json")
        # A favourite from B's window.
        other = "在 A 上复制的文字"
        wb = b.window
        wb.star(other)
        wait_until(lambda: b.clip(other).get("favorite") is True, 5, "the favourite in B's history.json")
        wait_until(lambda: a.clip(other).get("favorite") is True, 15, "the favourite in A's history.json")
        a.shot("sync-a-after-marks")

    def both_marks_and_their_removal_travel(self):
        a, b = self.a, self.b
        wa, wb = a.window, b.window
        pinned_on_a = "Copied on B"          # pinned on A above
        starred_on_b = "在 A 上复制的文字"    # starred on B above
        # A star on B for the clip A pinned, a pin on A for the clip B starred: each clip
        # ends with both marks on both computers.
        wb.star(pinned_on_a)
        wa.row_menu(starred_on_b, "固定内容")
        for computer in (a, b):
            for text in (pinned_on_a, starred_on_b):
                wait_until(lambda: computer.marks(text) == text + "*+", 15,
                         "both marks of %s on %s" % (text, computer.name))
        a.shot("sync-a-both-marks")
        # Un-pinned on A, un-starred on B: taken away on both, and not brought back by
        # the passes that follow (each side's older copy held the mark).
        wa.row_menu(pinned_on_a, "取消固定")
        # B's list moves when the un-pin arrives (pinned clips come first): the star is
        # clicked once it has, or the click can land on the row that took its place.
        wait_until(lambda: b.marks(pinned_on_a) == pinned_on_a + "+", 15, "the un-pin on b")
        wb.star(starred_on_b)
        for computer in (a, b):
            wait_until(lambda: computer.marks(pinned_on_a) == pinned_on_a + "+", 15, "the un-pin on " + computer.name)
            wait_until(lambda: computer.marks(starred_on_b) == starred_on_b + "*", 15, "the un-star on " + computer.name)
        assert stays_false(lambda: a.marks(pinned_on_a) != pinned_on_a + "+" or b.marks(pinned_on_a) != pinned_on_a + "+"
                           or a.marks(starred_on_b) != starred_on_b + "*" or b.marks(starred_on_b) != starred_on_b + "*",
                           3), [c.marks(t) for c in (a, b) for t in (pinned_on_a, starred_on_b)]
        a.shot("sync-a-after-unpin")

    def deletions_travel(self):
        a, b = self.a, self.b
        doomed = "删掉我 delete me"
        a.copy(doomed)
        wait_until(lambda: b.clip(doomed), 15, "the clip to delete in B's history.json")
        clip_id = b.clip(doomed)["id"]
        wb = b.window
        wb.row_menu(doomed, "删除记录")
        wait_until(lambda: not b.clip(doomed), 5, "the clip gone from B's history.json")
        wait_until(lambda: not a.clip(doomed), 15, "the deletion reaching A's history.json")
        a.window.wait(lambda s: doomed not in a.window.listed(s), "the clip gone from A's window")
        payload = self.payload()
        assert any(d["id"] == clip_id for d in payload["deletions"]), payload["deletions"]
        assert doomed not in self.shared_texts()
        # And it stays gone over further passes on both sides.
        assert stays_false(lambda: a.clip(doomed) or b.clip(doomed), 2)

    def one_text_on_both_is_one_clip_and_stays_deleted(self):
        a, b = self.a, self.b
        text = "两台电脑都复制了 copied on both"
        # Copied on each computer on its own, before either pass brought the other's copy.
        a.program.copy(text.encode("utf-8"))
        b.program.copy(text.encode("utf-8"))
        wait_until(lambda: a.clip(text) and b.clip(text), 15, "the text in both histories")
        wait_until(lambda: a.clip(text)["id"] == b.clip(text)["id"], 15, "one clip with one id on both")
        wait_until(lambda: self.shared_texts().count(text) == 1, 15, "one clip in the shared file")
        wa = a.window
        wa.row_menu(text, "删除记录")
        wait_until(lambda: not a.clip(text) and not b.clip(text), 15, "the deletion on both")
        # Neither copy comes back over a dozen passes of each.
        assert stays_false(lambda: a.clip(text) or b.clip(text) or text in self.shared_texts(), 5)

    def a_deletion_survives_a_kill(self):
        a, b = self.a, self.b
        text = "删除后立即崩溃 deleted then killed"
        # A's tombstone file holds the marks of long use (20,000, each a day old), so that
        # each save of it takes a while.
        a.program.stop()
        path = os.path.join(os.path.dirname(a.program.history_path), "deletions.json")
        marks = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                marks = json.load(f)
        day_ago = time.time() - REFERENCE_EPOCH - 86400
        marks += [{"id": str(uuid.uuid4()).upper(), "at": day_ago} for _ in range(20000)]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(marks, f)
        a.start()
        b.copy(text)
        wait_until(lambda: a.clip(text) and text in self.shared_texts(), 15, "the clip on A and in the shared file")
        # A's next pass stops after its read, so the deletion never reaches the shared file
        # or B before the kill.
        deleted_id = a.clip(text)["id"]
        open(self.hold + ".armed", "w").close()
        wa = a.window
        wa.row_menu(text, "删除记录")
        wait_until(lambda: not a.clip(text), 5, "the clip gone from A's history.json")
        a.kill()
        for name in (self.hold + ".armed", self.hold + ".reading"):
            if os.path.exists(name):
                os.remove(name)
        assert text in self.shared_texts() and b.clip(text), "the deletion travelled before the kill"
        with open(path, encoding="utf-8") as f:
            assert deleted_id in {mark["id"] for mark in json.load(f)}, "the history landed before the tombstone"
        # The restarted A holds the deletion: the clip that B and the shared file still hold
        # does not come back, and the deletion reaches B.
        a.start()
        wait_until(lambda: not b.clip(text), 15, "the deletion reaching B after A's restart")
        assert not a.clip(text) and text not in self.shared_texts()
        assert stays_false(lambda: a.clip(text) or b.clip(text), 2)

    def computers_that_agree_rest(self):
        # Once both hold the same history, their passes write nothing: the shared file's
        # version stays put pass after pass.
        def version():
            st = os.stat(self.shared_file)
            return (st.st_ino, st.st_mtime_ns)
        # A pass under way when they came to agree may still write: wait for it to end.
        for computer in (self.a, self.b):
            computer.wait_passes()
        before = version()
        assert stays_false(lambda: version() != before, 5), "the shared file was rewritten by computers that agree"
        assert self.a.program.history() and [c["id"] for c in self.a.program.history()] == \
            [c["id"] for c in self.b.program.history()]

    def damaged_file_is_reported_and_kept(self):
        a, b = self.a, self.b
        damaged = b'{"version":1,"items":[{"id":"broken'
        self.replace_shared(damaged)
        for computer in (a, b):
            computer.window.wait(lambda s: "已损坏" in s.get("syncBanner", ""), computer.name + "'s failure banner", 15)
        banner = a.window.state()["syncBanner"]
        assert banner.startswith("同步失败：") and self.shared_file in banner, banner

        def replaced():
            with open(self.shared_file, "rb") as f:
                return f.read() != damaged
        # Over a dozen passes of each: nobody writes over it.
        assert stays_false(replaced, 5), "the damaged file was replaced"
        a.copy("损坏期间复制")
        assert stays_false(replaced, 2), "the damaged file was replaced after a copy"
        assert not b.clip("损坏期间复制")
        for computer in (a, b):
            assert computer.banner_pixels() > 200, computer.name + "'s banner shows no text"
        a.shot("sync-failure-a-zh")
        b.shot("sync-failure-b-zh")
        # The way out the message gives: remove the file, and both write their history again.
        os.remove(self.shared_file)
        for computer in (a, b):
            computer.window.wait(lambda s: not s.get("syncBanner"), computer.name + "'s banner gone", 15)
        wait_until(lambda: b.clip("损坏期间复制"), 15, "sync going on after the file was removed")

    def file_swapped_during_a_pass(self):
        a, b = self.a, self.b
        mine = "A 在交换前复制"
        a.copy(mine)
        wait_until(lambda: mine in self.shared_texts(), 15, "A's clip shared")
        # A's next pass stops after its read; meanwhile the sync tool brings a third
        # computer's version, which lacks A's newest clip and holds one of its own. An idle
        # pass reads nothing, so the hold is armed before the copy that makes A read.
        open(self.hold + ".armed", "w").close()
        a.copy("A 的最新文字")
        wait_until(lambda: os.path.exists(self.hold + ".reading"), 15, "A's pass held after its read")
        payload = self.payload()
        third = text_clip("第三台电脑的文字")
        payload["items"] = [clip for clip in payload["items"] if clip.get("text") != "A 的最新文字"] + [third]
        self.replace_shared(json.dumps(payload, ensure_ascii=False).encode("utf-8"))
        open(self.hold, "w").close()
        wait_until(lambda: "merging again" in a.program.read_log(), 15, "A merging again")
        wait_until(lambda: {"A 的最新文字", "第三台电脑的文字", mine} <= set(self.shared_texts()), 15,
                 "both sides' clips in the shared file")
        wait_until(lambda: a.clip("第三台电脑的文字"), 15, "the third computer's clip in A's history")
        wait_until(lambda: b.clip("A 的最新文字") and b.clip("第三台电脑的文字"), 15, "all of it in B's history")
        shared_ids = {clip["id"] for clip in self.payload()["items"]}
        assert {clip["id"] for clip in a.program.history()} <= shared_ids

    def a_smaller_limit_keeps_to_itself(self):
        a, b = self.a, self.b
        # A keeps 50 clips, B the default 100; a third computer brings 70 old ones.
        a.program.stop()
        a.set_preferences(historyLimit=50)
        third = [text_clip("第三台电脑的旧文字 %02d" % i, age=86400 + 60 * i) for i in range(70)]
        payload = self.payload()
        payload["items"] += third
        self.replace_shared(json.dumps(payload, ensure_ascii=False).encode("utf-8"))
        a.start("--show-settings=sync")
        old_texts = {clip["text"] for clip in third}

        def unprotected(computer):
            return [c for c in computer.program.history()
                    if not (c.get("pinned") or c.get("favorite") or c.get("groupID"))]
        wait_until(lambda: len(unprotected(a)) == 50, 15, "A's history at its limit")
        wait_until(lambda: len([t for t in b.texts() if t in old_texts]) == 70, 15, "all of the old clips on B")
        # What A received is what stayed: the newest of the old clips, up to its limit.
        received = len([t for t in a.texts() if t in old_texts])
        assert 0 < received < 70, received
        assert old_texts <= set(self.shared_texts()), "the shared file lost clips A does not keep"

        def added_per_pass():
            return [int(n) for n in re.findall(r"pass merged; added (\d+)", a.program.read_log())]
        wait_until(added_per_pass, 15, "A's first pass")
        a.wait_history_written()
        before = os.stat(a.program.history_path)
        passes = len(added_per_pass())

        # The third computer adds one more, older than anything A keeps: A reads the file
        # again, receives nothing and writes nothing.
        payload = self.payload()
        payload["items"].append(text_clip("第三台电脑最旧的文字", age=3 * 86400))
        self.replace_shared(json.dumps(payload, ensure_ascii=False).encode("utf-8"))
        wait_until(lambda: b.clip("第三台电脑最旧的文字"), 15, "the oldest clip on B")
        wait_until(lambda: len(added_per_pass()) > passes, 15, "A's pass over the new file")
        assert stays_false(lambda: a.clip("第三台电脑最旧的文字"), 2)
        counts = added_per_pass()
        assert counts[0] == received and not any(counts[1:]), (received, counts)
        after = os.stat(a.program.history_path)
        assert (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns), "A rewrote its history"
        a.settings.wait(lambda s: s["controls"]["syncStatus"]["text"] == "历史已与同步文件夹保持一致。", "A's status", 10)
        assert len(unprotected(a)) == 50
        assert "第三台电脑最旧的文字" in self.shared_texts() and old_texts <= set(self.shared_texts())
        a.program.shot("sync-a-limit-settings")

    def unmounted_folder_is_not_filled(self):
        a, b = self.a, self.b
        folder = os.path.dirname(self.shared_file)
        # The share goes: its mount point stays behind, empty (here the folder "Vastel"
        # is moved out of the scratch folder that stands for the mount point).
        away = os.path.join(self.root, "unmounted-Vastel")
        os.rename(folder, away)
        for computer in (a, b):
            computer.window.wait(lambda s: "找不到 " + folder in s.get("syncBanner", ""),
                                 computer.name + "'s banner about the missing folder", 15)
        a.copy("共享盘卸载时复制")
        assert stays_false(lambda: os.listdir(self.shared), 3), os.listdir(self.shared)
        a.shot("sync-unmounted-a")
        # Mounted again: sync goes on and the copy made meanwhile arrives.
        os.rename(away, folder)
        for computer in (a, b):
            computer.window.wait(lambda s: not s.get("syncBanner"), computer.name + "'s banner gone", 15)
        wait_until(lambda: b.clip("共享盘卸载时复制"), 15, "the copy made while unmounted on B")

    def kill_during_a_write(self):
        a, b = self.a, self.b
        folder = os.path.dirname(self.shared_file)
        # A shared history of about 30 MB (a third computer's long history) makes A's
        # write long enough to be caught in; B waits, so that every temporary file that
        # appears is A's.
        b.program.stop()
        a.program.stop()
        payload = self.payload()
        filler = "填充文字 filler " * 100
        payload["items"] += [text_clip("%d %s" % (i, filler), age=3600 + i) for i in range(15000)]
        # The third computer states that it keeps all of it, so that no pass leaves its clips
        # out of the shared file as kept by no computer.
        payload.setdefault("computers", []).append({
            "id": str(uuid.uuid4()).upper(), "limit": None, "retentionDays": 0, "groups": [], "fresh": [],
            "at": time.time() - REFERENCE_EPOCH})
        payload["computers"].sort(key=lambda statement: statement["id"])
        # A file that already holds all of A's history is not written again: it lacks one
        # of A's clips, so that A's first pass has something to write.
        payload["items"] = [clip for clip in payload["items"] if clip.get("text") != "A 在交换前复制"]
        lacking = json.dumps(payload, ensure_ascii=False).encode("utf-8")
        caught = None
        for attempt in range(8):
            self.replace_shared(lacking)
            before = set(os.listdir(folder))
            version = os.stat(self.shared_file).st_ino
            a.start()
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and a.program.process.poll() is None:
                temporaries = [n for n in os.listdir(folder) if n.endswith(".tmp") and n not in before]
                if temporaries and os.path.getsize(os.path.join(folder, temporaries[0])) > 0:
                    a.kill()
                    caught = temporaries[0]
                    break
                if os.stat(self.shared_file).st_ino != version:
                    break  # the write ended before we looked: start again
            if caught:
                break
            a.program.stop()
        assert caught, "never caught A in the middle of a write"
        # What A left: the shared file as it was, whole, and its half-written temporary file.
        payload = self.payload()
        assert payload is not None and payload["version"] == 1
        assert os.path.exists(os.path.join(folder, caught))
        # B reads it and merges a new copy.
        b.start()
        b.copy("B 在 A 崩溃后复制")
        wait_until(lambda: "B 在 A 崩溃后复制" in self.shared_texts(), 15, "B's pass after A was killed")
        assert not b.window.state().get("syncBanner"), b.window.state().get("syncBanner")
        # A starts again and goes on.
        a.start()
        wait_until(lambda: a.clip("B 在 A 崩溃后复制"), 30, "B's copy in A's history")
        assert len(self.shared_texts()) > 15000

    def english_banner(self):
        a, b = self.a, self.b
        for computer in (a, b):
            computer.program.stop()
        english = Computer(self.root, "a-en", self.shared, language="en")
        self.replace_shared(b"\x00\x00\x00 a sync tool's placeholder")
        english.start()
        english.window.wait(lambda s: "is damaged" in s.get("syncBanner", ""), "the English failure banner", 15)
        assert english.window.state()["syncBanner"].startswith("Sync failed: ")
        assert english.banner_pixels() > 200, "the English banner shows no text"
        english.shot("sync-failure-en")
        english.program.stop()

    def overlong_folder_is_refused(self):
        overlong = "/" + "x" * (10 * 1024 * 1024)
        computer = Computer(self.root, "overlong", overlong)
        computer.start("--show-settings=sync")
        state = computer.settings.wait(lambda s: s.get("page") == "sync" and s["window"]["visible"],
                                       "the sync page", 15)
        assert state["controls"]["syncFolderPath"]["text"] == "未选择", state["controls"]["syncFolderPath"]["text"][:80]
        computer.settings.wait(lambda s: s["controls"]["syncStatus"]["text"].startswith("尚未选择同步文件夹。"),
                               "the status of no folder", 15)
        assert computer.program.preferences()["syncFolder"] == overlong  # kept, as other unusable values
        computer.program.shot("sync-overlong-folder")
        computer.program.stop()


if __name__ == "__main__":
    sys.exit(main())
