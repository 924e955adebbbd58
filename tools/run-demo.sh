#!/usr/bin/env bash
# Installs what is missing, builds, and shows the system at work: norrik plays a remote
# being pressed every two seconds and norrik-watch prints each line it receives.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
bin=${TELVORIN_BUILD_DIR:-$top/build}/bin
port=${TELVORIN_DEMO_PORT:-10002}
password=${TELVORIN_DEMO_PASSWORD:-demo}
seconds=${TELVORIN_DEMO_SECONDS:-0}

"$bin/norrik" -port "$port" -password "$password" -source demo &
server=$!
trap 'kill $server 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
echo "norrik listens on port $port; watching it (Ctrl+C ends the demo)"
if [ "$seconds" -gt 0 ]; then
    timeout "$seconds" "$bin/norrik-watch" 127.0.0.1 "$port" "$password" || true
else
    "$bin/norrik-watch" 127.0.0.1 "$port" "$password"
fi
