#!/usr/bin/env bash
# End-to-end speed and peak memory of the filter on generated documents, each beside the
# floor measured in the same run: `base64 -d | inflate_floor`, the least any reader of
# the envelope pays. Documents come from ../shared/bench/gen_rtf.py (10 MB and 50 MB of
# text, 10 MB with pictures); without it, from a small built-in generator.
# Usage: scripts/bench.sh [RUNS]   (default 3; the fastest run of each counts)
# Environment: BUILD (default build), SIZES (default "10 50"), PICTURES (default 10; 0
# skips the pictures document).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
RUNS=${1:-3}
BUILD=$(cd "${BUILD:-build}" && pwd)
SIZES=${SIZES:-10 50}
PICTURES=${PICTURES:-10}
for b in "$BUILD/rtf2html" "$BUILD/rtf2html-pack" "$BUILD/bench/inflate_floor"; do
  [ -x "$b" ] || { echo "build first: cmake -S . -B build && cmake --build build -j2 ($b missing)" >&2; exit 1; }
done
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen=../shared/bench/gen_rtf.py

# A document of formatted paragraphs, for trees without the shared generator.
generate_builtin() { # megabytes -> stdout
  awk -v target="$(( $1 * 1000000 ))" 'BEGIN {
    printf "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}";
    printf "{\\colortbl ;\\red200\\green0\\blue0;}\n";
    n = 0; size = 100;
    while (size < target) {
      line = sprintf("\\pard\\li%d\\f0\\fs%d Paragraph %d with {\\b bold}, {\\cf1 red}, caf\\\047e9.\\par\n", (n % 4) * 360, 20 + (n % 3) * 4, n);
      printf "%s", line; size += length(line); n++;
    }
    print "}";
  }'
}

now() { date +%s.%N; }

# Fastest of RUNS wall times of a command line run by bash in $work/run.
fastest() { # command
  local best="" t0 t1 t
  for _ in $(seq "$RUNS"); do
    rm -rf "$work/run" && mkdir "$work/run"
    t0=$(now)
    (cd "$work/run" && bash -c "$1")
    t1=$(now)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

printf '%-18s %9s %9s %8s %9s %7s %10s %10s\n' document "RTF MB" "floor s" "filter s" "MB/s" "x floor" "peak MB" "limit MB"
bench() { # name rtf-file
  local name=$1 rtf=$2
  "$BUILD/rtf2html-pack" "$rtf" > "$work/doc.b64"
  local size; size=$(stat -c %s "$rtf")
  local floor filter
  floor=$(fastest "base64 -d < '$work/doc.b64' | '$BUILD/bench/inflate_floor' > /dev/null")
  filter=$(fastest "'$BUILD/rtf2html' < '$work/doc.b64' > '$work/out.html'")
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && /usr/bin/time -f '%M' -o "$work/mem.txt" "$BUILD/rtf2html" < "$work/doc.b64" > "$work/out.html")
  local kb; kb=$(cat "$work/mem.txt")
  local html; html=$(stat -c %s "$work/out.html")
  awk -v n="$name" -v s="$size" -v f="$floor" -v t="$filter" -v kb="$kb" -v h="$html" 'BEGIN {
    mb = s / 1e6
    printf "%-18s %9.1f %9.3f %8.3f %9.1f %7.1f %10.1f %10.1f\n", n, mb, f, t, mb / t, t / f, kb / 1024, (1.5 * (s + h) / 1048576) + 16 }'
}

for mb in $SIZES; do
  if [ -f "$gen" ]; then
    python3 "$gen" "$mb" 1 -o "$work/text$mb.rtf" 2>/dev/null
  else
    generate_builtin "$mb" > "$work/text$mb.rtf"
  fi
  bench "text ${mb} MB" "$work/text$mb.rtf"
  rm -f "$work/text$mb.rtf"
done
if [ "$PICTURES" != 0 ] && [ -f "$gen" ]; then
  python3 "$gen" --mix pictures "$PICTURES" 1 -o "$work/pictures.rtf" 2>/dev/null
  bench "pictures ${PICTURES} MB" "$work/pictures.rtf"
fi
echo "limit: 1.5 x (RTF + HTML) + 16 MB; peak from /usr/bin/time (maximum resident set)"
