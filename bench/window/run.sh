#!/usr/bin/env bash
# Measures the window's transport in the real window under Xvfb: the page runs transport.js through
# the smoke test hook and prints its figures; the window adds the page process's memory.
# Usage: bench/window/run.sh [tolvik program]   (default: build/src/shell/tolvik)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/src/shell/tolvik}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
TOLVIK_DATA=$work/data TOLVIK_SMOKE_TEST=$here/transport.js \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$program" 2>"$work/stderr.txt" |
  sed -n 's/^console: bench: //p; s/^smoke-hook: \(memory .*\)/\1/p'
