#!/usr/bin/env bash
# Builds the Debian package from the build folder, installs it on this machine and checks
# it as a user meets it: the programs answer, the installed server serves the demo remote
# to the installed norrik-watch, the menu entries and the user unit are valid, and lintian
# finds no error. Needs root (or sudo) for dpkg.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVORIN_BUILD_DIR:-$top/build}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

cd "$build"
rm -f telvorin_*.deb
cpack -G DEB >/dev/null 2>&1
package=$(ls telvorin_*.deb)
echo "package: $package"
if ! $sudo dpkg --force-confdef --force-confold -i "$package" >/dev/null 2>&1 </dev/null; then
    echo "package: installing its dependencies"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -f -y -qq >/dev/null 2>&1
fi

failures=0
check() {
    local what=$1
    shift
    if "$@" >/tmp/telvorin-check.log 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        sed 's/^/    /' /tmp/telvorin-check.log
        failures=$((failures + 1))
    fi
}

check "norrik --version" sh -c '/usr/bin/norrik --version | grep -q "^norrik (Telvorin) "'
check "velmar --help" sh -c '/usr/bin/velmar --help | grep -q "^Usage: velmar"'
check "dastrel --version" sh -c '/usr/bin/dastrel --version | grep -q "^dastrel (Telvorin) "'
check "norrik-watch --help" sh -c '/usr/bin/norrik-watch --help | grep -q "^Usage: norrik-watch"'

port=$((20000 + RANDOM % 10000))
/usr/bin/norrik -port "$port" -password check -source demo &
server=$!
check "installed norrik serves the demo remote to the installed norrik-watch" sh -c "
    for attempt in \$(seq 50); do
        line=\$(timeout 10 /usr/bin/norrik-watch -n 1 127.0.0.1 $port check | tail -n 1) && break
        sleep 0.1
    done
    echo \"\$line\" | grep -q '^RFC4:'"
kill "$server"
wait "$server" 2>/dev/null || true

check "desktop entries" desktop-file-validate /usr/share/applications/velmar.desktop \
    /usr/share/applications/dastrel.desktop
runtime=$(mktemp -d)
check "user unit" env XDG_RUNTIME_DIR="$runtime" systemd-analyze --user verify \
    /usr/lib/systemd/user/norrik.service
rm -rf "$runtime"
check "translations, found by the installed programs" sh -c '
    test -s /usr/share/telvorin/translations/telvorin_en.qm &&
    /usr/bin/velmar --help | grep -q "for this run: en, pl" &&
    /usr/bin/dastrel --help | grep -q "for this run: en, pl"'
check "man pages" sh -c 'for page in norrik norrik-watch velmar dastrel; do
    test -s /usr/share/man/man1/$page.1.gz || exit 1; done'
check "lintian" lintian --fail-on error "$package"

if [ "$failures" -gt 0 ]; then
    echo "package: $failures failed"
    exit 1
fi
echo "package: all checks passed"
