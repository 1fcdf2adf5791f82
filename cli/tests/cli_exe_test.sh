#!/usr/bin/env bash
# bbcolour-cli.exe under Wine against the Linux bbcolour-cli built from the
# same sources, on the cases of cli_process_test.cpp and a few of Windows'
# own: standard output and standard error must agree byte for byte, and
# the exit status too.
#   cli_exe_test.sh LINUX_CLI WINDOWS_CLI.exe WINE_RUNNER
set -uo pipefail
linux=$1 exe=$2 wine=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/bbcolour-cli-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The inputs: files named after what they hold.
printf 'a\344\270\255\r\n' >utf8
printf 'ab' >ab
printf 'ab' >'中文 😀.txt'
printf '\326\320\224\071\374\066' >gb18030
printf '{\326\320' >gbk
printf ']\360\237\230\200' >emoji
printf 'abc\377' >bad-utf8
printf 'a\000' >nul
printf '\224\071\374\066' >bad-gbk
: >empty
mkdir folder
for _ in $(seq 40000); do printf 'a{b\344\270\255~\r\n'; done >large-utf8
for _ in $(seq 40000); do printf 'a{b\326\320~\r\n'; done >large-gb18030
printf '\357\273\277a\344\270\255\r\n' >utf8-marked
printf '\377\376a\000\055\116\075\330\000\336' >utf16le
printf '\376\377\000a\116\055\330\075\336\000' >utf16be
printf '\204\061\225\063\326\320' >gb18030-marked
printf '\377\376a\000\075\330' >bad-utf16
perl -CO -e 'no warnings; print chr for 1 .. 0xD7FF, 0xE000 .. 0x10FFFF' >every-character

{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE every-character; } >every-character-utf16

failures=0
# check NAME LOCALE STDIN [ARGS...]: both programs, the same way.
check() {
  local name=$1 locale=$2 input=$3
  shift 3
  env -u LANGUAGE LC_ALL="$locale" "$linux" "$@" <"$input" >linux.out 2>linux.err
  local linux_status=$?
  env -u LANGUAGE LC_ALL="$locale" "$wine" "$exe" "$@" <"$input" >exe.out 2>exe.err
  local exe_status=$?
  compare "$name" "$linux_status" "$exe_status"
}
compare() {
  if [ "$2" = "$3" ] && cmp -s linux.out exe.out && cmp -s linux.err exe.err; then
    echo "ok    $1"
  else
    failures=$((failures + 1))
    echo "FAIL  $1: exit status $2 on Linux, $3 on Windows"
    cmp linux.out exe.out | sed 's/^/      stdout: /'
    cmp linux.err exe.err | sed 's/^/      stderr: /'
    echo "      Linux stderr:   $(head -c 300 linux.err)"
    echo "      Windows stderr: $(head -c 300 exe.err)"
  fi
}

check colours-utf8-from-stdin C.UTF-8 utf8
check reads-a-file C.UTF-8 empty ab
check options-end-at-double-dash C.UTF-8 empty --encoding utf-8 -- ab
check unicode-file-name C.UTF-8 empty '中文 😀.txt'
check dash-is-stdin C.UTF-8 utf8 -
check passes-gb18030-through C.UTF-8 gb18030 --encoding gb18030
check passes-gbk-through C.UTF-8 gbk --encoding=gbk
check preview-html C.UTF-8 emoji --html
check empty-input C.UTF-8 empty
check large-input-utf8 C.UTF-8 large-utf8
check large-input-gb18030 C.UTF-8 large-gb18030 --encoding gb18030
check every-character C.UTF-8 every-character
check every-character-html C.UTF-8 every-character --html
check utf8-mark-dropped C.UTF-8 utf8-marked
check utf16le C.UTF-8 utf16le
check utf16be-as-gbk C.UTF-8 utf16be --encoding gbk
check gb18030-mark-to-utf8 C.UTF-8 gb18030-marked
check every-character-utf16 C.UTF-8 every-character-utf16
check invalid-utf16 C.UTF-8 bad-utf16
check chinese-gbk-lacks zh_CN.UTF-8 utf16le --encoding gbk
check invalid-utf8 C.UTF-8 bad-utf8
check nul-byte C.UTF-8 nul
check invalid-gbk C.UTF-8 bad-gbk --encoding gbk
check invalid-gb18030 C.UTF-8 bad-utf8 --encoding gb18030
check missing-file C.UTF-8 empty no-such-file
check folder C.UTF-8 empty folder
check unknown-option C.UTF-8 empty --colour
check unknown-encoding C.UTF-8 empty --encoding latin1
check encoding-without-value C.UTF-8 empty --encoding
check two-files C.UTF-8 empty a b
check help C.UTF-8 empty --help
check version C.UTF-8 empty --version
check chinese-unknown-option zh_CN.UTF-8 empty --colour
check chinese-invalid-utf8 zh_CN.UTF-8 bad-utf8
check chinese-help zh_CN.UTF-8 empty --help
check chinese-missing-file zh_CN.UTF-8 empty no-such-file
check chinese-folder zh_CN.UTF-8 empty folder
check chinese-unicode-option zh_CN.UTF-8 empty --颜色
check c-locale-is-english C empty --colour

# --output: each program in a folder of its own that holds the same files
# before; after, both folders must hold the same names and bytes.
check_output() {
  local name=$1 locale=$2 input=$3
  shift 3
  rm -rf L E
  mkdir -p "L/folder/$long" "E/folder/$long"
  printf old >L/kept
  printf old >E/kept
  (cd L && env -u LANGUAGE LC_ALL="$locale" "$linux" "$@" <"../$input" >../linux.out 2>../linux.err)
  local linux_status=$?
  (cd E && env -u LANGUAGE LC_ALL="$locale" "$wine" "$exe" "$@" <"../$input" >../exe.out 2>../exe.err)
  local exe_status=$?
  (cd L && find . | sort && find . -type f -print0 | sort -z | xargs -0 cat) >>linux.out
  (cd E && find . | sort && find . -type f -print0 | sort -z | xargs -0 cat) >>exe.out
  compare "$name" "$linux_status" "$exe_status"
}
# A folder path far beyond Windows' old limit of 260 characters.
long=$(printf 'a-folder-with-a-rather-long-name-%02d/' $(seq 12))
check_output output-file C.UTF-8 utf8 -o '输出 😀.txt'
check_output output-long-path C.UTF-8 utf8 -o "folder/$long/输出 😀.txt"
check_output output-replaces-file C.UTF-8 gb18030 --html --encoding=gb18030 --output=kept
check_output output-of-utf16 C.UTF-8 utf16le --output kept
check_output output-kept-on-invalid-input C.UTF-8 bad-utf8 -o kept
check_output output-in-missing-folder zh_CN.UTF-8 utf8 -o no-such-folder/out
check_output output-is-a-folder C.UTF-8 utf8 -o folder

# Killed while it reads, the Windows program leaves the file it replaces as
# it was and nothing beside it: its new file goes with its handle.
rm -rf E fifo && mkdir E && printf old >E/kept && mkfifo fifo
(cd E && exec "$wine" "$exe" -o kept <../fifo >/dev/null 2>&1) &
runner=$!
exec 3>fifo
printf ab >&3
for _ in $(seq 300); do [ -n "$(ls -A E | grep -v '^kept$')" ] && break; sleep 0.1; done
new_file=$(ls -A E | grep -v '^kept$')
for process in $(pgrep -P "$runner"); do kill -9 "$process"; done
wait "$runner" 2>/dev/null
exec 3>&-
for _ in $(seq 300); do [ "$(ls -A E)" = kept ] && break; sleep 0.1; done
if [ -n "$new_file" ] && [ "$(ls -A E)" = kept ] && [ "$(cat E/kept)" = old ]; then
  echo "ok    output-of-killed-run-left-alone"
else
  failures=$((failures + 1))
  echo "FAIL  output-of-killed-run-left-alone: new file '$new_file'; after: $(ls -A E | tr '\n' ' ')"
fi

# LANGUAGE as gettext reads it: ignored in the C locale (but not in
# C.UTF-8), else its first entry with a catalogue wins.
for language in zh_CN en en:zh_CN C:zh_CN; do
  for locale in C C.UTF-8 zh_CN.UTF-8; do
    LANGUAGE=$language LC_ALL=$locale "$linux" --colour >linux.out 2>linux.err </dev/null
    linux_status=$?
    LANGUAGE=$language LC_ALL=$locale "$wine" "$exe" --colour >exe.out 2>exe.err </dev/null
    compare "language-$language-in-$locale" "$linux_status" $?
  done
done

# A full output device: the same error, in both languages.
for locale in C.UTF-8 zh_CN.UTF-8; do
  env -u LANGUAGE LC_ALL=$locale "$linux" <ab >/dev/full 2>linux.err
  linux_status=$?
  env -u LANGUAGE LC_ALL=$locale "$wine" "$exe" <ab >/dev/full 2>exe.err
  exe_status=$?
  : >linux.out
  : >exe.out
  compare "full-output-device-$locale" "$linux_status" "$exe_status"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
