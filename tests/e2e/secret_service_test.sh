#!/usr/bin/env bash
# Our secret store against a real Secret Service: gnome-keyring, unlocked with a password
# of the test's, on a private session bus, in a home folder of its own (restarted while
# the store holds a session there; locked, with every unlock prompt dismissed since no
# display is there to show one); the same keyring on the bus socket of systemd's user
# session, with no bus address in the environment; a bus where no secret service runs,
# where nothing may be written anywhere; and no session bus at all, where none may be
# started although an X display is there to start one through.
set -euo pipefail
for tool in dbus-run-session dbus-daemon gdbus gnome-keyring-daemon secret-tool Xvfb; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
home=$(mktemp -d)
bus_pid=""
keyring_pid=""
cleanup() {
    [[ -n "$keyring_pid" ]] && kill "$keyring_pid" 2>/dev/null
    [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 0700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM=offscreen VASTEL_KEYRING_PASSWORD=test-password VASTEL_KEYRING_HOME="$home"
# No prompt can come up: an unlock the keyring asks for is dismissed.
unset DISPLAY WAYLAND_DISPLAY
binary="$VASTEL_BUILD_DIR/tests/platform_SecretServiceStoreTest"

VASTEL_SECRET_SERVICE=keyring dbus-run-session -- bash -c '
    printf "%s" "$VASTEL_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$1" --gtest_filter="SecretServiceStore.*"' unlock "$binary"

# systemd's user session: the bus listens at $XDG_RUNTIME_DIR/bus and the environment
# names no address.
dbus-daemon --session --address="unix:path=$home/run/bus" --fork --print-pid >"$home/bus.pid"
bus_pid=$(cat "$home/bus.pid")
printf "%s" "$VASTEL_KEYRING_PASSWORD" \
    | DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/bus" gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon forks before it takes its name on the bus: on a loaded machine the name
# comes some moments after the command has returned.
keyring_owner() {
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/run/bus" gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets \
        2>/dev/null | sed -E 's/^\(uint32 ([0-9]+),\)$/\1/'
}
for _ in $(seq 300); do
    keyring_pid=$(keyring_owner || true)
    [[ -n "$keyring_pid" ]] && break
    sleep 0.1
done
[[ -n "$keyring_pid" ]] || { echo "the keyring never took its name on the bus"; exit 1; }
(unset DBUS_SESSION_BUS_ADDRESS; VASTEL_SECRET_SERVICE=runtime-bus "$binary" --gtest_filter="SecretServiceStore.*")
kill "$keyring_pid" "$bus_pid"
keyring_pid="" bus_pid=""
rm -f "$home/run/bus"

# A session bus that can start nothing: no service files, so no keyring comes up.
cat >"$home/bare-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$home/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
VASTEL_SECRET_SERVICE=none dbus-run-session --config-file="$home/bare-bus.conf" -- "$binary" --gtest_filter="SecretServiceStore.*"

# No session bus: no address, nothing at $XDG_RUNTIME_DIR/bus, but an X display.
(unset DBUS_SESSION_BUS_ADDRESS; VASTEL_SECRET_SERVICE=nobus \
    bash "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_filter="SecretServiceStore.*")

# Nothing of the desktop's started for this home folder is left running, once the
# buses of the runs above have had ten seconds to end.
left_running() {
    for process in /proc/[0-9]*; do
        case "$(cat "$process/comm" 2>/dev/null)" in dbus-daemon | dbus-launch | gnome-keyring-d*) ;; *) continue ;; esac
        if tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qx "HOME=$home"; then
            echo "${process#/proc/}"
        fi
    done
}
for _ in $(seq 100); do
    [[ -z "$(left_running)" ]] && break
    sleep 0.1
done
for pid in $(left_running); do
    echo "left running: $pid $(cat "/proc/$pid/comm")"
    kill "$pid"
    exit 1
done
echo ok
