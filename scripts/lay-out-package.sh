#!/usr/bin/env bash
# Lays out the Windows package in a folder, as a user has it once the zip is unpacked next to the mail client. This
# is the one list of the package's files: scripts/package.sh zips the win32 layout, and the package's Wine test
# (tests/wine/test_package.py) runs the layout of the flavour that Wine runs here.
#   - the plug-ins and their sample configuration files, the search window, the two command-line programs and the
#     helper that reads attachments, from $BUILD_ROOT/FLAVOUR/bin (debug information stripped);
#   - README.txt (packaging/README-Windows.txt with Windows line ends and a byte-order mark);
#   - estraier.dll, the full-text library that scripts/real-estraier.sh builds from its release sources
#     ($BUILD_ROOT/estraier/FLAVOUR/estraier.dll; ESTRAIER_DLL names another), as it was built;
#   - estraier-licenses/: the licences of the library, of the database library under it and of zlib, linked in;
#   - estraier-sources/: the two release archives it was built from, the build script and its stub headers, and
#     BUILD.txt, which says how (the LGPL asks for the sources to travel with the binary).
# Usage: scripts/lay-out-package.sh FLAVOUR FOLDER     (FLAVOUR: win32 or win64; FOLDER must be empty or absent)
# The library's sources come from ESTRAIER_SOURCE (default ../shared/estraier), zlib's licence from Debian's
# libz-mingw-w64-dev, whose libz.a the library's build links in. Prints the package's files, one a line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_ROOT:-$root/build}
source_dir=${ESTRAIER_SOURCE:-$root/../shared/estraier}
flavour=${1:?usage: lay-out-package.sh win32|win64 FOLDER}
folder=${2:?usage: lay-out-package.sh win32|win64 FOLDER}
case $flavour in
  win32) triplet=i686-w64-mingw32 ;;
  win64) triplet=x86_64-w64-mingw32 ;;
  *) echo "lay-out-package: unknown flavour $flavour (win32 or win64)" >&2; exit 2 ;;
esac
bin="$build_root/$flavour/bin"
library=${ESTRAIER_DLL:-$build_root/estraier/$flavour/estraier.dll}
zlib_copyright=/usr/share/doc/libz-mingw-w64-dev/copyright
he=hyperestraier-1.4.13
qdbm=qdbm-1.8.75

fail() { echo "lay-out-package: $*" >&2; exit 1; }
programs=(Corvidex.dll Corvidex.conf Pickwire.dll Pickwire.conf corvidex-finder.exe corvidex-search.exe pickwire-send.exe
          corvidex-attachment-reader.exe)
for f in "${programs[@]}"; do [ -f "$bin/$f" ] || fail "$f is not built in $bin"; done
[ -f "$library" ] || fail "no estraier.dll at $library (scripts/real-estraier.sh builds it)"
for f in "$he.tar.gz" "$qdbm.tar.gz" build.sh stubs/iconv.h stubs/regex.h; do
  [ -f "$source_dir/$f" ] || fail "the full-text library's sources lack $f (looked in $source_dir)"
done
[ -f "$zlib_copyright" ] || fail "zlib's licence is not at $zlib_copyright (Debian's libz-mingw-w64-dev)"
mkdir -p "$folder"
[ -z "$(ls -A "$folder")" ] || fail "$folder is not empty"

# Text for Windows: line ends of Notepad (and a byte-order mark before text that is not ASCII, so that Notepad reads
# it as UTF-8 whatever the system code page).
windows_text() { sed 's/\r$//; s/$/\r/'; }

for f in "${programs[@]}"; do cp "$bin/$f" "$folder/"; done
"$triplet-strip" --strip-debug "$folder"/*.dll "$folder"/*.exe
cp "$library" "$folder/estraier.dll"
{ printf '\xEF\xBB\xBF'; windows_text < "$root/packaging/README-Windows.txt"; } > "$folder/README.txt"

licenses="$folder/estraier-licenses"
mkdir -p "$licenses"
tar -xzOf "$source_dir/$he.tar.gz" "$he/COPYING" | windows_text > "$licenses/COPYING-$he.txt"
tar -xzOf "$source_dir/$qdbm.tar.gz" "$qdbm/COPYING" | windows_text > "$licenses/COPYING-$qdbm.txt"
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || echo unknown)
{
  echo "zlib, linked into estraier.dll (Debian's libz-mingw-w64-dev $zlib_version)"
  echo
  # The copyright of the library's own files and its licence, from Debian's copyright file.
  awk '/^Files: \*$/ { files = 1; next } files && /^License:/ { exit } files { sub(/^Copyright: */, "Copyright "); sub(/^ +/, "          "); print }' "$zlib_copyright"
  echo
  awk '/^License: Zlib$/ { text = 0 } /^License: Zlib$/ { getline; if ($0 ~ /^ /) text = 1 } text && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; next } text { exit }' "$zlib_copyright"
} | windows_text > "$licenses/LICENSE-zlib.txt"
grep -q "Permission is granted to anyone" "$licenses/LICENSE-zlib.txt" || fail "zlib's licence text not found in $zlib_copyright"

sources="$folder/estraier-sources"
mkdir -p "$sources/stubs"
cp "$source_dir/$he.tar.gz" "$source_dir/$qdbm.tar.gz" "$source_dir/build.sh" "$sources/"
cp "$source_dir/stubs/iconv.h" "$source_dir/stubs/regex.h" "$sources/stubs/"
compiler=$("$triplet-gcc" --version 2>/dev/null | head -n 1 || echo "$triplet-gcc")
{
  printf '\xEF\xBB\xBF'
  sed -e "s|@FLAVOUR@|$flavour|g" -e "s|@COMPILER@|$compiler|g" -e "s|@ZLIB@|$zlib_version|g" \
    "$root/packaging/estraier-build.txt" | windows_text
} > "$sources/BUILD.txt"

(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
