#!/usr/bin/env bash
# Our secret store against a real Secret Service: gnome-keyring, unlocked with a password
# of the test's, on a private session bus, in a home folder of its own; then on a bus
# where no secret service runs, where nothing may be written anywhere.
set -euo pipefail
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 0700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM=offscreen
binary="$VASTEL_BUILD_DIR/tests/platform_SecretServiceStoreTest"

VASTEL_SECRET_SERVICE=keyring dbus-run-session -- bash -c '
    printf "%s" "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$1" --gtest_filter="SecretServiceStore.*"' unlock "$binary"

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
