#!/usr/bin/env bash
# Converts the same documents with two builds of the filter and compares, for every
# document, standard output, the exit code and every picture file, byte for byte.
# Documents: every file of ../shared/corpus (when present), tests/fixtures/*.rtf, and
# generated documents (../shared/bench/gen_rtf.py, text and pictures mixes, when present).
# Usage: scripts/compare.sh OLD_BIN_DIR NEW_BIN_DIR
# Each BIN_DIR holds rtf2html; documents are packed with NEW_BIN_DIR/rtf2html-pack.
# Prints one line per difference and a summary; exits 1 when anything differs.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OLD_BIN_DIR NEW_BIN_DIR" >&2; exit 2; }
old=$(cd "$1" && pwd)/rtf2html
new=$(cd "$2" && pwd)/rtf2html
pack=$(cd "$2" && pwd)/rtf2html-pack
cd "$(dirname "${BASH_SOURCE[0]}")/.."
for b in "$old" "$new" "$pack"; do
  [ -x "$b" ] || { echo "missing $b" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

docs=()
if [ -d ../shared/corpus ]; then
  while IFS= read -r -d '' f; do docs+=("$f"); done < <(find ../shared/corpus -type f -print0 | sort -z)
fi
for f in tests/fixtures/*.rtf; do docs+=("$f"); done
if [ -f ../shared/bench/gen_rtf.py ]; then
  mkdir -p "$work/gen"
  for case_args in "0.05 1 text" "0.2 2 text" "1 3 text" "0.3 4 pictures" "1 5 pictures"; do
    set -- $case_args
    g="$work/gen/gen-$1-$2-$3.rtf"
    python3 ../shared/bench/gen_rtf.py --mix "$3" "$1" "$2" -o "$g" 2>/dev/null && docs+=("$g")
  done
fi

run() { # binary input dir
  mkdir -p "$3"
  (cd "$3" && "$1" < "$2" > stdout; echo $? > exit)
}

total=0
differ=0
for doc in "${docs[@]}"; do
  total=$((total + 1))
  "$pack" "$doc" > "$work/in.b64" 2>/dev/null
  rm -rf "$work/old" "$work/new"
  run "$old" "$work/in.b64" "$work/old"
  run "$new" "$work/in.b64" "$work/new"
  if ! diff -r -q "$work/old" "$work/new" > "$work/diff" 2>&1; then
    differ=$((differ + 1))
    echo "DIFFERS: $doc"
    sed 's/^/    /' "$work/diff"
  fi
done
echo "compared $total documents: $((total - differ)) identical, $differ differ"
[ "$differ" -eq 0 ]
