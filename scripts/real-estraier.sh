#!/usr/bin/env bash
# Builds the real full-text library that users bring (libestraier.so natively, estraier.dll for win32 and win64)
# from its release sources in ../shared/estraier (ESTRAIER_SOURCE overrides), into $BUILD_ROOT/estraier, and prints
# that folder. The tests and benchmarks run against it beside the stand-in. A build whose sources have not changed
# is kept. Where the sources are absent (a clone elsewhere), prints nothing and says so in one line on stderr:
# everything then runs against the stand-in alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
source_dir=${ESTRAIER_SOURCE:-$root/../shared/estraier}
out="$build_root/estraier"

if [ ! -x "$source_dir/build.sh" ]; then
  echo "No sources of the real full-text library at $source_dir: tests and benchmarks use the stand-in alone." >&2
  exit 0
fi
stamp=$(cat "$source_dir/build.sh" "$source_dir"/*.tar.gz | cksum)
if [ "$(cat "$out/.stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$out/native/lib/libestraier.so" ] ||
   [ ! -f "$out/win32/estraier.dll" ] || [ ! -f "$out/win64/estraier.dll" ]; then
  echo "Building the real full-text library from $source_dir ..." >&2
  rm -rf "$out"
  log=$(mktemp)
  if ! "$source_dir/build.sh" "$out" >"$log" 2>&1; then
    cat "$log" >&2; tail -n 30 "$out"/native-*.log >&2 2>/dev/null || true
    rm -f "$log"
    echo "build of the real full-text library failed" >&2
    exit 1
  fi
  rm -f "$log" && rm -rf "$out/src"
  echo "$stamp" > "$out/.stamp"
fi
echo "$out"
