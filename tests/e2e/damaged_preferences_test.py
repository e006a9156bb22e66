"""The running program under Xvfb with a history of 500 clips and a preferences file
it cannot fully read (cut off in the middle, or with a history limit of the wrong
type): the fallback limit of 100 must not delete a single clip, neither at the start
nor when a new copy is captured, nor at the next start after the file was rewritten."""

import json
import os
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

REFERENCE_EPOCH = 978307200  # 2001-01-01, the history's zero
CLIPS = 500

DAMAGED = {
    "cut off": '{"hasOpened": true, "historyLimit": 500, "historyRetentionDays": 7, "ignoredA',
    "limit of another type": json.dumps({"hasOpened": True, "historyLimit": "500", "historyRetentionDays": "7"}),
}


def history_of(count, apart=3600):
    """`count` text clips, newest first, one every `apart` seconds back from now (an hour:
    most are older than any retention period the damaged file might have named)."""
    import hashlib

    now = time.time() - REFERENCE_EPOCH
    clips = []
    for n in range(count):
        text = "clip number %d" % n
        clips.append({"id": str(uuid.uuid4()).upper(), "createdAt": now - apart * (n + 1), "kind": "text",
                      "text": text, "source": "Editor", "pinned": False,
                      "fingerprint": hashlib.sha256(text.encode()).hexdigest()})
    return clips


def main():
    from clipboard_history_test import Scenario, on_private_display, wait_for

    status = on_private_display(__file__, ["Xvfb", "openbox", "xclip"], ["Xlib"])
    if status is not None:
        return status
    for name, preferences in DAMAGED.items():
        with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
            scenario = Scenario(root)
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
                    scenario.xclip_copy(copied.encode())
                    wait_for(lambda: scenario.top_text_is(copied), 10, "%s (%s)" % (copied, name))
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
