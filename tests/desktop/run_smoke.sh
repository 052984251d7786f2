#!/usr/bin/env bash
# The desktop smoke test: starts the real program under Xvfb in a fresh data folder; the page runs
# smoke.js (through the window's test hook), which calls bridge operations, has a menu item chosen
# and ends the program through File > Exit. Also checks that a start-up failure ends the program
# with a trace before any window, and that a missing display is reported in plain words.
# Usage: run_smoke.sh <tolvik program> <output folder for the screenshots and logs>
set -uo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed (Debian package xvfb); skipping the desktop smoke test"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/home"
mkdir -m 700 "$work/runtime"
rm -f "$out"/*.png "$out"/*.txt

# What Qt WebEngine needs as root on a machine without a GPU.
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
unset QT_QPA_PLATFORM TOLVIK_SMOKE_TEST TOLVIK_SMOKE_SHOT APPDATA

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# 1. The whole round through the window.
status=0
TOLVIK_DATA=$work/data TOLVIK_SMOKE_TEST=$here/smoke.js TOLVIK_SMOKE_SHOT=$out/window.png \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$program" >"$out/stdout.txt" 2>"$out/stderr.txt" || status=$?
cat "$out/stdout.txt"
[ "$status" -eq 0 ] || fail "the program ended with status $status (standard error: $out/stderr.txt)"
grep -q '^console: smoke: passed$' "$out/stdout.txt" || fail "the page's checks did not all pass"
grep -q '^smoke-hook: dialog "Open" shown' "$out/stdout.txt" || fail "no open dialog was shown"
grep -q '^smoke-hook: menu About chosen$' "$out/stdout.txt" || fail "the About item was not chosen"
grep -q '^smoke-hook: menu Exit chosen$' "$out/stdout.txt" || fail "the Exit item was not chosen"
[ -s "$out/window.png" ] || fail "no screenshot of the window"
[ -f "$work/data/keyways.json" ] || fail "start-up did not write keyways.json"
ls "$work/data/projects/"*.json >/dev/null 2>&1 || fail "start-up did not write the sample project"

# 2. A data folder that cannot be made (TOLVIK_DATA names a file): a trace, a non-zero status,
#    and no window (a window would wait for a user; the test's time limit would end it).
touch "$work/not-a-folder"
status=0
TOLVIK_DATA=$work/not-a-folder xvfb-run -a "$program" >"$out/start-failure-stdout.txt" \
  2>"$out/start-failure-stderr.txt" || status=$?
[ "$status" -ne 0 ] || fail "a data folder that cannot be made did not stop the start"
grep -q 'Error: ' "$out/start-failure-stderr.txt" || fail "a failed start wrote no trace"

# 3. No display at all: one plain sentence, no crash.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY TOLVIK_DATA=$work/data "$program" >/dev/null 2>"$out/no-display.txt" || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status"
grep -q 'found no display' "$out/no-display.txt" || fail "without a display the program did not say so"

if [ "$failed" -ne 0 ]; then
  echo "--- standard error of the window run:"
  tail -n 40 "$out/stderr.txt"
  exit 1
fi
echo "desktop smoke test passed; screenshots in $out"
