#!/usr/bin/env bash
# Runs a command (ctest, mostly) among the services the tests use: a private X server and
# D-Bus session bus, and a throw-away settings folder; stops them again afterwards.
set -euo pipefail
runtime=$(mktemp -d /tmp/telvorin-tests-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT

# An X server on the first free display number, with XTEST for simulated input.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp +extension XTEST >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

# A session bus of our own, so nothing reaches the machine's real session.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
    >"$runtime/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
for _ in $(seq 100); do
    [ -S "$runtime/bus" ] && break
    sleep 0.1
done

# Tests write their settings into a throw-away home, never the user's.
export XDG_CONFIG_HOME="$runtime/config"
"$@"
