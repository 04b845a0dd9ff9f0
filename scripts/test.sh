#!/usr/bin/env bash
# Runs every test: sets up the machine, builds all flavours, then runs CTest in each.
#   native: unit tests of the logic that needs no Windows
#   win32:  checks of the shipped binaries (PE32, imports, exports)
#   the flavour Wine runs here (see wine-flavour.sh): the tests under Wine and Xvfb, against the real full-text
#           library where its sources are at hand (scripts/real-estraier.sh), the stand-in where a test needs a fault
#           that only the stand-in injects
#   win32 under qemu, where Wine runs the win64 build: a smoke set on the shipped binaries (win32-smoke.sh)
# One test alone: scripts/test.sh -R <regex>   (arguments go to every ctest call)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# A registration of qemu for i386 programs that an interrupted smoke run left behind goes first (binfmt-i386.sh).
source "$root/scripts/binfmt-i386.sh"
unregister_i386_emulation
wine_flavour=$("$root/scripts/wine-flavour.sh")
echo "Wine runs the $wine_flavour build on this machine."
real_estraier=$(sed -n 's/^MAILINDEX_REAL_ESTRAIER:[A-Z]*=//p' "$build_root/$wine_flavour/CMakeCache.txt")
if [ -n "$real_estraier" ]; then
  echo "The tests run against the real full-text library built in $real_estraier, and against the stand-in where" \
       "they inject a fault that only it can make."
else
  echo "The tests run against the stand-in full-text library alone: the real library's sources are absent."
fi

# One X server for all the tests that open windows.
source "$root/scripts/display.sh"

status=0
ctest --test-dir "$build_root/native" --output-on-failure "$@" || status=1
ctest --test-dir "$build_root/win32" --output-on-failure -L static "$@" || status=1
ctest --test-dir "$build_root/$wine_flavour" --output-on-failure -L wine "$@" || status=1
# The shipped 32-bit binaries with the real 32-bit library, where the Wine tests above ran the 64-bit build.
[ $# -gt 0 ] || "$root/scripts/win32-smoke.sh" || status=1
exit $status
