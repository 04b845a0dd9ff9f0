#!/usr/bin/env bash
# Prints the Windows build flavour that Wine can run on this machine: win32 where the kernel runs 32-bit code (the
# product's own flavour), win64 where it runs 64-bit user code only (then 32-bit Wine cannot start at all, or starts
# only through qemu's user-mode emulator registered with binfmt_misc, far too slowly for the whole suite).
for entry in /proc/sys/fs/binfmt_misc/*; do
  if [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null && grep -q '^interpreter .*qemu-i386' "$entry"; then
    echo win64; exit 0
  fi
done
if /usr/lib/wine/wine --version >/dev/null 2>&1; then echo win32; else echo win64; fi
