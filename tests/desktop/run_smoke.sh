#!/usr/bin/env bash
# The desktop smoke test: starts the real program under Xvfb in a fresh data folder; the page runs
# smoke.js (through the window's test hook), which calls bridge operations, has a menu item chosen
# and ends the program through File > Exit. Also checks that a start-up failure ends the program
# with a trace before any window, and that a missing display is reported in plain words.
# The same round runs again in a tree made by `cmake --install`, where the data must land in the
# user's own data folder.
# Usage: run_smoke.sh <tolvik program> <build folder> <output folder for the screenshots and logs>
set -uo pipefail
program=$1
build=$2
out=$3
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
unset QT_QPA_PLATFORM TOLVIK_SMOKE_TEST TOLVIK_SMOKE_SHOT TOLVIK_DATA TOLVIK_TEST_DIALOGS APPDATA XDG_DATA_HOME

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# One round through the window: run_window <program> <name>; the environment chooses the data.
run_window() {
  local status=0 log=$out/$2 pid port
  # The page is reachable over the DevTools protocol, as the UI tests reach it.
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port TOLVIK_SMOKE_TEST=$here/smoke.js TOLVIK_SMOKE_SHOT=$out/$2.png \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$1" >"$log-stdout.txt" 2>"$log-stderr.txt" &
  pid=$!
  for _ in $(seq 100); do
    python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1], timeout=2).read().decode())' \
      "http://127.0.0.1:$port/json/list" >"$log-devtools.json" 2>/dev/null &&
      grep -q '"url": *"tolvik://app/index.html"' "$log-devtools.json" && break
    sleep 0.2
  done
  wait "$pid" || status=$?
  cat "$log-stdout.txt"
  grep -q '"url": *"tolvik://app/index.html"' "$log-devtools.json" ||
    fail "$2: the DevTools list did not show the page (see $log-devtools.json)"
  [ "$status" -eq 0 ] || fail "$2: the program ended with status $status (standard error: $log-stderr.txt)"
  # Closing asks the page that has attached; the page's window.close() ends the program (status 0).
  grep -q '^smoke-hook: close asked the page$' "$log-stdout.txt" || fail "$2: closing did not ask the page"
  # Links made by script are not handed to the system; the one the user clicked is, without its query.
  sed '/^smoke-hook: say script links done$/q' "$log-stdout.txt" | grep '^smoke-hook: hand over' &&
    fail "$2: a link made by script was handed to the system"
  grep -qx 'smoke-hook: hand over mailto:smoke@example.invalid' "$log-stdout.txt" ||
    fail "$2: the link the user clicked was not handed over"
  grep '^smoke-hook: hand over' "$log-stdout.txt" | grep -vqx 'smoke-hook: hand over mailto:smoke@example.invalid' &&
    fail "$2: a link was handed over with more than the mail address"
  grep -q '^console: smoke: passed$' "$log-stdout.txt" || fail "$2: the page's checks did not all pass"
  if [ -n "${TOLVIK_TEST_DIALOGS:-}" ]; then
    # The dialog hook answers in place of the dialogs: the open dialog cancelled, the page's first
    # print made into the PDF file it named, the second cancelled without a word, the third, into
    # a folder that does not exist, reported as failed.
    python3 - "$TOLVIK_TEST_DIALOGS.log" "$pdf" "$bad_pdf" <<'CHECK' || fail "$2: the dialogs were not answered as expected (see $TOLVIK_TEST_DIALOGS.log)"
import json, sys
lines = [json.loads(line) for line in open(sys.argv[1])]
assert len(lines) == 5, lines
assert lines[0].get('save') is False and lines[0]['answer'] is None, lines[0]
assert lines[1:4] == [{'print': True, 'answer': sys.argv[2]}, {'print': True, 'answer': None},
                      {'print': True, 'answer': sys.argv[3]}], lines[1:4]
assert lines[4]['box'] == 'warning' and lines[4]['text'] == 'The page could not be printed to ' + sys.argv[3] + '.', lines[4]
CHECK
    [ "$(head -c 4 "$pdf" 2>/dev/null)" = "%PDF" ] || fail "$2: the page was not printed to $pdf"
  else
    grep -q '^smoke-hook: dialog "Open" shown' "$log-stdout.txt" || fail "$2: no open dialog was shown"
    [ "$(grep -c '^smoke-hook: dialog "Print" shown' "$log-stdout.txt")" -eq 3 ] ||
      fail "$2: the page's three prints did not each show the print dialog"
  fi
  grep -q '^smoke-hook: menu About chosen$' "$log-stdout.txt" || fail "$2: the About item was not chosen"
  grep -q '^smoke-hook: menu Exit chosen$' "$log-stdout.txt" || fail "$2: the Exit item was not chosen"
  [ -s "$out/$2.png" ] || fail "$2: no screenshot of the window"
  # The native menu bar shows every menu, item and separator of the menu bar's data, in order.
  sed -n 's/^smoke-hook: menu bar //p' "$log-stdout.txt" >"$log-menu.json"
  if [ ! -x "$build/src/tools/tolvik-bridge" ]; then
    echo "$2: menu bar not compared: $build/src/tools/tolvik-bridge is not built"
  else
    "$build/src/tools/tolvik-bridge" --menu >"$log-menu-expected.json" 2>/dev/null
    python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' \
      "$log-menu.json" "$log-menu-expected.json" || fail "$2: the menu bar differs from tolvik-bridge --menu"
  fi
}

# A script outside the ui folder, which the page must not be able to load.
plant() {
  mkdir -p "$1"
  echo 'window.smokeOutside = true;' >"$1/outside.js"
}

seeded() {
  [ -f "$1/keyways.json" ] || fail "$2: start-up did not write $1/keyways.json"
  ls "$1/projects/"*.json >/dev/null 2>&1 || fail "$2: start-up did not write the sample project in $1"
}

# 1. The program in the build tree, with its data folder named by TOLVIK_DATA and its dialogs
#    answered by the dialog hook: the open dialog is cancelled, the first print goes to a PDF file,
#    the second is cancelled, the third cannot be made.
plant "$work/data"
pdf=$work/printed.pdf
bad_pdf=$work/no-such-folder/printed.pdf
printf '\n%s\n\n%s\n' "$pdf" "$bad_pdf" >"$work/answers"
TOLVIK_DATA=$work/data TOLVIK_TEST_DIALOGS=$work/answers run_window "$program" window
seeded "$work/data" window

# 2. A data folder that cannot be made (TOLVIK_DATA names a file): a trace, a non-zero status,
#    and no window (a window would wait for a user; the test's time limit would end it).
touch "$work/not-a-folder"
status=0
TOLVIK_DATA=$work/not-a-folder xvfb-run -a "$program" >"$out/start-failure-stdout.txt" \
  2>"$out/start-failure-stderr.txt" || status=$?
[ "$status" -ne 0 ] || fail "a data folder that cannot be made did not stop the start"
grep -q 'Error: ' "$out/start-failure-stderr.txt" || fail "a failed start wrote no trace"

# 3. The installed tree: the page is found beside the installed program, and the data goes to the
#    user's own data folder. Its dialogs are the native ones, shown, pictured and cancelled.
if "${CMAKE:-cmake}" --install "$build" --prefix "$work/prefix" >"$out/install.txt" 2>&1; then
  plant "$work/home/.local/share/Tolvik"
  run_window "$work/prefix/bin/tolvik" installed
  seeded "$work/home/.local/share/Tolvik" installed
else
  fail "cmake --install failed (see $out/install.txt)"
fi

# 4. No display at all: one plain sentence, no crash.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY TOLVIK_DATA=$work/data "$program" >/dev/null 2>"$out/no-display.txt" || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status"
grep -q 'found no display' "$out/no-display.txt" || fail "without a display the program did not say so"

if [ "$failed" -ne 0 ]; then
  echo "--- standard error of the window runs:"
  tail -n 30 "$out"/*-stderr.txt
  exit 1
fi
echo "desktop smoke test passed; screenshots in $out"
