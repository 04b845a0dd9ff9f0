#!/usr/bin/env bash
# Builds the fuzz target of the decoding message reader (with and without attached files read) with clang
# (libFuzzer, AddressSanitizer, UBSan) and runs it. It reads attached files with the shipped limits, and each input
# must cost no more than one message may cost in the mail client's 32-bit process (2 GiB of address space, shared
# with the client): 128 MiB of heap at most for one input (tests/fuzz/input_heap.h; -rss_limit_mb=2048 only guards
# the process, whose corpus in memory grows to hundreds of megabytes), no single allocation over 160 MiB
# (-malloc_limit_mb), 15 s under the sanitizers (-timeout: a second of the shipped build, which runs about 15 times
# as fast as this one: a 2.8 MB message that this build read in 3 s alone, and past 5 s on a busy machine, takes
# 0.2 s in a plain -O2 build), for messages of up to 4 MiB
# (-max_len). Seeds: the messages of the reader's unit test table, and messages that attach the hostile files
# of scripts/hostile-text-files.sh and of the attachment bench (where the native build has it).
# Usage: scripts/fuzz-mime.sh [seconds, default 60]
# Findings (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) land in $BUILD_ROOT/fuzz/; new inputs grow a working copy
# of the seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build_root=${BUILD_ROOT:-$root/build}
out=$build_root/fuzz
mkdir -p "$out"
target=mime_message_fuzzer
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/common" -I"$root/corvidex" "$root/tests/fuzz/$target.cpp" "$root"/corvidex/mail/*.cpp \
  "$root"/corvidex/mail/charset/*.cpp "$root"/corvidex/mail/mime/*.cpp "$root"/corvidex/mail/attachments/*.cpp \
  "$root/common/trim.cpp" -lz -o "$out/$target"

corpus="$out/corpus-$target"
mkdir -p "$corpus"
cp -n "$root/tests/fuzz/corpus/mime_message"/* "$corpus"/ 2>/dev/null || true

# Each hostile file attached to a message: up to 2 MiB in base64, larger ones as they are (8bit).
hostile="$out/hostile-attachments"
rm -rf "$hostile" && mkdir -p "$hostile"
"$root/scripts/hostile-documents.sh" "$build_root" "$hostile"
"$root/scripts/hostile-text-files.sh" "$hostile"
for file in "$hostile"/hostile-*; do
  name=$(basename "$file")
  {
    printf 'Subject: %s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n' "$name"
    printf -- '--b\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nattached\r\n'
    printf -- '--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename="%s"\r\n' "$name"
    if [ "$(stat -c %s "$file")" -le $((2 << 20)) ]; then
      printf 'Content-Transfer-Encoding: base64\r\n\r\n'
      base64 -w 76 "$file" | sed 's/$/\r/'
    else
      printf 'Content-Transfer-Encoding: 8bit\r\n\r\n'
      cat "$file"
      printf '\r\n'
    fi
    printf -- '--b--\r\n'
  } >"$corpus/message-$name"
done

# What one message may cost the mail client (see above); the sanitizer's quarantine of freed blocks is kept small so
# that the memory measured is what the reader holds.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
echo "== $target for ${seconds}s"
(cd "$out" && "./$target" -max_total_time="$seconds" -max_len=4194304 -timeout=15 -rss_limit_mb=2048 \
  -malloc_limit_mb=160 -report_slow_units=2 -dict="$root/tests/fuzz/mime_message.dict" -print_final_stats=1 \
  "$corpus")
