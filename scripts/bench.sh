#!/usr/bin/env bash
# End-to-end throughput and peak memory of the filter on generated text documents of
# two sizes, the second ten times the first; prints MB/s and peak resident memory.
# Usage: scripts/bench.sh [MEGABYTES]   (default 5, so 5 MB and 50 MB of RTF)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
MB=${1:-5}
BUILD=${BUILD:-build}
[ -x "$BUILD/rtf2html" ] || { echo "build first: cmake -S . -B build && cmake --build build -j2" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package: time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A document of formatted paragraphs: runs of several styles, escapes, Unicode, links.
generate() { # bytes -> stdout
  awk -v target="$1" 'BEGIN {
    printf "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset204 Times New Roman Cyr;}}";
    printf "{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}\n";
    n = 0; size = 150;
    while (size < target) {
      line = sprintf("\\pard\\li%d\\sb120\\qj\\f0\\fs%d Paragraph %d with {\\b bold}, {\\i italic}, {\\cf1 red}, caf\\\047e9, {\\f1 \\u1087?\\u1088?} and {\\field{\\*\\fldinst HYPERLINK \"http://example.com/%d\"}{\\fldrslt {\\ul\\cf2 a link}}} text.\\par\n", (n % 4) * 360, 20 + (n % 3) * 4, n, n);
      printf "%s", line; size += length(line); n++;
    }
    print "}";
  }'
}

run() { # megabytes
  local bytes=$(( $1 * 1024 * 1024 ))
  generate "$bytes" > "$work/doc.rtf"
  "$BUILD/rtf2html-pack" "$work/doc.rtf" > "$work/doc.b64"
  local size; size=$(stat -c %s "$work/doc.rtf")
  ( cd "$work" && /usr/bin/time -f '%e %M' -o time.txt "$OLDPWD/$BUILD/rtf2html" < doc.b64 > out.html )
  read -r secs kb < "$work/time.txt"
  awk -v s="$size" -v t="$secs" -v kb="$kb" 'BEGIN {
    printf "%8.1f MB RTF  %7.2f s  %7.1f MB/s  peak %7.1f MB\n", s/1048576, t, (t > 0 ? s/1048576/t : 0), kb/1024 }'
}

run "$MB"
run "$(( MB * 10 ))"
