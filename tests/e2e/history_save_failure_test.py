"""The history window's persistence banner in the running program, under Xvfb with
openbox, Chinese and English: a file put where the history folder was makes the next
write fail, and the banner says why in our own words (not the system's English); once
the folder is back, the next write succeeds and the banner goes. Screenshots of both
states go to $VASTEL_E2E_SHOTS when it is set."""

import os
import shutil
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip"]
BANNERS = {
    "zh-Hans": "历史记录未能保存：路径中有一项不是文件夹",
    "en": "The history could not be saved: Part of the path is not a folder",
}


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    for language, banner in BANNERS.items():
        with tempfile.TemporaryDirectory(prefix="vastel-banner-") as root:
            run(root, language, banner)
    print("ok")
    return 0


def run(root, language, banner):
    program = Program(root, {"hasOpened": True, "AppleLanguages": [language]})
    window = Window(program)
    folder = os.path.dirname(program.history_path)
    try:
        program.start("--show-history")
        window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
        program.copy(b"first clip")
        wait_until(lambda: program.clip_by_text("first clip"), 10, "the first clip in history.json")
        assert window.wait(lambda s: "banner" in s, "the window's state")["banner"] == ""

        # The folder is moved away and a file takes its place.
        os.rename(folder, folder + ".away")
        with open(folder, "w") as f:
            f.write("not a folder")
        program.copy(b"second clip")
        state = window.wait(lambda s: s["banner"], "the banner", 15)
        assert state["banner"] == banner, state["banner"]
        program.shot(f"history-save-failed-{language}")

        # Back as it was: the next write clears the banner.
        os.remove(folder)
        os.rename(folder + ".away", folder)
        program.copy(b"third clip")
        window.wait(lambda s: s["banner"] == "", "the banner to go", 15)
        texts = [clip.get("text") for clip in program.history()]
        assert texts[:3] == ["third clip", "second clip", "first clip"], texts
        program.shot(f"history-saved-again-{language}")
        print(f"ok   {language}: the banner said {banner!r} and went after the next good write")
    except BaseException:
        print(program.read_log())
        raise
    finally:
        program.stop()
        if os.path.isfile(folder):
            os.remove(folder)
            shutil.move(folder + ".away", folder)


if __name__ == "__main__":
    sys.exit(main())
