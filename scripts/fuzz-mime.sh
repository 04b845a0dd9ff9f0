#!/usr/bin/env bash
# Builds the fuzz target of the decoding message reader (with and without attached files read) with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
# Usage: scripts/fuzz-mime.sh [seconds, default 60]
# Findings (crash-*, leak-*, timeout-*, slow-unit-*) land in $BUILD_ROOT/fuzz/; new inputs grow a working copy of the
# seed corpus (the messages of the reader's unit test table). An input that takes more than 10 s counts as a hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${BUILD_ROOT:-$root/build}/fuzz
mkdir -p "$out"
target=mime_message_fuzzer
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/common" -I"$root/corvidex" "$root/tests/fuzz/$target.cpp" "$root"/corvidex/mail/*.cpp \
  "$root"/corvidex/mail/charset/*.cpp "$root"/corvidex/mail/mime/*.cpp "$root"/corvidex/mail/attachments/*.cpp \
  "$root/common/trim.cpp" -lz -o "$out/$target"

corpus="$out/corpus-$target"
mkdir -p "$corpus"
cp -n "$root/tests/fuzz/corpus/mime_message"/* "$corpus"/ 2>/dev/null || true
echo "== $target for ${seconds}s"
(cd "$out" && "./$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -report_slow_units=2 \
  -dict="$root/tests/fuzz/mime_message.dict" -print_final_stats=1 "$corpus")
