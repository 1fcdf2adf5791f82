#!/usr/bin/env bash
# Runs Windows programs under 64-bit Wine without touching the user's home:
# Wine's prefix, HOME and the XDG folders live in a temporary folder, Wine's
# menu builder is off, and its log is quiet.
#
#   scripts/with-wine.sh PROGRAM.exe [ARGS...]
#       runs one program in a prefix made for it (4-10 s) and removed after;
#   scripts/with-wine.sh --session COMMAND [ARGS...]
#       makes one prefix, a persistent wineserver and a private X server
#       (Xvfb) for everything COMMAND runs through this script (ctest, with
#       this script as its emulator), and removes them when COMMAND ends.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# Creating a prefix would otherwise write menus, desktop entries and MIME
# types under ~/.local/share and ~/.config.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

# Points Wine and everything it starts at the session folder $1.
use_session() {
  export WINEPREFIX=$1/prefix HOME=$1/home
  export XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share XDG_CACHE_HOME=$1/home/.cache
  mkdir -p "$HOME"
  [ ! -f "$1/display" ] || export DISPLAY=":$(cat "$1/display")"
}

# Makes the prefix once, whoever comes first. Wine's .NET and HTML engines
# are not in Debian: their installers are skipped rather than asked for.
make_prefix() {
  (
    flock 9
    if [ ! -f "$WINEPREFIX.ready" ]; then
      # fd 9 closed: the processes wineboot leaves running would hold the lock.
      WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mscoree,mshtml=" "$wine" wineboot --init >/dev/null 2>&1 9>&-
      touch "$WINEPREFIX.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

end_session() {
  "$wineserver" -k 2>/dev/null || true
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$1"
}

if [ "${1:-}" = --session ]; then
  shift
  [ $# -gt 0 ] || { echo "usage: with-wine.sh --session COMMAND [ARGS...]" >&2; exit 2; }
  session=$(mktemp -d "${TMPDIR:-/tmp}/bbcolour-wine.XXXXXX")
  trap 'end_session "$session"' EXIT
  trap 'exit 130' INT TERM
  # A private X server for programs with windows; -displayfd picks a free
  # display number and tells it once the server accepts connections.
  if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$session/display" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do [ -s "$session/display" ] && break; sleep 0.1; done
    [ -s "$session/display" ] || { echo "with-wine.sh: Xvfb did not start" >&2; exit 1; }
  fi
  use_session "$session"
  # The server persists until the session ends, so that each program
  # starts in a fraction of a second.
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p
  make_prefix
  export BBCOLOUR_WINE_SESSION=$session
  status=0
  "$@" || status=$?
  exit $status
fi

[ $# -gt 0 ] || { echo "usage: with-wine.sh PROGRAM.exe [ARGS...] | --session COMMAND [ARGS...]" >&2; exit 2; }
if [ -n "${BBCOLOUR_WINE_SESSION:-}" ]; then
  use_session "$BBCOLOUR_WINE_SESSION"
else
  session=$(mktemp -d "${TMPDIR:-/tmp}/bbcolour-wine.XXXXXX")
  trap 'end_session "$session"' EXIT
  trap 'exit 130' INT TERM
  use_session "$session"
fi
make_prefix
status=0
"$wine" "$@" || status=$?
exit $status
