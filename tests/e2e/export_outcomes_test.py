"""What the export flow of the real program does besides writing files: cancelled
dialogs write nothing and say nothing, a write that fails posts "导出失败：…" and
leaves no file, every format onto a full or a read-only disk says so in our words and
leaves the file it was to replace as it was, two saves of one clip to an Obsidian vault give two notes of one
series with YAML front matter that a YAML reader reads back, and the HTML and SVG
preview windows open titled "预览 HTML" and "预览 SVG" at 900 x 680 and show their
documents on the screen without being resized."""

import json
import os
import re
import subprocess
import sys

from export_flow_support import ExportRun, MARKDOWN, fail, main


class Scenario(ExportRun):
    def outcomes(self):
        owner = self.copy(MARKDOWN)
        try:
            self.cancel_and_failure()
            self.obsidian()
            self.previews()
        finally:
            owner.kill()

    # --- cancelled dialogs and failed writes
    def cancel_and_failure(self):
        empty = self.folder("cancelled")
        lines = self.drive("cancel", empty)
        if len(lines) != 7 or any(line["written"] or line["notice"] for line in lines):
            fail("a cancelled export did something: %s" % lines)
        if os.listdir(empty):
            fail("a cancelled export wrote %s" % os.listdir(empty))

        blocked = self.folder("blocked")
        with open(os.path.join(blocked, "file"), "w") as f:
            f.write("keep")
        target = os.path.join(blocked, "file", "page.html")
        [line] = self.drive("fail", target)
        if line["written"] or not line["notice"].startswith("导出失败：") or len(line["notice"]) <= 5:
            fail("a failed write was not reported: %s" % line)
        if os.listdir(blocked) != ["file"]:
            fail("a failed write left %s" % os.listdir(blocked))
        self.full_disk()
        print("ok: cancel writes nothing, a failed write is reported and leaves nothing")

    def full_disk(self):
        """An export onto a full disk or a read-only one says so in our words, for every
        format, and the file it was to replace keeps its content: a tmpfs of 64 KiB holding
        that file, filled, or mounted read-only, in a mount namespace of the driver's own
        (root's, or a user namespace's)."""
        disk = self.folder("full")
        isolate = ["unshare", "-m", "--propagation", "private"] if os.geteuid() == 0 \
            else ["unshare", "-Urm", "--propagation", "private"]
        # The old file is written before the disk is filled or made read-only.
        prepare = {"full": 'dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null',
                   "read-only": 'mount -o remount,ro "$1" || exit 77'}
        notices = {"full": "导出失败：磁盘空间不足", "read-only": "导出失败：磁盘是只读的"}
        for how, step in prepare.items():
            for kind in ("word", "pdf", "excel", "html", "svg", "xmind", "markdown"):
                extension = {"word": "docx", "excel": "xlsx", "markdown": "md"}.get(kind, kind)
                # The driver's status, then what the old file holds and what the folder holds.
                script = 'mount -t tmpfs -o size=64k vastel "$1" || exit 77; ' \
                         'printf "the last good file" > "$1/old.$3"; ' + step + '; ' \
                         '"$2" fail "$1/old.$3" "$4"; echo "status $?"; cat "$1/old.$3"; echo; ls -a "$1"'
                result = subprocess.run(isolate + ["sh", "-c", script, "sh", disk, self.driver, extension, kind],
                                        env=self.env, capture_output=True, text=True, timeout=300)
                if result.returncode == 77 or "unshare" in result.stderr and result.returncode != 0 \
                        and not result.stdout:
                    self.skipped.append("no private mount for a full disk here: %s" % result.stderr.strip())
                    print("skipped: " + self.skipped[-1])
                    return
                output = result.stdout.splitlines()
                lines = [json.loads(line) for line in output if line.startswith("{")]
                if len(lines) != 1 or lines[0]["written"] or lines[0]["notice"] != notices[how] \
                        or lines[0]["format"] != kind:
                    fail("an export onto a %s disk: %s %s" % (how, lines, result.stderr[-2000:]))
                ended = next((i for i, line in enumerate(output) if line.startswith("status ")), len(output))
                after = output[ended + 1:]
                left = sorted(after[1:])
                expected = sorted([".", "..", "old." + extension] + (["filler"] if how == "full" else []))
                if not after or after[0] != "the last good file" or left != expected:
                    fail("an export onto a %s disk did not keep the old %s file as it was: %s" % (how, kind, after))
                print("ok: a %s disk is reported for %s as %s, the old file kept" % (how, kind, lines[0]["notice"]))

    # --- Obsidian
    def obsidian(self):
        vault = self.folder("vault")
        lines = self.drive("obsidian", vault)
        notes = sorted(os.listdir(os.path.join(vault, "Vastel")))
        if len(notes) != 3:
            fail("expected three notes, found %s" % notes)
        # The same clip twice: one name and the next of its series.
        first, second = [line["notice"][len("已保存到 Obsidian："):] for line in lines[:2]]
        pattern = re.compile(r"^\d{4}-\d\d-\d\d \d{6} 季度报告 Quarterly\.md$")
        if not pattern.match(first) or second != first[:-3] + " 2.md":
            fail("note names %s %s" % (first, second))
        if not all(line["notice"].startswith("已保存到 Obsidian：") for line in lines):
            fail("notices %s" % lines)
        import yaml
        for name in notes:
            with open(os.path.join(vault, "Vastel", name), encoding="utf-8") as f:
                content = f.read()
            match = re.match(r"^---\n(.*?)\n---\n\n(.*)$", content, re.S)
            if not match:
                fail("no front matter in %s:\n%s" % (name, content))
            front = yaml.safe_load(match.group(1))
            if sorted(front) != ["app", "created", "source"] or front["app"] != "Vastel" \
                    or not isinstance(front["source"], str):
                fail("front matter %r" % front)
            created = front["created"]
            created = created if isinstance(created, str) else created.strftime("%Y-%m-%d %H:%M:%S")
            if not re.match(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$", created) \
                    or created.replace(":", "")[:17] != name[:17]:
                fail("created %r does not match the name %s" % (created, name))
            if match.group(2) != MARKDOWN:
                fail("note text differs:\n" + match.group(2))
        print("ok: Obsidian notes %s" % notes)

    # --- the preview windows
    def previews(self):
        import xshot
        pictures = self.folder("previews")
        lines = self.drive("preview", pictures)
        titles = [(line["title"], line["width"], line["height"], line["written"]) for line in lines]
        if titles != [("预览 HTML", 900, 680, True), ("预览 SVG", 900, 680, True)]:
            fail("preview windows %s" % lines)
        for name in os.listdir(pictures):
            self.keep(os.path.join(pictures, name))
        # The pictures are what the X server showed once the page was there, without any
        # resize: the document's colours must be in the page's area. The table's header
        # (#eef3f3) and dark text are in both; the SVG lies on its page's grey (#f1f3f5).
        header, dark = xshot.near((0xEE, 0xF3, 0xF3)), (lambda pixel: sum(pixel) < 3 * 90)
        for line in lines:
            _, _, rows = xshot.read_png(os.path.join(pictures, line["format"]))
            area = line["page"]
            shares = {"header": xshot.share(rows, area, header), "text": xshot.share(rows, area, dark)}
            if line["format"] == "preview-svg.png":
                shares["page"] = xshot.share(rows, area, xshot.near((0xF1, 0xF3, 0xF5)))
            least = {"header": 0.01, "text": 0.001, "page": 0.5}
            if not line["drawn"] or any(value < least[key] for key, value in shares.items()):
                fail("%s shows no document (drawn %s, shares %s); pictures in %s"
                     % (line["title"], line["drawn"], shares, self.shots or pictures))
        print("ok: preview windows show their documents")


if __name__ == "__main__":
    sys.exit(main(__file__, Scenario.outcomes, Scenario))
