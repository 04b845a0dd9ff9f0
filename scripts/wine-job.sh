# Sourced by the scripts that run a job under Wine (demo, benchmarks): sets up the machine, builds the flavour that
# Wine runs here, gives the job an X server, and exports MAILINDEX_BUILD and MAILINDEX_SOURCE for it, and
# MAILINDEX_REAL_ESTRAIER_DLL, the real full-text library of that flavour, where its sources were at hand to build it
# (tests/wine/winenv.py then gives the job its programs beside that library; otherwise they use the stand-in).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"
flavour=$("$root/scripts/wine-flavour.sh")
"$root/scripts/build.sh" "$flavour"
source "$root/scripts/display.sh"
export MAILINDEX_BUILD="$build_root/$flavour" MAILINDEX_SOURCE="$root"
real_estraier=$(sed -n 's/^MAILINDEX_REAL_ESTRAIER:[A-Z]*=//p' "$MAILINDEX_BUILD/CMakeCache.txt")
if [ -n "$real_estraier" ] && [ -f "$real_estraier/$flavour/estraier.dll" ]; then
  export MAILINDEX_REAL_ESTRAIER_DLL="$real_estraier/$flavour/estraier.dll"
  echo "Full-text library: the real one, $MAILINDEX_REAL_ESTRAIER_DLL"
else
  export MAILINDEX_REAL_ESTRAIER_DLL=
  echo "Full-text library: the stand-in (the real library's sources are absent)"
fi
