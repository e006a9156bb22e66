"""The real program, under Xvfb with openbox, on folders it cannot write, in a mount
namespace of its own (root's, or a user namespace's; skipped where none can be made).

A full configuration disk (a 256 KiB tmpfs, filled): typing into a sticky note goes on,
a toast, the history window and the note itself say in our words that it is not saved,
the user's quit asks first (Escape stays), and once room is made the text is written
without another keystroke; killed with SIGTERM while full, the program keeps the note's
text in a file of its own in the data folder and the log says where.

A data and configuration folder that cannot be made private (a read-only bind mount;
as root also another user's 0755 folders, the program without the right to override
permissions): every clip is listed, the preferences are read (the interface language
comes from them), the history window says in our words that nothing can be saved,
a new copy is listed, and both folders are left byte for byte as they were.

Chinese and English. Screenshots go to $VASTEL_E2E_SHOTS when it is set."""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

from e2e_support import SKIP, on_private_display
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "unshare", "mount"]
FULL = {
    "zh-Hans": {"settings": "设置未能保存：磁盘空间不足", "note": "便签未能保存：磁盘空间不足"},
    "en": {"settings": "The settings could not be saved: There is not enough space on the disk",
           "note": "This note could not be saved: There is not enough space on the disk"},
}
READ_ONLY = {
    ("zh-Hans", "mount"): {"history": "本地历史只能读取，无法保存：磁盘是只读的", "settings": "设置无法保存：磁盘是只读的"},
    ("en", "mount"): {"history": "The local history can be read but not saved: The disk is read-only",
                      "settings": "The settings cannot be saved: The disk is read-only"},
    ("zh-Hans", "foreign"): {"history": "本地历史只能读取，无法保存：没有权限访问该位置",
                             "settings": "设置无法保存：没有权限访问该位置"},
}
# A user other than root who owns the foreign folders.
STRANGER = 54321


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    status = in_private_mounts()
    if status is not None:
        return status
    for language, texts in FULL.items():
        with tempfile.TemporaryDirectory(prefix="vastel-full-") as root:
            full_config_disk(root, language, texts)
    for (language, how), texts in READ_ONLY.items():
        if how == "foreign" and not can_be_a_stranger():
            print("skipped: another user's folders (needs real root and capsh)")
            continue
        with tempfile.TemporaryDirectory(prefix="vastel-readonly-") as root:
            unwritable_folders(root, language, how, texts)
    print("ok")
    return 0


def in_private_mounts():
    """None when this already runs in a mount namespace of its own; else the exit code of
    its run in one (skipped where none can be made)."""
    if os.environ.get("VASTEL_E2E_MOUNTS") == "1":
        return None
    real_root = os.geteuid() == 0
    isolate = ["unshare", "-m", "--propagation", "private"] if real_root \
        else ["unshare", "-Urm", "--propagation", "private"]
    probe = subprocess.run(isolate + ["sh", "-c", "mount -t tmpfs -o size=4k probe /mnt 2>/dev/null || "
                                      "mount -t tmpfs -o size=4k probe \"$TMPDIR\""],
                           capture_output=True, text=True, env=dict(os.environ, TMPDIR=tempfile.gettempdir()))
    if probe.returncode != 0:
        print("skipped: no private mount namespace here: " + probe.stderr.strip())
        return SKIP
    env = dict(os.environ, VASTEL_E2E_MOUNTS="1", VASTEL_E2E_REAL_ROOT="1" if real_root else "0")
    return subprocess.call(isolate + [sys.executable, os.path.abspath(__file__)], env=env)


def can_be_a_stranger():
    return os.environ.get("VASTEL_E2E_REAL_ROOT") == "1" and shutil.which("capsh") is not None


def mount(*arguments):
    subprocess.run(["mount", *arguments], check=True, capture_output=True, timeout=30)


def unmount(folder):
    subprocess.run(["umount", "-l", folder], capture_output=True, timeout=30)


def fill(folder):
    """Fills the disk of `folder` to the last block."""
    subprocess.run(["dd", "if=/dev/zero", "of=" + os.path.join(folder, "filler"), "bs=4k"], capture_output=True,
                   timeout=60)


def notes_data(notes):
    return base64.b64encode(json.dumps(notes).encode()).decode()


def stored_notes(program):
    stored = program.preferences().get("stickyNotes")
    return json.loads(base64.b64decode(stored)) if stored else []


def note_state(window, note_id, state=None):
    for note in (state or window.state()).get("notes", []):
        if note["id"] == note_id:
            return note
    return None


def type_into_note(window, note, text):
    """Clicks into the note and types at the end of its text."""
    window.click(note)
    window.key("ctrl+End")
    window.type(text)


def full_config_disk(root, language, texts):
    config = os.path.join(root, "config", "Vastel")
    os.makedirs(config, mode=0o700)
    mount("-t", "tmpfs", "-o", "size=256k,mode=0700", "vastel", config)
    note_id = str(uuid.uuid4()).upper()
    notes = [{"id": note_id, "text": "note", "createdAt": 0, "source": "", "frame": "700,120,320,240"}]
    program = Program(root, {"hasOpened": True, "AppleLanguages": [language], "stickyNotes": notes_data(notes)})
    window = Window(program)
    data = os.path.join(root, "data", "Vastel")
    try:
        program.start("--show-history")
        state = window.wait(lambda s: s["window"]["visible"] and note_state(window, note_id, s), "the window and the note",
                            20)
        assert state["preferencesBanner"] == "", state["preferencesBanner"]
        fill(config)

        # Typing goes on; the toast, the window and the note say it is not saved.
        type_into_note(window, note_state(window, note_id, state), " typed")
        window.wait(lambda s: s["toast"].get("message") == texts["settings"] and s["toast"]["error"], "the toast", 15)
        state = window.wait(lambda s: note_state(window, note_id, s)["warning"] == texts["note"], "the note's warning")
        state = window.wait(lambda s: s["preferencesBanner"] == texts["settings"], "the window's banner")
        program.shot(f"preferences-disk-full-{language}")

        # The user's quit asks first; Escape stays.
        window.click_until(lambda s: s["search"], lambda s: s["window"]["active"], "the history window in front")
        window.key_until("ctrl+q", lambda s: "quitQuestion" in s, "the question before quitting")
        program.shot(f"preferences-disk-full-quit-{language}")
        window.key_until("Escape", lambda s: "quitQuestion" not in s, "the question gone")
        assert program.process.poll() is None, "the program ended after Escape"

        # Room again: written without another keystroke, and nothing is said any more.
        os.remove(os.path.join(config, "filler"))
        window.wait(lambda s: s["preferencesBanner"] == "" and note_state(window, note_id, s)["warning"] == "",
                    "the notices gone after the retry", 15)
        assert [n["text"] for n in stored_notes(program)] == ["note typed"], stored_notes(program)

        # Full again, and the end comes from a signal: the text is kept beside the history.
        fill(config)
        type_into_note(window, note_state(window, note_id, window.fresh()), " lost")
        window.wait(lambda s: note_state(window, note_id, s)["warning"] == texts["note"], "the warning again", 15)
        program.stop()
        rescued = [name for name in os.listdir(data) if name.startswith("unsaved-sticky-notes-")]
        assert len(rescued) == 1, os.listdir(data)
        with open(os.path.join(data, rescued[0]), encoding="utf-8") as f:
            assert f.read() == "note typed lost\n"
        assert os.path.join(data, rescued[0]) in program.read_log(), "the log does not say where the text is"
        assert [n["text"] for n in stored_notes(program)] == ["note typed"], stored_notes(program)
        print(f"ok   {language}: a full configuration disk is said, asked about, retried and the text kept")
    except BaseException:
        print(program.read_log())
        raise
    finally:
        if program.process and program.process.poll() is None:
            program.process.kill()
        unmount(config)


def folder_digest(folder):
    """Every name, mode and byte under `folder`."""
    digest = hashlib.sha256()
    for path, folders, files in sorted(os.walk(folder)):
        folders.sort()
        for name in sorted(files + folders):
            full = os.path.join(path, name)
            info = os.lstat(full)
            digest.update(f"{os.path.relpath(full, folder)} {info.st_mode:o} {info.st_uid}\n".encode())
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    digest.update(f.read())
    return digest.hexdigest()


def unwritable_folders(root, language, how, texts):
    preferences = {"hasOpened": True, "AppleLanguages": [language]}
    program = Program(root, preferences)
    window = Window(program)
    data = os.path.join(root, "data", "Vastel")
    config = os.path.dirname(program.preferences_path)
    os.makedirs(data, mode=0o700)
    clips = [{"id": str(uuid.uuid4()).upper(), "createdAt": 700000000 - i, "kind": "text", "text": f"clip {i}",
              "source": "Editor", "pinned": False, "fingerprint": hashlib.sha256(f"clip {i}".encode()).hexdigest()}
             for i in range(10)]
    with open(program.history_path, "w", encoding="utf-8") as f:
        json.dump(clips, f)
    wrapper = []
    if how == "mount":
        for folder in (data, config):
            mount("--bind", folder, folder)
            mount("-o", "remount,bind,ro", folder)
    else:
        # Another user's folders, readable by everyone; the program may not override
        # their permissions (as an ordinary user may not).
        for folder in (data, config):
            os.chmod(folder, 0o755)
            os.chown(folder, STRANGER, STRANGER)
            for name in os.listdir(folder):
                os.chmod(os.path.join(folder, name), 0o644)
                os.chown(os.path.join(folder, name), STRANGER, STRANGER)
        wrapper = ["capsh", "--drop=cap_dac_override,cap_dac_read_search,cap_fowner,cap_chown", "--",
                   "-c", 'exec "$0" "$@"']
    before = {folder: folder_digest(folder) for folder in (data, config)}
    try:
        start(program, wrapper, "--show-history")
        state = window.wait(lambda s: s["window"]["visible"] and len(s["list"]) == 10, "the ten clips listed", 20)
        state = window.wait(lambda s: s["banner"] == texts["history"], "the history window's banner")
        assert state["preferencesBanner"] == texts["settings"], state["preferencesBanner"]
        assert window.listed(state) == [f"clip {i}" for i in range(10)], window.listed(state)
        program.shot(f"unwritable-folders-{how}-{language}")

        program.copy(b"copied meanwhile")
        window.wait(lambda s: window.listed(s)[:1] == ["copied meanwhile"], "the new copy listed", 15)
        program.stop()
        after = {folder: folder_digest(folder) for folder in (data, config)}
        assert after == before, "a folder that cannot be written was changed"
        print(f"ok   {language} ({how}): every clip read, nothing saved and that said, both folders untouched")
    except BaseException:
        print(program.read_log())
        raise
    finally:
        if program.process and program.process.poll() is None:
            program.process.kill()
        if how == "mount":
            for folder in (data, config):
                unmount(folder)
        else:
            for folder in (data, config):
                os.chown(folder, 0, 0)
                os.chmod(folder, 0o700)


def start(program, wrapper, *arguments):
    """Program.start, through `wrapper` (a command that runs the rest of its line)."""
    program.start(*arguments, wrapper=wrapper or ())


if __name__ == "__main__":
    sys.exit(main())
