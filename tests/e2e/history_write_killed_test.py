"""The real program killed (SIGKILL) while it writes a history of some 24 MB, under Xvfb:
the temporary file the write had begun (".vastel-XXXXXX.tmp" beside history.json) is
left behind, as a killed write leaves it; the next launch removes it from the data
folder, its sub-folders and the config folder before it writes anything, keeps the
files that are not its own (the user's, a link, names that only look like ours), and
reads the history the killed run had last written whole."""

import hashlib
import json
import os
import re
import signal
import sys
import tempfile
import time
import uuid

from e2e_support import on_private_display, wait_until
from history_window_support import Program

NEEDED = ["Xvfb", "openbox", "xclip"]
REFERENCE_EPOCH = 978307200  # 2001-01-01
OURS = re.compile(r"^\.vastel-[A-Za-z0-9]{6}\.tmp$")
CLIPS = 80
# Kills that missed the write (it ended first) are tried again, up to this many launches.
LAUNCHES = 8


def history():
    """`CLIPS` text clips of 300 KB each, newest first."""
    now = time.time() - REFERENCE_EPOCH
    clips = []
    for n in range(CLIPS):
        text = ("第 %d 条 clip number %d " % (n, n)) * 12000
        text = text[:300_000]
        clips.append({"id": str(uuid.uuid4()).upper(), "createdAt": now - 60 * (n + 1), "kind": "text", "text": text,
                      "source": "Editor", "pinned": False, "fingerprint": hashlib.sha256(text.encode()).hexdigest()})
    return clips


def leftovers(folder):
    """Plain files in `folder` named as our writes name their temporary files."""
    return sorted(name for name in os.listdir(folder)
                  if OURS.match(name) and os.path.isfile(os.path.join(folder, name))
                  and not os.path.islink(os.path.join(folder, name)))


def main():
    status = on_private_display(__file__, NEEDED, [])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-killed-write-") as root:
        p = Program(root, {"hasOpened": True, "historyLimit": 200})
        data = os.path.dirname(p.history_path)
        os.makedirs(data, mode=0o700, exist_ok=True)
        with open(p.history_path, "w") as f:
            json.dump(history(), f)
        size = os.path.getsize(p.history_path)
        assert size > 20_000_000, size

        caught = None
        for launch in range(LAUNCHES):
            p.start()
            copied = "copied before the kill %d" % launch
            p.copy(copied.encode())
            # The write starts 0.4 s after the capture; kill the moment its file is there.
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not leftovers(data):
                time.sleep(0.0005)
            p.process.send_signal(signal.SIGKILL)
            p.process.wait(10)
            p.log.close()
            caught = leftovers(data)
            if caught:
                break
        assert caught, "no history write was caught under way in %d launches" % LAUNCHES
        left = os.path.join(data, caught[0])
        print("ok: a killed write left %s (%d bytes)" % (caught[0], os.path.getsize(left)))
        last_whole = [c["id"] for c in json.load(open(p.history_path))]

        # Leftovers elsewhere in our folders, and files that are not ours, which stay.
        templates = os.path.join(data, "ExportTemplates")
        config = os.path.dirname(p.preferences_path)
        os.makedirs(templates, mode=0o700, exist_ok=True)
        planted = [os.path.join(templates, ".vastel-Tmpl01.tmp"), os.path.join(config, ".vastel-Pref01.tmp")]
        users = os.path.join(root, "home", "notes.txt")
        kept = [os.path.join(data, name) for name in (".vastel-notes.tmp", "draft.tmp", ".vastel-Ab3xYz.tmp.bak")]
        for path in planted + kept + [users]:
            with open(path, "w") as f:
                f.write("something")
        link = os.path.join(data, ".vastel-Link01.tmp")
        os.symlink(users, link)

        p.start()
        try:
            for path in [left] + planted:
                assert not os.path.exists(path), "a leftover stayed: %s" % path
            for path in kept + [users]:
                assert os.path.exists(path), "a file that is not ours was removed: %s" % path
            assert os.path.islink(link), "a link named like ours was removed"
            assert open(users).read() == "something"
            # The history the killed run had last written whole is read back.
            assert [c["id"] for c in p.history()][:len(last_whole)] == last_whole
            saved = "copied after the restart"
            p.copy(saved.encode())
            wait_until(lambda: p.clip_by_text(saved), 20, "the next copy in history.json")
            assert leftovers(data) == [], leftovers(data)
        except BaseException:
            print(p.read_log()[-4000:])
            raise
        finally:
            p.stop()
    print("ok: the next launch removed the leftovers and kept everything else")
    return 0


if __name__ == "__main__":
    sys.exit(main())
