#!/usr/bin/env bash
# Installs what is missing, builds into build/ and converts the bundled sample document
# (or the RTF file given as the argument). Pictures are written to the current directory.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
input="${1:-$repo/samples/sample.rtf}"
(cd "$repo" && scripts/setup.sh && cmake -S . -B build >/dev/null && cmake --build build -j2 >/dev/null)
"$repo/build/rtf2html-pack" "$input" | "$repo/build/rtf2html"
