#!/usr/bin/env bash
# Builds bbcolour for 64-bit Windows on Debian 12: cross-compiled with
# MinGW-w64, statically linked, into build/windows: bbcolour-cli.exe (and
# bbcolour.exe once desktop/win32 exists) and the portable
# bbcolour-VERSION-win64.zip. Installs what is missing first.
#
#   scripts/windows.sh          the programs and the zip
#   scripts/windows.sh --test   also the test programs, run under Wine, and
#                               bbcolour-cli.exe held against the Linux one
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/windows
cross=$out/cross
jobs=-j2  # the machines this runs on have 2 cores, shared

test=false
case "${1:-}" in
  "") ;;
  --test) test=true ;;
  *) echo "usage: scripts/windows.sh [--test]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=false
refresh() {
  $updated || { $sudo apt-get update -qq; updated=true; }
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Installs those of the packages that are missing.
need() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  refresh
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

packages=(
  # the cross compiler (posix flavour: the win32 one has no std::mutex), the build and the zip
  g++-mingw-w64-x86-64-posix cmake make pkg-config zip
  # GMP from Debian's source package: its native build helpers and autotools
  dpkg-dev gcc g++ autoconf automake libtool m4
  # running the programs: 64-bit Wine, a virtual display, a font with Chinese
  wine64 wine xvfb xauth
  # a serif font for the preview (Wine has no Times New Roman) and the
  # fallback fonts with Arabic and Hebrew
  fonts-dejavu-core
)
installed fonts-noto-cjk || packages+=(fonts-wqy-zenhei)
window=false
[ -f desktop/win32/CMakeLists.txt ] && window=true
$window && packages+=(librsvg2-bin icoutils)  # the window's icon: drawn from its SVG at each size, packed
if $test; then
  # the test programs (GoogleTest's sources), and the Linux bbcolour-cli
  # that the Windows programs are compared with, in the zh_CN locale too
  packages+=(googletest libicu-dev libgmp-dev gettext locales)
  # the window's end-to-end tests drive it from outside
  $window && packages+=(python3 openbox xdotool xclip x11-utils imagemagick)
fi
need "${packages[@]}"
# Installing Wine can upgrade libc and drop generated locales: zh_CN.UTF-8
# is made (again) afterwards.
if $test && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# GMP: Debian has no MinGW build of it, so it is built here once from
# Debian's own source (with Debian's patches) and kept under $out/gmp. Full
# GMP rather than mini-gmp: the engine uses gmpxx's C++ classes (mini-gmp
# has none), and the same library with the same algorithms on both systems
# gives the same results at the same speed.
gmp=$out/gmp
build_gmp() {
  # apt-get source needs a deb-src line for bookworm main.
  if ! apt-get source --print-uris gmp >/dev/null 2>&1; then
    local mirror
    mirror=$(sed -n 's/^URIs: *\([^ ]*debian\/\?\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
      "${mirror:-http://deb.debian.org/debian}" /usr/share/keyrings/debian-archive-keyring.gpg |
      $sudo tee /etc/apt/sources.list.d/bookworm-src.sources || return 1
    updated=false
    refresh || return 1
  fi
  rm -rf "$out/gmp-source" "$gmp"
  mkdir -p "$out/gmp-source"
  (cd "$out/gmp-source" && apt-get source gmp) || return 1
  local source
  source=$(find "$out/gmp-source" -mindepth 1 -maxdepth 1 -type d -name 'gmp-*')
  # Debian's unpacked source (its patches applied) configures only after
  # autoreconf: the plain tarball lacks doc/Makefile.in.
  (cd "$source" && autoreconf -fi &&
    ./configure --build="$(gcc -dumpmachine)" --host=x86_64-w64-mingw32 --prefix="$root/$gmp" \
      --disable-shared --enable-static --enable-cxx \
      CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix &&
    make $jobs && make install) || return 1
  rm -rf "$out/gmp-source"
}
if [ ! -f "$gmp/lib/libgmpxx.a" ] || [ ! -f "$gmp/lib/pkgconfig/gmpxx.pc" ]; then
  echo "Building GMP for MinGW (once; kept in $gmp, log in $out/gmp.log)"
  mkdir -p "$out"
  if ! build_gmp >"$out/gmp.log" 2>&1; then
    tail -n 30 "$out/gmp.log" >&2
    rm -rf "$gmp"
    exit 1
  fi
fi

# The Linux bbcolour-cli that the tests compare the Windows programs with,
# from the same sources.
if $test; then
  cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DBBCOLOUR_DESKTOP=OFF -DBBCOLOUR_BENCHMARKS=OFF \
    -DBBCOLOUR_TESTS=OFF >/dev/null
  cmake --build "$out/native" $jobs --target bbcolour-cli >/dev/null
fi
# The cross-build: the same source tree, without Qt (the window on Windows
# is desktop/win32) and without benchmarks; the tests only when asked for,
# so that the programs alone need neither GoogleTest nor Python.
if $test; then
  tests=(-DBBCOLOUR_TESTS=ON -DBBCOLOUR_NATIVE_CLI="$root/$out/native/cli/bbcolour-cli")
else
  tests=(-DBBCOLOUR_TESTS=OFF)
fi
cmake -S . -B "$cross" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DBBCOLOUR_MINGW_PREFIX="$root/$gmp" -DBBCOLOUR_DESKTOP=OFF -DBBCOLOUR_BENCHMARKS=OFF "${tests[@]}" >/dev/null
# Each program and where the build leaves it.
declare -A programs=([bbcolour-cli]=cli)
$window && programs[bbcolour]=desktop/win32
cmake --build "$cross" $jobs --target "${!programs[@]}"

# The programs, stripped, beside the zip that carries them. The same sources
# give the same bytes: every time in them is the last commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
name=bbcolour-$version-win64
rm -rf "${out:?}/$name" "$out/$name.zip"
mkdir -p "$out/$name"
for program in "${!programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$out/$program.exe" "$cross/${programs[$program]}/$program.exe"
  cp "$out/$program.exe" "$out/$name/"
done
# Texts for Notepad: UTF-8 with a byte-order mark, CR LF line ends.
notepad() { { printf '\357\273\277'; sed 's/$/\r/' "$1"; } >"$2"; }
notepad data/windows/README.txt "$out/$name/README.txt"
notepad LICENSE "$out/$name/LICENSE.txt"
# zip keeps local times and, with -X, no extra fields: UTC makes them one.
find "$out/$name" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out" && TZ=UTC0 zip -q -X -9 -r "$name.zip" "$name")
rm -rf "${out:?}/$name"
ls -l "$out"/*.exe "$out/$name.zip"

if $test; then
  # The zip's README names no file that is not in the zip.
  python3 - "$out/$name.zip" data/windows/README.txt <<'EOF'
import re, sys, zipfile
packed = {n.rsplit("/", 1)[-1] for n in zipfile.ZipFile(sys.argv[1]).namelist()}
named = set(re.findall(r"[\w.-]+\.(?:exe|txt)\b", open(sys.argv[2], encoding="utf-8").read()))
sys.exit(f"README.txt names files the zip lacks: {sorted(named - packed)}" if named - packed else 0)
EOF
  cmake --build "$cross" $jobs
  # Every test under Wine shares one prefix, made for this run and removed after it.
  # Now and then, under load, a program dies as Wine starts it, before
  # printing anything (a unit test or two in some runs: 0.01 s, no output);
  # a test that fails is run once more, and its first failure stays in the
  # log above.
  scripts/with-wine.sh --session ctest --test-dir "$cross" --output-on-failure --repeat until-pass:2 $jobs
fi
