"""What the AI end-to-end scripts share: a session bus of the test's own with an unlocked
keyring, the scripted chat service (fake_chat_server.py) and its recorded requests, and
the colours of a window on the X screen."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_support import SKIP, private_folders


def on_private_keyring(script, tools=()):
    """Runs `script` again on a session bus of its own with gnome-keyring unlocked, its
    files in a folder of the test's (VASTEL_E2E_ROOT); skipped when one of `tools` is
    missing."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    root = tempfile.mkdtemp(prefix="vastel-ai-")
    try:
        env = private_folders(os.path.join(root, "keyring"))
        env.update(VASTEL_E2E_KEYRING="1", VASTEL_E2E_ROOT=root)
        return subprocess.call(["dbus-run-session", "--", "bash", "-c",
                                'printf %s test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null'
                                ' && exec "$0" "$1"', sys.executable, os.path.abspath(script)], env=env)
    finally:
        shutil.rmtree(root, ignore_errors=True)


class ChatService:
    """The scripted service, its answers in turn, its requests as recorded."""

    def __init__(self, root, name, script):
        self.record = os.path.join(root, name + "-requests.jsonl")
        path = os.path.join(root, name + "-script.json")
        with open(path, "w") as f:
            json.dump(script, f)
        self.process = subprocess.Popen([sys.executable, os.path.join(os.environ["VASTEL_TEST_SUPPORT"],
                                                                      "fake_chat_server.py"),
                                         "--script", path, "--record", self.record], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        assert line.startswith("port "), line
        self.base_url = "http://127.0.0.1:%d/v1" % int(line.split()[1])

    def records(self):
        try:
            with open(self.record, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def requests(self):
        return [r for r in self.records() if "method" in r]

    def closed(self, index):
        return any(r.get("closed") == index for r in self.records())

    def stop(self):
        self.process.kill()
        self.process.wait()


def messages(request):
    body = json.loads(base64.b64decode(request["bodyBase64"]))
    return {m["role"]: m["content"] for m in body["messages"]}, body


def header(request, name):
    for key, value in request["headers"].items():
        if key.lower() == name.lower():
            return value
    return None


def window_pixels(rect):
    """The window's pixels on the X screen, as rows of (r, g, b)."""
    from Xlib import X, display

    d = display.Display()
    data = d.screen().root.get_image(rect["x"], rect["y"], rect["w"], rect["h"], X.ZPixmap, 0xFFFFFFFF).data
    d.close()
    width = rect["w"]
    return [[(data[(r * width + c) * 4 + 2], data[(r * width + c) * 4 + 1], data[(r * width + c) * 4])
             for c in range(width)] for r in range(rect["h"])]


def is_warning(pixel):
    """Whether a pixel is drawn in the warning orange: the system orange, made darker on a
    light window so that it reads (#FF9500 becomes a deep amber there), as it is in dark."""
    import colorsys

    hue, saturation, value = colorsys.rgb_to_hsv(*(channel / 255.0 for channel in pixel))
    return 0.06 < hue < 0.13 and saturation > 0.6 and value > 0.45


def luminance(pixel):
    r, g, b = pixel
    return 0.299 * r + 0.587 * g + 0.114 * b
