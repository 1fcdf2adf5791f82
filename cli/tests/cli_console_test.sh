#!/usr/bin/env bash
# bbcolour-cli.exe in a Windows console. Wine's conhost draws the console on
# the pseudo-terminal that script(1) makes, and takes what is typed there as
# keys: the terminal stands for the console window and its keyboard.
#   cli_console_test.sh WINDOWS_CLI.exe LINUX_CLI WINE_RUNNER
set -uo pipefail
exe=$1 linux=$2 wine=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/bbcolour-cli-console.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$exe" bbcolour-cli.exe

failures=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then echo "ok    $name"; else failures=$((failures + 1)); echo "FAIL  $name"; fi
}
wait_for() {  # wait_for COMMAND: up to 60 s
  local _
  for _ in $(seq 600); do eval "$1" && return 0; sleep 0.1; done
  return 1
}
# in_console KEYS COMMAND: COMMAND (a shell command) in a console whose
# keyboard is what the function KEYS prints; the console's screen is left
# in the file screen. Ctrl+Z and Ctrl+C reach the console as keys, as on
# Windows, only when the terminal does not turn them into signals (stty).
in_console() {
  : >screen
  "$1" | timeout 120 script -qc "stty susp undef intr undef; $2; echo END-OF-RUN" /dev/null >screen
}
run_ends() { wait_for "grep -q END-OF-RUN screen"; }
# What the screen shows, without the terminal's control sequences and line ends.
shown() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' screen | tr -d '\r\n'; }
shows() { shown | grep -qF -- "$(printf '%s' "$1" | tr -d '\r\n')"; }

export LANG=zh_CN.UTF-8
unset LC_ALL LANGUAGE

# Output and messages to the console: characters, whatever the console's
# code page (437 has no Chinese), and the code page is the same after.
printf 'a\344\270\255\346\226\207' >in.txt
printf 'a\377' >bad.txt
in_console run_ends "\"$wine\" cmd /c 'chcp 437 >nul & chcp & bbcolour-cli.exe in.txt & bbcolour-cli.exe bad.txt & chcp'"
check console-shows-chinese-output shows "$("$linux" in.txt)"
check console-shows-chinese-message shows "$("$linux" bad.txt 2>&1)"
check console-code-page-unchanged test "$(shown | grep -o ': 437' | wc -l)" -eq 2

# Typed Chinese (and a character beyond the BMP) arrives whole; Ctrl+Z ends
# the input, here after text on its line. The program creates its new output
# file before it reads: once that is there, it is waiting for keys.
type_text() {
  wait_for "ls -A | grep -q '^\.typed'"
  printf '\344\270\255\346\226\207\360\237\230\200\r'
  printf 'ab\032\r'
  run_ends
}
in_console type_text "\"$wine\" cmd /c 'chcp 437 >nul & bbcolour-cli.exe -o typed.txt'"
printf '\344\270\255\346\226\207\360\237\230\200\r\nab' | "$linux" >typed-expected.txt
check console-typed-input-arrives-whole cmp -s typed.txt typed-expected.txt

# Ctrl+C while typing: nothing typed is used and no file is written. (Wine
# lets ReadConsoleW return nothing and the program go on, where Windows'
# default handler ends it: "CTRL+C and CTRL+BREAK Signals", Microsoft Learn.)
interrupt() {
  wait_for "ls -A | grep -q '^\.cancelled'"
  printf 'abc'
  # Echoed: the program is in its read, which Ctrl+C then ends.
  wait_for "shown | grep -q abc" && printf '\003'
  run_ends
}
in_console interrupt "\"$wine\" cmd /c 'bbcolour-cli.exe -o cancelled.txt & echo status %errorlevel%'"
check console-ctrl-c-writes-nothing test -z "$(ls -A | grep cancelled)"
check console-ctrl-c-fails shows "status 1"

# Started on a console of its own, as from Explorer: the usage, and the
# window stays until a key is pressed.
press_key() {
  wait_for "grep -q 'Press any key' screen" && printf x
  run_ends
}
LANG=C.UTF-8 in_console press_key "\"$wine\" bbcolour-cli.exe; echo \"status \$?\""
check console-of-its-own-shows-usage shows "$(LANG=C.UTF-8 "$linux" --help | head -n 1)"
check console-of-its-own-waits-for-a-key shows "Press any key to close this window.status 0"

echo "$failures failed"
[ "$failures" -eq 0 ]
