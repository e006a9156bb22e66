"""What the end-to-end scripts share: a private X display with a window manager, waits
on what the program reports, and the program started with private data and settings
folders beside the other programs of the desktop (xclip, xdotool, LibreOffice). The
scripts in tests/e2e hold only tests; ctest puts this folder on PYTHONPATH."""

import base64
import collections
import contextlib
import glob
import hashlib
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import uuid
import zlib

SKIP = 77
REFERENCE_EPOCH = 978307200  # 2001-01-01 in Unix time, the history's zero


def on_private_display(script, tools, modules):
    """None when the script already runs on a private X display with a window manager
    and has the tools and Python modules it needs; else the exit code to end with:
    skipped when something is missing, or the script's own run on such a display."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    for module in modules:
        try:
            __import__(module)
        except ImportError as error:
            print("skipped: %s" % error)
            return SKIP
    if os.environ.get("VASTEL_E2E_DISPLAY") == "1":
        return None
    env = dict(os.environ, WITH_WM="1", VASTEL_E2E_DISPLAY="1")
    return subprocess.call([os.path.join(os.environ["VASTEL_TEST_SUPPORT"], "with-xvfb.sh"),
                            sys.executable, os.path.abspath(script)], env=env)


def window_manager_running(env=None):
    """Whether a window manager has taken the screen of the display of `env`."""
    result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True,
                            timeout=10)
    return "window id" in result.stdout


class private_display:
    """An Xvfb with openbox of its own, to be killed by the test; its keys never repeat,
    as on the display of with-xvfb.sh."""

    def __enter__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten",
                                      "tcp", "-r"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()
        env = dict(os.environ, DISPLAY=self.name)
        # Under a full parallel run openbox can take longer than ten seconds to take the
        # screen, and now and then it ends at start: it is started again then.
        for attempt in range(3):
            self.wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: window_manager_running(env) or self.wm.poll() is not None, 60, "openbox on its display")
            if self.wm.poll() is None:
                return self
            print("openbox ended at start (attempt %d)" % (attempt + 1), file=sys.stderr)
        raise AssertionError("openbox did not take the display " + self.name)

    def kill(self):
        self.xvfb.kill()
        self.xvfb.wait(10)

    def __exit__(self, *exc):
        for process in (self.wm, self.xvfb):
            if process.poll() is None:
                process.kill()
            process.wait(10)


def patience():
    """How many times longer than on a quiet machine a wait may take: the load over the
    cores, from 1 to 4 (VASTEL_TEST_PATIENCE sets it). A wait ends as soon as what it
    waits for comes, so a longer limit costs a passing run nothing; under a run of twice
    the cores beside busy loops the program answers several times slower, and a limit
    tuned on a quiet machine failed tests that were right."""
    if os.environ.get("VASTEL_TEST_PATIENCE"):
        return max(1.0, float(os.environ["VASTEL_TEST_PATIENCE"]))
    return min(4.0, max(1.0, os.getloadavg()[0] / (os.cpu_count() or 1)))


def pause_allowed(quiet_ms=3000):
    """The longest in ms the program may stand still where a script watches for a freeze:
    the freezes watched for took minutes, the work itself a fraction of a second
    (bench/LongLineTextEditBench), and the rest is slack for a machine busy with other
    tests, stretched by patience() as every wait is. Eight scripts at once at load 46 on
    8 cores, the source view of a 2 MB line stood still 3.2 s as it showed; 0.4 s with
    the script alone at the same load."""
    return quiet_ms * patience()


def wait_until(predicate, timeout, what):
    """The first true answer of `predicate`, asked every 50 ms; after `timeout` seconds
    (stretched by patience()) without one, an AssertionError naming `what` and the time
    waited."""
    started = time.monotonic()
    deadline = started + timeout * patience()
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (time.monotonic() - started, what))
        time.sleep(0.05)


def act_until(act, done, written, what, acting, tries=3, taken=None, shown=None):
    """Does `act` (a click, keys) until `done()` answers, and returns that answer. On a
    loaded machine a click or a key that arrives while the window manager is still
    settling a window can be lost; it is given again, as a person would, only once a
    state the program wrote (`written()`, its time in ms) 1.5 s after it still shows
    nothing of it: the program has taken what came before by then, so one merely slow
    to arrive never acts twice. Where what it brings is another window, which the window
    manager may map long after the program took the act, `taken()` tells that the act
    arrived (the shelf went, a menu closed), and so does any window the program shows
    that it did not show before the act (`shown()`, the titles of the windows it shows,
    named before the window manager maps them): then it is only waited for, never given
    again, since a second click would land on whatever the first one uncovered."""
    answer = {}

    def arrived():
        if taken is not None and taken():
            return True
        return shown is not None and bool(collections.Counter(shown()) - before)

    def answered_or_settled():
        value = done()
        if value:
            answer["value"] = value
            return True
        if arrived():
            answer["taken"] = True
            return True
        return written() > acted + 1500

    before = collections.Counter(shown()) if shown is not None else None
    for _ in range(tries):
        act()
        acted = time.time() * 1000
        wait_until(answered_or_settled, 30, what)
        if "value" in answer:
            return answer["value"]
        if answer.get("taken"):
            return wait_until(done, 30, what)
        print("%s for %s was lost; once more" % (acting, what))
    raise AssertionError("never showed " + what)


# The name the scripts used before wait_until, for scripts written against it.
wait_for = wait_until


def stays_false(condition, duration):
    """Checks for `duration` seconds (well over one poll and one save) that nothing happens."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if condition():
            return False
        time.sleep(0.05)
    return True


def png_of_rows(width, height, rows):
    """A PNG of 8-bit RGB `rows` (bytes, three a pixel), as the tests write pictures."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def png_bytes(width, height, rgb):
    """A PNG of one colour."""
    return png_of_rows(width, height, [bytes(rgb) * width] * height)


def private_folders(root, env=None):
    """`env` (the test's own environment by default) with the home, data, settings and
    runtime folders of a program made private folders of `root`, so that it never reads
    or writes the user's files."""
    env = dict(os.environ if env is None else env)
    for variable, name in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                           ("XDG_RUNTIME_DIR", "runtime")):
        env[variable] = os.path.join(root, name)
        os.makedirs(env[variable], mode=0o700, exist_ok=True)
    return env


def history_of(count, apart=3600):
    """`count` text clips, newest first, one every `apart` seconds back from now (an hour:
    most are older than any retention period a damaged preferences file might name)."""
    now = time.time() - REFERENCE_EPOCH
    clips = []
    for n in range(count):
        text = "clip number %d" % n
        clips.append({"id": str(uuid.uuid4()).upper(), "createdAt": now - apart * (n + 1), "kind": "text",
                      "text": text, "source": "Editor", "pinned": False,
                      "fingerprint": hashlib.sha256(text.encode()).hexdigest()})
    return clips


class ProgramRun:
    """The program with its data, settings, home and runtime folders in `root` (its
    preferences file written first when `preferences` are given), started and stopped by
    the test, each launch's log in a file of its own; and the other programs of the
    desktop around it (xclip, an X client owning the clipboard, xdotool, LibreOffice)."""

    def __init__(self, root, preferences=None):
        self.root = root
        self.env = private_folders(root)
        for name in ("office", "files"):
            os.makedirs(os.path.join(root, name), mode=0o700, exist_ok=True)
        self.env.update(QT_LOGGING_RULES="app.vastel.clipboard.store.debug=true", LC_ALL="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORM", None)  # the program chooses xcb itself
        self.history_path = os.path.join(root, "data", "Vastel", "history.json")
        self.preferences_path = os.path.join(root, "config", "Vastel", "preferences.json")
        if preferences is not None:
            os.makedirs(os.path.dirname(self.preferences_path), mode=0o700, exist_ok=True)
            with open(self.preferences_path, "w") as f:
                json.dump(preferences, f)
        self.process = None
        self.log = None
        self.log_path = os.path.join(root, "vastel-0.log")
        self.launches = 0
        self.owners = []

    # The program.
    def launch(self, *arguments, wrapper=()):
        """Starts the program with `arguments` (through `wrapper`, a command that runs the
        rest of its line), logging to a file of this launch, and returns at once."""
        self.forget_window_states()
        self.launches += 1
        self.log_path = os.path.join(self.root, "vastel-%d.log" % self.launches)
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([*wrapper, os.environ["VASTEL_BIN"], *arguments], env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def forget_window_states(self):
        """Removes the window state files an earlier launch left (the one
        VASTEL_TEST_UI_STATE names and the settings window's and the shelf's beside it),
        unless that launch still runs: until the new launch writes its own, the last
        state of the one that ended would pass for it."""
        path = self.env.get("VASTEL_TEST_UI_STATE")
        if not path or (self.process and self.process.poll() is None):
            return
        folder, name = os.path.split(path)
        for state in [path] + glob.glob(os.path.join(glob.escape(folder), "*-" + glob.escape(name))):
            with contextlib.suppress(FileNotFoundError):
                os.remove(state)

    def start(self, *arguments, wrapper=()):
        """launch(), then waits until this launch has logged that it launched."""
        self.launch(*arguments, wrapper=wrapper)
        wait_until(lambda: "launched" in self.read_log() or self.process.poll() is not None, 30, "the launch")
        assert self.process.poll() is None, "vastel ended at start:\n" + self.read_log()

    def read_log(self):
        """This launch's log (empty before the first)."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    @contextlib.contextmanager
    def reporting(self):
        """Prints the program's log when the block fails, and never leaves it running."""
        try:
            yield self
        except BaseException:
            if self.launches:
                print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()

    def stop(self):
        """Ends the program as the session does (SIGTERM); it must have ended cleanly, also
        when it had ended before."""
        if self.process:
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGTERM)
            try:
                assert self.process.wait(20) == 0, "vastel did not end cleanly:\n" + self.read_log()[-6000:]
            finally:
                if self.process.poll() is None:
                    self.process.kill()
                if self.log:
                    self.log.close()

    # Its files.
    def history(self):
        try:
            with open(self.history_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return []

    def preferences(self):
        try:
            with open(self.preferences_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def clip_by_text(self, text):
        for clip in self.history():
            if clip.get("text") == text:
                return clip
        return None

    def groups(self):
        stored = self.preferences().get("clipGroups")
        return json.loads(base64.b64decode(stored)) if stored else []

    def top(self):
        items = self.history()
        return items[0] if items else None

    def top_text_is(self, text):
        top = self.top()
        return top is not None and top.get("text") == text

    def texts(self):
        return [item.get("text") for item in self.history()]

    # Other programs on the clipboard.
    def copy(self, data, target=None):
        """Copies `data` as xclip does, under `target` when given."""
        command = ["xclip", "-selection", "clipboard", "-i"]
        if target:
            command += ["-t", target]
        subprocess.run(command, input=data, env=self.env, check=True, timeout=10, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def owner_copy(self, targets):
        from clipboard_owner import ClipboardOwner

        for owner in self.owners:
            owner.close()
        self.owners = [ClipboardOwner(targets)]

    def clipboard(self, target):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                                capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def targets(self):
        data = self.clipboard("TARGETS")
        return data.decode().split() if data else []

    def press(self, keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=self.env, check=True, timeout=10)

    def active_window_class(self):
        result = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env=self.env, capture_output=True, text=True)
        window = result.stdout.strip().split()[-1] if result.returncode == 0 else "0x0"
        if window in ("0x0", "found."):
            return ""
        result = subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=self.env, capture_output=True, text=True)
        return result.stdout

    # LibreOffice, with a private profile.
    def office(self, source, arguments, extension):
        out = os.path.join(self.root, "office", "out")
        subprocess.run(["soffice", "--headless", "--norestore",
                        "-env:UserInstallation=file://" + os.path.join(self.root, "office", "profile")]
                       + arguments + ["--outdir", out, source], env=self.env, check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        result = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + extension)
        assert os.path.exists(result), "LibreOffice wrote nothing for " + source
        return result

    def workbook_rows(self, path):
        import openpyxl

        rows = []
        for row in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
            cells = ["" if value is None else str(value) for value in row]
            while cells and cells[-1] == "":
                cells.pop()
            rows.append(cells)
        return rows

    def save(self, name, data):
        path = os.path.join(self.root, "office", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

