"""Another process that has an index open, for the tests of what Corvidex and corvidex-search do meanwhile:
estraier-holder.exe (tests/estraier_behaviour/holder_main.cpp) through the stand-in full-text library.

    with index_holder.Held(self, database, index_holder.READER):
        ...                                   # the database is held open by another process here
    index_holder.kill_writer(database)        # leaves the database as a killed job does (writer never closed)
"""
import os
import pathlib
import subprocess
import time

import winenv

READER, WRITER = 1, 2
HOLDER = "estraier-holder.exe"


class Held:
    """Holds the database (a Unix path) open with the open mode while the block runs."""

    def __init__(self, test, database, mode):
        work = pathlib.Path(winenv.temporary_folder(test, "index-holder-"))
        self._ready, self._release = work / "ready", work / "release"
        self._args = [winenv.winpath(database), "open", str(mode), winenv.winpath(self._ready),
                      winenv.winpath(self._release)]
        self._process = None

    def __enter__(self):
        self._process = winenv.popen(winenv.binary(HOLDER), self._args, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not self._ready.exists():
            if self._process.poll() is not None or time.monotonic() > deadline:
                self._end()
                raise AssertionError("estraier-holder did not open the database")
            time.sleep(0.05)
        code = self._ready.read_text().strip()
        if code != "0":
            self._end()
            raise AssertionError(f"estraier-holder could not open the database: error {code}")
        return self

    def __exit__(self, *exc):
        self._release.touch()
        self._end()
        return False

    def _end(self):
        try:
            self._process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()


def kill_writer(database):
    """Creates the database (a Unix path) with a writer that puts cvdx:flushed, flushes, puts cvdx:unflushed and
    dies without closing."""
    result = winenv.run(winenv.binary(HOLDER), [winenv.winpath(database), "killed-writer"])
    assert result.returncode == 3, result.stderr
    assert os.path.isdir(database)
