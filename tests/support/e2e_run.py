"""Runs one end-to-end script (the command line after this file's name) so that nothing
it starts outlives it, and fails a passing run that left something running.

A script starts servers, buses, keyrings, X servers and the program itself, and most
stop what they start; but a process that puts itself in the background (a keyring, a bus
with --fork, a service the bus started, xclip serving a selection) leaves the script's
process tree at once, so neither the script's own cleanup nor ctest's kill of the tree
at a timeout reaches it, and it ran on for hours after the run. Here every such process
is taken in by this one (a child subreaper), so it stays in the tree ctest kills; when
the script has ended, what it left is given a moment to end with it (a keyring ends
once its bus has gone), then named and ended, and the run fails if it had passed."""

import ctypes
import os
import signal
import subprocess
import sys
import time

from e2e_support import patience

PR_SET_CHILD_SUBREAPER = 36
# What the script left may take its time to notice that its display or bus has gone.
SETTLING_SECONDS = 10


def running_descendants():
    """The processes under this one that have not ended, as {pid: command line}."""
    parents = {}
    commands = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        # The command's name may hold spaces and brackets: the fields after it start
        # past its last ")".
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if state in ("Z", "X"):
            continue
        parents[int(entry)] = int(parent)
        commands[int(entry)] = command or stat[stat.index("(") + 1:stat.rindex(")")]
    found = {}
    wanted = {os.getpid()}
    while True:
        more = {pid for pid, parent in parents.items() if parent in wanted and pid not in found}
        if not more:
            return found
        for pid in more:
            found[pid] = commands[pid]
        wanted = more


def reap():
    """Collects every ended child, the script's and those taken in."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end(pids):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            reap()
            if not running_descendants():
                return
            time.sleep(0.1)


def main():
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("cannot take in what the script leaves: %s" % os.strerror(ctypes.get_errno()), file=sys.stderr)
        return 1
    script = subprocess.Popen(sys.argv[1:])
    # Told to end, the script is told and this waits for it to clean up; an interrupt
    # typed at the terminal reaches the script itself.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda number, frame: script.send_signal(number))
    # Every child is collected as it ends, the script's and those taken in alike: a
    # script that stops a keyring it started waits for it to leave /proc, where one
    # taken in here would stand as a zombie until collected.
    status = None
    while status is None:
        pid, how = os.waitpid(-1, 0)
        if pid == script.pid:
            status = script.returncode = os.waitstatus_to_exitcode(how)
    deadline = time.monotonic() + SETTLING_SECONDS * patience()
    while True:
        reap()
        left = running_descendants()
        if not left or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if left:
        print("left running after the script ended:", file=sys.stderr)
        for pid, command in sorted(left.items()):
            print("  %d %s" % (pid, command), file=sys.stderr)
        end(left)
        if status == 0:
            status = 1
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
