#!/usr/bin/env bash
# Builds the fuzz targets of the attachment readers with clang (libFuzzer, AddressSanitizer, UBSan) and runs each:
# attachment_archive_fuzzer (ZIP archives read as documents), seeded with the documents of tests/attachments/ as
# their producers wrote them and repacked with stored entries; attachment_xml_fuzzer (XML as each document's part),
# seeded with the XML parts of those documents. The archive target reads each input as a text file and as HTML too,
# and takes hostile seeds besides: those of the attachment bench (documents built to cost the most, where the
# native build has it) and large text and HTML files of the bytes that decode to the most text.
# Both targets read with the shipped limits, and each input must cost no more than one message may cost in the mail
# client's 32-bit process (2 GiB of address space, shared with the client): 128 MiB of heap at most for one input
# (tests/fuzz/input_heap.h; -rss_limit_mb=2048 only guards the process, whose corpus in memory grows to hundreds of
# megabytes), no single allocation over 160 MiB (-malloc_limit_mb: the largest block a message may ask for in a
# fragmented address space), 15 s under the sanitizers (-timeout: a second of the shipped build, which runs about
# 15 times as fast as this one; a 2.8 MB message that this build read in 3 s alone, and past 5 s on a busy machine,
# takes 0.2 s in a plain -O2 build), for inputs of up to 4 MiB (-max_len: a large attachment, and the largest input
# whose reading stays well inside those limits under the sanitizers). A finding against them is a message that
# costs a user's client more than an ordinary one.
# Usage: scripts/fuzz-attachments.sh [seconds per target, default 60]
# Findings (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) land in $BUILD_ROOT/fuzz/; new inputs grow working
# corpora there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build_root=${BUILD_ROOT:-$root/build}
out=$build_root/fuzz
mkdir -p "$out"
sources=("$root"/corvidex/mail/attachments/*.cpp "$root"/corvidex/mail/charset/*.cpp "$root"/corvidex/mail/mime/*.cpp
         "$root"/corvidex/mail/*.cpp "$root/common/trim.cpp")
for target in attachment_archive_fuzzer attachment_xml_fuzzer; do
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION -I"$root/common" -I"$root/corvidex" \
    "$root/tests/fuzz/$target.cpp" "${sources[@]}" -lz -o "$out/$target"
done

documents=("$root"/tests/attachments/*.{docx,xlsx,pptx,odt,ods,odp})
archives="$out/corpus-attachment_archive_fuzzer"
xml="$out/corpus-attachment_xml_fuzzer"
mkdir -p "$archives" "$xml"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for document in "${documents[@]}"; do
  name=$(basename "$document")
  cp -n "$document" "$archives/"
  rm -rf "$work/parts" && mkdir "$work/parts"
  unzip -q -o "$document" -d "$work/parts"
  (cd "$work/parts" && rm -f "$archives/stored-$name" && zip -q -0 -X -r "$archives/stored-$name" .)
  # The parts that hold text, and the relationships that lead to them.
  while IFS= read -r part; do
    cp "$part" "$xml/$name-$(echo "${part#"$work"/parts/}" | tr / _)"
  done < <(find "$work/parts" -type f \( -path '*word/document.xml' -o -path '*worksheets/*.xml' -o \
           -name sharedStrings.xml -o -path '*slides/*.xml' -o -path '*notesSlides/*.xml' -o -name content.xml -o \
           -name presentation.xml -o -name workbook.xml -o -name '*.rels' \))
done

# Hostile seeds: the generator's documents, and text and HTML of 0xB1 (a half-width katakana of code page 932, three
# bytes of UTF-8 each), of UTF-16 and of markup that gives no text.
hostile="$out/hostile-attachments"
rm -rf "$hostile" && mkdir -p "$hostile"
"$root/scripts/hostile-documents.sh" "$build_root" "$hostile"
"$root/scripts/hostile-text-files.sh" "$hostile"
cp "$hostile"/hostile-* "$archives/"

# What one message may cost the mail client (see above); the sanitizer's quarantine of freed blocks is kept small so
# that the memory measured is what the readers hold.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
run() {
  local target=$1 corpus=$2; shift 2
  echo "== $target for ${seconds}s"
  (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=4194304 -timeout=15 -rss_limit_mb=2048 \
    -malloc_limit_mb=160 -report_slow_units=2 -print_final_stats=1 "$@" "$corpus")
}
run attachment_archive_fuzzer "$archives"
run attachment_xml_fuzzer "$xml" -dict="$root/tests/fuzz/attachment_xml.dict"
