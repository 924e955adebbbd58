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

# velmar speaks Polish or English; the table's own names (rows, switch states) follow,
# and velmar is told the same language. The first of the desktop's languages that is one
# of the two decides, as velmar's own choice would.
language=en
for wanted in ${LANGUAGE:+${LANGUAGE//:/ }} ${LC_ALL:-} ${LC_MESSAGES:-} ${LANG:-}; do
    case $wanted in
    pl*) language=pl && break ;;
    en*) break ;;
    esac
done
names=(-e "")
if [ "$language" = en ]; then
    while IFS='=' read -r polish english; do
        [ -z "$polish" ] || [ "${polish#\#}" != "$polish" ] && continue
        names+=(-e "s/^\(Nazwa\|Ustawiony_.\|Skasowany_.\)=$polish\$/\1=$english/")
    done <"$top/tools/demo/names-en.txt"
fi
data="$home/Vorsk/Telvorin"
mkdir -p "$data"
sed "${names[@]}" "$top/tools/demo/event-table.ini" |
    iconv -f UTF-8 -t CP1250 >"$data/Domyślna konfiguracja.ini"
sed -e "s/@PORT@/$port/" -e "s/@PASSWORD@/$password/" "${names[@]}" "$top/tools/demo/settings.cfg" |
    iconv -f UTF-8 -t CP1250 >"$data/Konfiguracja.cfg"

"$bin/norrik" -port "$port" -password "$password" -source demo &
pids+=($!)
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
echo "norrik serves a demo remote on port $port (Ctrl+C ends the demo)"
# The programs themselves in the background, their output through sed: $! is then the
# program, which the clean-up ends (ending sed alone leaves it running).
"$bin/norrik-watch" 127.0.0.1 "$port" "$password" > >(sed -u 's/^/[server] /') &
pids+=($!)
mode=(--headless)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    mode=()
    echo "velmar shows each press at the bottom right corner of the screen"
fi
XDG_CONFIG_HOME="$home" "$bin/velmar" "${mode[@]}" --lang "$language" --dry-run > >(sed -u 's/^/[client] /') &
pids+=($!)
if [ "$seconds" -gt 0 ]; then
    sleep "$seconds"
else
    wait
fi
