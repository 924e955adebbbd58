#!/usr/bin/env bash
# Installs what is missing, builds, and shows the system at work: norrik plays a remote
# pressed every two seconds, norrik-watch prints the lines it serves, and velmar runs a
# small demo event table against them: on a desktop as the tray client, showing each
# name and switch state large at the screen's corner; without one, headless. Either way
# it prints each action instead of performing it, and everything it writes goes to a
# temporary folder, never the user's own settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
bin=${TELVORIN_BUILD_DIR:-$top/build}/bin
port=${TELVORIN_DEMO_PORT:-10002}
password=${TELVORIN_DEMO_PASSWORD:-demo}
seconds=${TELVORIN_DEMO_SECONDS:-0}

home=$(mktemp -d /tmp/telvorin-demo-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

data="$home/Vorsk/Telvorin"
mkdir -p "$data"
iconv -f UTF-8 -t CP1250 "$top/tools/demo/event-table.ini" >"$data/Domyślna konfiguracja.ini"
sed -e "s/@PORT@/$port/" -e "s/@PASSWORD@/$password/" "$top/tools/demo/settings.cfg" |
    iconv -f UTF-8 -t CP1250 >"$data/Konfiguracja.cfg"

"$bin/norrik" -port "$port" -password "$password" -source demo &
pids+=($!)
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
echo "norrik serves a demo remote on port $port (Ctrl+C ends the demo)"
"$bin/norrik-watch" 127.0.0.1 "$port" "$password" | sed -u 's/^/[server] /' &
pids+=($!)
mode=(--headless)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    mode=()
    echo "velmar shows each press at the bottom right corner of the screen"
fi
XDG_CONFIG_HOME="$home" "$bin/velmar" "${mode[@]}" --dry-run | sed -u 's/^/[client] /' &
pids+=($!)
if [ "$seconds" -gt 0 ]; then
    sleep "$seconds"
else
    wait
fi
