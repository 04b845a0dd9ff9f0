#!/usr/bin/env bash
# Runs a smoke set of the Wine tests on the shipped 32-bit binaries (build/win32) with the real 32-bit estraier.dll:
# index, search, Pickwire opening a hit, the search window's first page and a quiet update.
# Where the kernel runs 32-bit code itself, the whole Wine suite already runs on win32 and this does nothing. Where it
# does not, qemu's user-mode emulator runs Wine's 32-bit loader: i386 ELF files are registered for it through
# binfmt_misc (as root) for the run only, and the registration is removed at the end, however the run ends. Slow:
# a new Wine prefix takes minutes, a program start tens of seconds. Any reason it cannot run is said in one line.
#   scripts/win32-smoke.sh            (after scripts/build.sh)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
build="$build_root/win32"
binfmt=/proc/sys/fs/binfmt_misc
entry=mailindex-qemu-i386
source "$root/scripts/binfmt-i386.sh"

say() { echo "win32 smoke set: $*"; }
if [ "$("$root/scripts/wine-flavour.sh")" = win32 ]; then
  say "not needed: the Wine tests run on the win32 build itself here."; exit 0
fi
dll=$(sed -n 's/^MAILINDEX_REAL_ESTRAIER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)/win32/estraier.dll
[ -f "$dll" ] || { say "not run: no real 32-bit estraier.dll was built (its sources are absent)."; exit 0; }
qemu=$(command -v qemu-i386-static || true)
[ -n "$qemu" ] || { say "not run: qemu-i386-static is not installed."; exit 0; }
[ "$(id -u)" = 0 ] || { say "not run: registering qemu for i386 programs needs root."; exit 0; }
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
  { say "not run: binfmt_misc cannot be mounted here."; exit 0; }

source "$root/scripts/display.sh"  # before the trap below, which also stops its X server
unregister_i386_emulation
trap 'unregister_i386_emulation; kill ${xvfb_pid:-} 2>/dev/null || true' EXIT
# ELF, 32-bit, little-endian, executable or shared object, i386; F: the interpreter is opened now, so that it works
# inside Wine's own process tree as well.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":$entry:M::$magic:$mask:$qemu:F" > "$binfmt/register" ||
  { say "not run: the kernel refused the registration."; exit 0; }
if ! timeout 300 /usr/lib/wine/wine --version >/dev/null 2>&1; then
  say "not run: Wine's 32-bit loader does not start under qemu."; exit 0
fi

tests=(
  test_corvidex_search.CorvidexSearch.test_japanese_word_in_text_and_subject
  test_corvidex_search.CorvidexSearch.test_open_selects_the_message_in_the_client
  test_corvidex_finder.CorvidexFinder.test_japanese_word_shows_hits_and_the_marked_passage
  test_corvidex_autoindex.QuietUpdates.test_mail_delivered_into_the_folder_on_screen_is_found_after_a_moment_of_idleness
)
say "running ${#tests[@]} tests on $build with $dll under qemu (slow) ..."
start=$SECONDS
cd "$root/tests/wine"
# The 32-bit prefix takes a quarter of an hour to make under the emulator: it is kept for the next run (a half-made
# one is made anew).
MAILINDEX_WINEPREFIX=${MAILINDEX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/mailindex/wineprefix-win32} \
MAILINDEX_BUILD="$build" MAILINDEX_WINE=/usr/lib/wine/wine MAILINDEX_SOURCE="$root" MAILINDEX_SLOW=8 MAILINDEX_EMULATED=1 \
  MAILINDEX_REAL_ESTRAIER_DLL="$dll" python3 -m unittest -v "${tests[@]}"
status=$?
say "$([ $status = 0 ] && echo passed || echo FAILED) in $((SECONDS - start)) s"
exit $status
