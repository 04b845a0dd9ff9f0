#!/usr/bin/env bash
# Makes the zip that Windows users unpack next to the mail client: everything that they need, the full-text library
# estraier.dll included (built from its release sources, with its licences and those sources). The files are
# those of scripts/lay-out-package.sh, win32 flavour.
# Usage: scripts/package.sh [output.zip]      (default: out/corvidex-pickwire-win32.zip)
# Fails, saying so, when the library's sources are absent (ESTRAIER_SOURCE, default ../shared/estraier).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
output=${1:-$root/out/corvidex-pickwire-win32.zip}
source_dir=${ESTRAIER_SOURCE:-$root/../shared/estraier}
if [ ! -x "$source_dir/build.sh" ]; then
  echo "package: no sources of the full-text library at $source_dir: the package holds estraier.dll built from" \
       "them (ESTRAIER_SOURCE names another folder)" >&2
  exit 1
fi
"$root/scripts/setup.sh"
library=$("$root/scripts/real-estraier.sh")
[ -n "$library" ] && [ -f "$library/win32/estraier.dll" ] || { echo "package: estraier.dll was not built" >&2; exit 1; }
"$root/scripts/build.sh" win32

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
ESTRAIER_DLL="$library/win32/estraier.dll" "$root/scripts/lay-out-package.sh" win32 "$stage/package" >/dev/null

mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
rm -f "$output"
(cd "$stage/package" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | zip -q -X -D "$output" -@)
echo "$output"
unzip -l "$output"
