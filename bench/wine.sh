#!/usr/bin/env bash
# The Win32 window's keystroke latency under Wine (bench/win32_bench.cpp),
# on a private X server and Wine prefix:
#   bench/wine.sh [cross-build-dir] [rounds] [view]   (defaults: build/windows/cross, 3)
# With `view`, only the preview view's own figures (the key table takes minutes).
# The cross-build folder is the one scripts/windows.sh makes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/windows/cross}
rounds=${2:-3}
mode=${3:-}
cmake --build "$build" -j2 --target win32_bench >/dev/null
exec "$here/../scripts/with-wine.sh" --session \
  "$here/../scripts/with-wine.sh" "$build/desktop/win32/win32_bench.exe" "$rounds" $mode
