#!/usr/bin/env bash
# Writes the Office documents made to cost their readers the most (hostile-*.docx, .pptx, .xlsx) into OUTDIR with the
# native build's attachment bench (corvidex_attachment_bench --write-hostile); says so and writes nothing when the
# build has none.
# Usage: scripts/hostile-documents.sh BUILD_ROOT OUTDIR   (seeds of scripts/fuzz-attachments.sh and fuzz-mime.sh)
set -euo pipefail
bin=${1:?usage: hostile-documents.sh BUILD_ROOT OUTDIR}/native/bin
out=${2:?usage: hostile-documents.sh BUILD_ROOT OUTDIR}
mkdir -p "$out"
bench="$bin/corvidex_attachment_bench"
if [ -x "$bench" ]; then
  "$bench" --write-hostile "$out"
else
  echo "no generator of hostile documents in $bin (scripts/build.sh native builds corvidex_attachment_bench):" \
    "fuzzing without them"
fi
