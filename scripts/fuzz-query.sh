#!/usr/bin/env bash
# Builds the fuzz target of the query language with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
# Usage: scripts/fuzz-query.sh [seconds, default 60]
# Findings (crash-*, leak-*, timeout-*, slow-unit-*) land in $BUILD_ROOT/fuzz/; new inputs grow a working copy of the
# seed corpus (queries of the language's table test). An input that takes more than 10 s counts as a hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${BUILD_ROOT:-$root/build}/fuzz
mkdir -p "$out"
target=query_language_fuzzer
src="$root/tools/index-search"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" -I"$root/common" -I"$root/corvidex" "$root/tests/fuzz/$target.cpp" "$src/query_language.cpp" \
  "$src/query_pieces.cpp" "$src/query_dates.cpp" "$src/query_text.cpp" -o "$out/$target"

corpus="$out/corpus-$target"
mkdir -p "$corpus"
cp -n "$root/tests/fuzz/corpus/query_language"/* "$corpus"/ 2>/dev/null || true
echo "== $target for ${seconds}s"
(cd "$out" && "./$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -report_slow_units=2 \
  -dict="$root/tests/fuzz/query_language.dict" -print_final_stats=1 "$corpus")
