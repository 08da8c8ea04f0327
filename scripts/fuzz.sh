#!/usr/bin/env bash
# Builds the libFuzzer target with clang (build-fuzz) and fuzzes the conversion for
# SECONDS (default 60) with the control-word dictionary and the fixtures as seeds.
#   scripts/fuzz.sh [SECONDS] [libFuzzer options...]
# FUZZ_CORPUS (default build-fuzz/corpus) keeps the corpus between runs; findings go to
# FUZZ_ARTIFACTS (default build-fuzz/artifacts). Exits non-zero when the fuzzer finds a
# crash, a hang, a leak or a violated output property.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
shift || true
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus=${FUZZ_CORPUS:-$build/corpus}
artifacts=${FUZZ_ARTIFACTS:-$build/artifacts}

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DRTF2HTML_FUZZ=ON -DRTF2HTML_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target fuzz_convert

# Seeds are copied at run time so that the fixtures stay the single copy.
seeds=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$seeds" "$scratch"' EXIT
cp tests/fixtures/*.rtf "$seeds"/
mkdir -p "$corpus" "$artifacts"

# The target makes its private folder under TMPDIR.
TMPDIR=$scratch "$build/fuzz_convert" \
  -dict=fuzz/rtf.dict -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
