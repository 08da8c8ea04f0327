#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks what is installed, then builds a
# program outside the tree against it twice (CMake package, pkg-config) and runs both
# and the installed filter on fixtures whose fragments were worked out by hand.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

for f in bin/rtf2html bin/rtf2html-pack include/rtf2html/rtf2html.h include/rtf2html/sink.h \
         include/rtf2html/version.h share/man/man1/rtf2html.1 share/man/man1/rtf2html-pack.1; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
lib=$(find "$prefix" -name librtf2html.a)
pc=$(find "$prefix" -name rtf2html.pc)
config=$(find "$prefix" -name rtf2htmlConfig.cmake)
version=$(find "$prefix" -name rtf2htmlConfigVersion.cmake)
[ -n "$lib" ] && [ -n "$pc" ] && [ -n "$config" ] && [ -n "$version" ] ||
  fail "library, pkg-config file or CMake package missing"
grep -q "^prefix=$prefix\$" "$pc" || fail "rtf2html.pc does not name the prefix"
[ "$("$prefix/bin/rtf2html" --version)" = "rtf2html 1.0.0" ] || fail "rtf2html --version"
if command -v man > /dev/null; then
  for page in rtf2html rtf2html-pack; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2> "$work/man.err" | grep -q "EXIT STATUS" ||
      fail "man page $page does not render"
    [ ! -s "$work/man.err" ] || fail "man page $page: $(cat "$work/man.err")"
  done
fi

# The CMake package.
cmake -S "$src/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release > "$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "configure"; }
cmake --build "$work/consumer" > "$work/consumer-build.log" 2>&1 ||
  { cat "$work/consumer-build.log"; fail "build with the CMake package"; }

# pkg-config.
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs rtf2html) || fail "pkg-config"
# shellcheck disable=SC2086
g++ -std=c++20 "$src/tests/install/consumer/consumer.cpp" -o "$work/consumer-pc" $flags ||
  fail "build with pkg-config"

fixtures=$src/tests/fixtures
check() { # name expected-status command...
  local name=$1 status=$2
  shift 2
  mkdir -p "$work/run"
  rm -rf "$work/run"/*
  local got=0
  "$@" > "$work/out" || got=$?
  [ "$got" = "$status" ] || fail "$name: exit $got, expected $status"
  cmp -s "$work/out" "$fixtures/$name.html" || fail "$name: fragment differs (${*:1:1})"
}
for name in small-document unclosed-group picture-dib; do
  status=0
  [ -e "$fixtures/$name.exit" ] && status=$(cat "$fixtures/$name.exit")
  check "$name" "$status" "$work/consumer/consumer" "$fixtures/$name.rtf" "$work/run"
  check "$name" "$status" "$work/consumer-pc" "$fixtures/$name.rtf" "$work/run"
  check "$name" "$status" bash -c "cd '$work/run' && '$prefix/bin/rtf2html-pack' '$fixtures/$name.rtf' | '$prefix/bin/rtf2html'"
done
[ -s "$work/run/1.jpg" ] || fail "picture-dib: no 1.jpg in the folder"
echo "install test passed"
