#!/usr/bin/env bash
# Builds the fuzz targets of the attachment readers with clang (libFuzzer, AddressSanitizer, UBSan) and runs each:
# attachment_archive_fuzzer (ZIP archives read as documents), seeded with the documents of tests/attachments/ as
# their producers wrote them and repacked with stored entries; attachment_xml_fuzzer (XML as each document's part),
# seeded with the XML parts of those documents.
# Usage: scripts/fuzz-attachments.sh [seconds per target, default 60]
# Findings (crash-*, leak-*, timeout-*, slow-unit-*) land in $BUILD_ROOT/fuzz/; new inputs grow working corpora there.
# An input that takes more than 30 s counts as a hang (10 s gave a false alarm on a loaded machine: a 0.2 s input
# caught in the sanitizer's release of memory).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${BUILD_ROOT:-$root/build}/fuzz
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

run() {
  local target=$1 corpus=$2; shift 2
  echo "== $target for ${seconds}s"
  (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=65536 -timeout=30 -report_slow_units=2 \
    -rss_limit_mb=2048 -print_final_stats=1 "$@" "$corpus")
}
run attachment_archive_fuzzer "$archives"
run attachment_xml_fuzzer "$xml" -dict="$root/tests/fuzz/attachment_xml.dict"
