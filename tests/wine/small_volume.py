"""A small volume that a test may fill, to see what a full disk does.

    with small_volume(32 << 20) as volume:
        run(program, env={**volume.env, "ESTRAIER_SMALL_VOLUME": winenv.winpath(volume.path)})

As root, it is a tmpfs of that size mounted on a new temporary folder, and unmounted at the end. Where mounting is
refused (no root, a container without the right), or when SMALL_VOLUME_NO_MOUNT is set, it is a plain temporary
folder, and volume.env holds ESTRAIER_STANDIN_VOLUME_BYTES: the stand-in full-text library then takes the folder
that holds a database for a volume of that size, every file below it counting. Only the stand-in keeps to that
pretend size, so a database must lie directly in volume.path, and only a real tmpfs also shows programs its free
space (GetDiskFreeSpaceExW under Wine reports the tmpfs's). volume.mounted and volume.describe() say which it is; the
choice is also written to standard error.

As a program, it runs a command with such a volume in ESTRAIER_SMALL_VOLUME (and the knob when it is a plain
folder):

    python3 small_volume.py SIZE_BYTES -- COMMAND [ARG...]
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

KNOB = "ESTRAIER_STANDIN_VOLUME_BYTES"


class SmallVolume(os.PathLike):
    def __init__(self, path, size_bytes, mounted):
        self.path = path
        self.size_bytes = size_bytes
        self.mounted = mounted
        # What a program must be given for the volume to be small: nothing for a tmpfs, the knob otherwise.
        self.env = {} if mounted else {KNOB: str(size_bytes)}

    def __fspath__(self):
        return self.path

    def describe(self):
        if self.mounted:
            return f"a tmpfs of {self.size_bytes} bytes mounted at {self.path}"
        return (f"a plain folder {self.path} that the stand-in library takes for a volume of {self.size_bytes} bytes "
                f"({KNOB}); mounting a tmpfs was refused or not asked for")


def _mount(path, size_bytes):
    """Mounts a tmpfs of size_bytes on path; the reason when that is refused, else None."""
    if os.environ.get("SMALL_VOLUME_NO_MOUNT"):
        return "SMALL_VOLUME_NO_MOUNT is set"
    try:
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_bytes},mode=0777", "tmpfs", path],
                                capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.SubprocessError) as error:
        return str(error)
    if result.returncode == 0:
        return None
    return " ".join(result.stderr.split()) or f"mount exited with {result.returncode}"


def _unmount(path):
    for args in (["umount", path], ["umount", "-l", path]):  # lazily when a program still holds a file there
        if subprocess.run(args, capture_output=True, timeout=30).returncode == 0:
            return


@contextlib.contextmanager
def small_volume(size_bytes, parent=None):
    """A SmallVolume of size_bytes in a new folder below parent (the temporary folder by default)."""
    path = tempfile.mkdtemp(prefix="small-volume-", dir=parent)
    refusal = _mount(path, size_bytes)
    volume = SmallVolume(path, size_bytes, refusal is None)
    sys.stderr.write(f"small volume: {volume.describe()}" + (f" ({refusal})" if refusal else "") + "\n")
    try:
        yield volume
    finally:
        if volume.mounted:
            _unmount(path)
        shutil.rmtree(path, ignore_errors=True)


def main(argv):
    if len(argv) < 4 or argv[2] != "--" or not argv[1].isdigit():
        sys.stderr.write("usage: small_volume.py SIZE_BYTES -- COMMAND [ARG...]\n")
        return 2
    with small_volume(int(argv[1])) as volume:
        env = dict(os.environ, ESTRAIER_SMALL_VOLUME=volume.path, **volume.env)
        return subprocess.run(argv[3:], env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
