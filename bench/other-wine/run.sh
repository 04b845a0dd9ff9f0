#!/usr/bin/env bash
# Runs one of the Wine benchmarks under the Wine of another Debian release (trixie's Wine 10 by default), in a chroot
# made once with debootstrap, so that a figure can be told apart from the Wine that the tests run on. Needs root.
# The builds are made beforehand on this machine (the chroot has no compilers): scripts/build.sh, and for the job
# benchmarks the plug-in with the yield measurements, given with --plugin.
#   bench/other-wine/run.sh ROOT bench/jobs/conversations.py --plugin build/win32-tickstats/bin/Corvidex.dll ...
# ROOT is the chroot's folder; SUITE (trixie) the release. MAILINDEX_BUILD is passed on (build/win32 by default);
# the chroot keeps its own Wine prefix and work folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 2 ] || { sed -n '2,8p' "$0" >&2; exit 2; }
chroot_dir=$(realpath -m "$1")
shift
suite=${SUITE:-trixie}
build=${MAILINDEX_BUILD:-$root/build/win32}

if [ ! -x "$chroot_dir/usr/bin/wine" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null
  debootstrap --variant=minbase "$suite" "$chroot_dir" http://deb.debian.org/debian >/dev/null
  chroot "$chroot_dir" bash -c "dpkg --add-architecture i386 && apt-get update -q >/dev/null &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wine wine32:i386 wine64 python3 \
      xvfb xauth locales x11-utils >/dev/null &&
    sed -i 's/^# *ja_JP.UTF-8/ja_JP.UTF-8/' /etc/locale.gen && locale-gen >/dev/null"
fi

# The project and the folders it reads (../shared for the real library) at the same paths inside.
mounts=("$root" "$(realpath -m "$root/../shared")" /proc /sys /dev /tmp)
for folder in "${mounts[@]}"; do
  [ -d "$folder" ] || continue
  mkdir -p "$chroot_dir$folder"
  mountpoint -q "$chroot_dir$folder" || mount --bind "$folder" "$chroot_dir$folder"
done
echo "Under $(chroot "$chroot_dir" wine --version) from Debian $suite:" >&2
chroot "$chroot_dir" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root LANG=ja_JP.UTF-8 \
  MAILINDEX_BUILD="$build" MAILINDEX_WINEPREFIX=/root/wineprefix CORVIDEX_BENCH_WORK=/tmp/corvidex-bench-$suite \
  bash -c 'cd "$1" && shift && source scripts/display.sh && python3 "$@"' _ "$root" "$@"
