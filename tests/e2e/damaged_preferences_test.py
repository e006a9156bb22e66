"""The running program under Xvfb with a history of 500 clips and a preferences file
it cannot fully read (cut off in the middle, or with a history limit of the wrong
type): the fallback limit of 100 must not delete a single clip, neither at the start
nor when a new copy is captured, nor at the next start after the file was rewritten."""

import json
import os
import sys
import tempfile

from e2e_support import ProgramRun, history_of, on_private_display, wait_until

CLIPS = 500

DAMAGED = {
    "cut off": '{"hasOpened": true, "historyLimit": 500, "historyRetentionDays": 7, "ignoredA',
    "limit of another type": json.dumps({"hasOpened": True, "historyLimit": "500", "historyRetentionDays": "7"}),
}


def main():
    status = on_private_display(__file__, ["Xvfb", "openbox", "xclip"], ["Xlib"])
    if status is not None:
        return status
    for name, preferences in DAMAGED.items():
        with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
            scenario = ProgramRun(root)
            scenario.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.store.debug=true"
            os.makedirs(os.path.dirname(scenario.history_path), mode=0o700)
            os.makedirs(os.path.dirname(scenario.preferences_path), mode=0o700)
            clips = history_of(CLIPS)
            with open(scenario.history_path, "w") as f:
                json.dump(clips, f)
            with open(scenario.preferences_path, "w") as f:
                f.write(preferences)
            ids = {clip["id"] for clip in clips}
            with scenario.reporting():
                for launch, copied in enumerate(["copied after the damage", "copied at the next start"]):
                    scenario.start()
                    scenario.copy(copied.encode())
                    wait_until(lambda: scenario.top_text_is(copied), 10, "%s (%s)" % (copied, name))
                    kept = {item["id"] for item in scenario.history()}
                    missing = ids - kept
                    assert not missing, "%s: %d of %d clips deleted" % (name, len(missing), CLIPS)
                    assert len(kept) == CLIPS + launch + 1, (name, len(kept))
                    assert "no readable history limit is stored" in scenario.read_log(), scenario.read_log()
                    scenario.stop()
                    # The first start rewrote the damaged file; the second reads that.
                    with open(scenario.preferences_path) as f:
                        json.load(f)
        print("ok: " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
