#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user meets it: the
# programs answer, the packaged server serves the demo remote to the packaged norrik-watch,
# the translations are found, the menu entries and the user unit are valid, and lintian
# finds no error.
#
# By default the package is unpacked into a private folder and its programs are run from
# there, so the machine is left as it was. With CI set (or TELVORIN_PACKAGE_INSTALL=1) it
# is also installed on this machine with dpkg, which needs root (or sudo), and checked
# again where it landed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVORIN_BUILD_DIR:-$top/build}

cd "$build"
rm -f telvorin_*.deb
cpack -G DEB >/dev/null 2>&1
package=$build/$(ls telvorin_*.deb)
echo "package: $(basename "$package")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@" >"$work/check.log" 2>&1; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        sed 's/^/    /' "$work/check.log"
        failures=$((failures + 1))
    fi
}

# The checks of the package's files under `root` (/ once installed).
check_files() {
    local root=$1 where=$2
    local bin=$root/usr/bin share=$root/usr/share
    check "norrik --version ($where)" sh -c "'$bin/norrik' --version | grep -q '^norrik (Telvorin) '"
    check "velmar --help ($where)" sh -c "'$bin/velmar' --help | grep -q '^Usage: velmar'"
    check "dastrel --version ($where)" sh -c "'$bin/dastrel' --version | grep -q '^dastrel (Telvorin) '"
    check "norrik-watch --help ($where)" sh -c "'$bin/norrik-watch' --help | grep -q '^Usage: norrik-watch'"

    local port=$((20000 + RANDOM % 10000))
    "$bin/norrik" -port "$port" -password check -source demo &
    local server=$!
    # pipefail: a try that could not connect yet is tried again, not taken for the answer.
    check "packaged norrik serves the demo remote to the packaged norrik-watch ($where)" bash -c "
        set -o pipefail
        for attempt in \$(seq 50); do
            line=\$(timeout 10 '$bin/norrik-watch' -n 1 127.0.0.1 $port check | tail -n 1) && break
            sleep 0.1
        done
        echo \"\$line\" | grep -q '^RFC4:'"
    kill "$server"
    wait "$server" 2>/dev/null || true

    check "desktop entries ($where)" desktop-file-validate "$share/applications/velmar.desktop" \
        "$share/applications/dastrel.desktop"
    # KWin gives its fake input only to the program whose full path the entry names.
    check "velmar's entry asks KWin for its fake input ($where)" sh -c "
        grep -qx 'Exec=/usr/bin/velmar' '$share/applications/velmar.desktop' &&
        grep -q '^X-KDE-Wayland-Interfaces=.*org_kde_kwin_fake_input' \
            '$share/applications/velmar.desktop'"
    local runtime
    runtime=$(mktemp -d)
    # The unit names /usr/bin/norrik: unpacked, it is checked naming the norrik beside it.
    local unit=$work/norrik.service
    sed "s|=/usr/bin/|=${root%/}/usr/bin/|" "$root/usr/lib/systemd/user/norrik.service" >"$unit"
    # Its Documentation= is looked up with man, in the package's own pages.
    check "user unit ($where)" env XDG_RUNTIME_DIR="$runtime" MANPATH="$share/man" \
        systemd-analyze --user verify "$unit"
    rm -rf "$runtime"
    check "translations, found by the packaged programs ($where)" sh -c "
        test -s '$share/telvorin/translations/telvorin_en.qm' &&
        '$bin/velmar' --help | grep -q 'for this run: en, pl' &&
        '$bin/dastrel' --help | grep -q 'for this run: en, pl'"
    check "man pages ($where)" sh -c "for page in norrik norrik-watch velmar dastrel; do
        test -s '$share/man/man1/'\$page.1.gz || exit 1; done"
}

dpkg-deb -x "$package" "$work/root"
check_files "$work/root" "unpacked"
check "lintian" lintian --fail-on error "$package"

if [ -n "${CI:-}" ] || [ "${TELVORIN_PACKAGE_INSTALL:-0}" = 1 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! $sudo dpkg --force-confdef --force-confold -i "$package" >/dev/null 2>&1 </dev/null; then
        echo "package: installing its dependencies"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -f -y -qq >/dev/null 2>&1
    fi
    check_files / "installed"
fi

if [ "$failures" -gt 0 ]; then
    echo "package: $failures failed"
    exit 1
fi
echo "package: all checks passed"
