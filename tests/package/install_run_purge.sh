#!/usr/bin/env bash
# The package as a user meets it: apt-get installs it, the installed programs work against the
# stand-in server (veyra_inspect logs in; veyra_app opens its window on a virtual display and
# replays that session), and apt-get purge takes away every file the package brought.
# Needs root; run by CTest with the label package.
#
#   install_run_purge.sh VEYRA_SERVER
# shellcheck source=tests/package/common.sh
source "$(dirname "$0")/common.sh"
server_binary=$1
export DEBIAN_FRONTEND=noninteractive

[ "$(id -u)" = 0 ] || fail "installing a package needs root"
for tool in apt-get xvfb-run xdotool xwininfo xprop python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps"
done

installed() {
    dpkg-query -W -f='${db:Status-Abbrev}' veyra 2>/dev/null | grep '^ii' >/dev/null
}
if dpkg-query -W veyra >/dev/null 2>&1; then
    echo "removing a veyra package left from an earlier run"
    apt-get purge -y veyra
fi

# Which of the package's paths the machine already has (shared folders such as /usr/bin);
# purge must leave exactly those.
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed -e 's|^\.||' -e 's|/$||' |
    grep -v '^$')
preexisting=()
for path in "${paths[@]}"; do
    if [ -e "$path" ]; then
        [ -d "$path" ] || fail "$path exists before the package is installed"
        preexisting+=("$path")
    fi
done

apt-get install -y "$deb"
installed || fail "veyra is not installed after apt-get install"
mapfile -t owned < <(dpkg -L veyra)
for path in "${paths[@]}"; do
    printf '%s\n' "${owned[@]}" | grep -xF "$path" >/dev/null || fail "dpkg -L veyra does not list $path"
    [ -e "$path" ] || fail "$path is missing after the install"
done
[ "$(command -v veyra_app)" = /usr/bin/veyra_app ] || fail "veyra_app is not /usr/bin/veyra_app"

# A fresh user on a fresh copy of the sample data; the stand-in server on a free loopback port
# with its request counters.
home=$scratch/home
mkdir -p "$home" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
cp -r server/sample "$scratch/data"
"$server_binary" --host 127.0.0.1 --port 0 --data "$scratch/data" --test-mode \
    >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
cleanup() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    if installed; then apt-get purge -y veyra >/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 100); do
    url=$(sed -n 's|^listening on \(http://127\.0\.0\.1:[0-9]*\)$|\1|p' "$scratch/server.out")
    [ -n "$url" ] && break
    kill -0 "$server_pid" 2>/dev/null || fail "the server did not start: $(cat "$scratch/server.err")"
    sleep 0.1
done
[ -n "$url" ] || fail "the server named no address"

# The catalog requests the server has received. The same function is written into the script
# that runs under xvfb-run, which starts it through /bin/sh, so it cannot be exported.
# shellcheck disable=SC2016 # expanded where the function runs
catalog_function='catalog_requests() {
    python3 -c "import json, sys, urllib.request
print(json.load(urllib.request.urlopen(sys.argv[1] + \"/__stats\", timeout=10))[\"catalog\"])" "$url"
}'
eval "$catalog_function"

as_user=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime"
    LANG=C.UTF-8 VEYRA_SERVER_URL="$url")
echo veyra2026 | "${as_user[@]}" /usr/bin/veyra_inspect login --server "$url" --account demo \
    >"$scratch/login.out" || fail "the installed veyra_inspect could not log in"
grep -q '^selection: ' "$scratch/login.out" || fail "login printed no selection: $(cat "$scratch/login.out")"
before=$(catalog_requests)
[ "$before" -ge 1 ] || fail "the server counted no catalog request from veyra_inspect"

# The installed application on a virtual X display (no TCP listener): its window appears,
# mapped and titled, from this process; it replays the saved session against the server and
# is still running afterwards.
{
    echo 'set -u'
    echo "$catalog_function"
    cat <<'SCRIPT'
# "$@" is the user's clean environment (env -i ...); the display comes from xvfb-run.
"$@" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" /usr/bin/veyra_app >"$SCRATCH/app.out" 2>&1 &
app=$!
status=0
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^VeyraV1\.1-windows$' | head -n1)
if [ -z "$window" ]; then
    echo "FAIL: no visible window named VeyraV1.1-windows" >&2
    xwininfo -root -tree >&2
    status=1
else
    xwininfo -id "$window" | tee "$SCRATCH/window.txt"
    grep -q 'Map State: IsViewable' "$SCRATCH/window.txt" || { echo "FAIL: not mapped" >&2; status=1; }
    owner=$(xdotool getwindowpid "$window" 2>/dev/null || true)
    [ "$owner" = "$app" ] || { echo "FAIL: the window is process ${owner:-?}'s, not $app's" >&2; status=1; }
    # The desktop entry's StartupWMClass is what the window says it is, so a launcher
    # matches the running window to its entry.
    xprop -id "$window" WM_CLASS | tee -a "$SCRATCH/window.txt"
    grep -qF "\"$WM_CLASS\"" <(xprop -id "$window" WM_CLASS) ||
        { echo "FAIL: WM_CLASS does not hold \"$WM_CLASS\"" >&2; status=1; }
    for _ in $(seq 300); do
        [ "$(catalog_requests)" -gt "$BEFORE" ] && break
        sleep 0.1
    done
    [ "$(catalog_requests)" -gt "$BEFORE" ] ||
        { echo "FAIL: veyra_app sent no catalog request to the server" >&2; status=1; }
    kill -0 "$app" 2>/dev/null || { echo "FAIL: veyra_app ended early" >&2; status=1; }
fi
kill "$app" 2>/dev/null
wait "$app"
exit "$status"
SCRIPT
} >"$scratch/run_app.sh"
WM_CLASS=$(sed -n 's/^StartupWMClass=//p' "$unpacked/usr/share/applications/$app_id.desktop")
[ -n "$WM_CLASS" ] || fail "the desktop entry names no StartupWMClass"
export SCRATCH=$scratch BEFORE=$before WM_CLASS url
xvfb-run --auto-servernum --server-args='-screen 0 1280x1024x24 -nolisten tcp' \
    bash "$scratch/run_app.sh" "${as_user[@]}" ||
    fail "the installed veyra_app did not run: $(cat "$scratch/app.out")"
echo "veyra_app ran against $url: catalog requests $before -> $(catalog_requests)"

apt-get purge -y veyra
! installed || fail "veyra is still installed after apt-get purge"
if dpkg -L veyra >/dev/null 2>&1; then
    fail "dpkg still lists files of veyra after the purge"
fi
for path in "${owned[@]}"; do
    [ "$path" = /. ] && continue
    if printf '%s\n' "${preexisting[@]}" | grep -xF "$path" >/dev/null; then
        [ -d "$path" ] || fail "$path, present before the install, is gone"
    else
        [ ! -e "$path" ] || fail "$path is left after apt-get purge"
    fi
done
echo "installed ${#owned[@]} paths; purge left only the ${#preexisting[@]} that were there before"
