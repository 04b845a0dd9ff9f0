# Sourced: the registration of qemu's user-mode emulator for i386 programs that scripts/win32-smoke.sh makes for
# its run. A registration that an interrupted run left behind would make 32-bit Wine seem to work here, slowly, and
# send every Wine test down that path: scripts/test.sh removes it before it chooses the flavour.
binfmt_i386_entry=/proc/sys/fs/binfmt_misc/mailindex-qemu-i386
unregister_i386_emulation() {
  if [ -e "$binfmt_i386_entry" ]; then echo -1 > "$binfmt_i386_entry" 2>/dev/null || true; fi
}
