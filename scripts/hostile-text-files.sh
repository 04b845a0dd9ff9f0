#!/usr/bin/env bash
# Writes text and HTML attachments made to cost a reader the most into OUTDIR, as hostile-*.txt and hostile-*.html,
# each 2 MiB (a message holding one, even in base64, stays within the fuzzers' largest input, and reading one stays
# well inside their time limit under the sanitizers): 0xB1, which code page 932 reads as a half-width katakana (three
# bytes of UTF-8 for one), as text and as HTML; UTF-16 of the same; HTML of markup and references that gives little
# text; and HTML that opens a script and tags it never closes.
# Usage: scripts/hostile-text-files.sh OUTDIR   (the seeds of scripts/fuzz-attachments.sh and scripts/fuzz-mime.sh)
set -euo pipefail
out=${1:?usage: hostile-text-files.sh OUTDIR}
mkdir -p "$out"
size=$((2 << 20))
repeat() { yes -- "$1" | tr -d '\n' | head -c "$size" || true; }
head -c "$size" /dev/zero | tr '\0' '\261' >"$out/hostile-b1.txt"
cp "$out/hostile-b1.txt" "$out/hostile-b1.html"
{ printf '\377\376'; repeat $'\x71\xff'; } | head -c "$size" >"$out/hostile-utf16.txt"
repeat '<div style="x"><span class=a>&amp;&#x1F600;</span></div><br>' >"$out/hostile-markup.html"
{ printf '<html><body><p>text</p><script>'; repeat '<a href="x'; } | head -c "$size" >"$out/hostile-unclosed.html"
