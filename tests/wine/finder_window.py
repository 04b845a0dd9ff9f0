"""corvidex-finder.exe running in the background, driven by finder-probe.exe from another process (the commands are
listed in tests/wine/finder-probe/main.cpp). Shared by the window's tests, its benchmark and the demo."""
import subprocess

import winenv


class FinderWindow:
    """Starts the window and waits until it exists. A probe that fails raises error (the tests' AssertionError, the
    scripts' SystemExit) with what the probe printed."""

    def __init__(self, program, args=(), env=None, error=AssertionError, timeout=120):
        self._error = error
        self._timeout = timeout
        self.process = winenv.popen(str(program), list(args), env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        try:
            self.probe("wait-window", "60")
        except BaseException:
            self.close()
            raise

    def probe(self, *commands):
        """Runs finder-probe with the commands; returns its output lines split at tabs."""
        result = winenv.run(winenv.binary("finder-probe.exe"), list(commands), timeout=self._timeout)
        lines = [line.split("\t") for line in result.stdout.decode("utf-8").splitlines()]
        if result.returncode != 0:
            raise self._error(f"finder-probe {' '.join(commands)}: {lines}")
        return lines

    def search(self, words, wait_for):
        """Types words into the search box and waits until the status line holds wait_for; returns the status."""
        return self.probe("type", words, "wait-status", wait_for, "30")[-1][1]

    def rows(self):
        return [line[1:] for line in self.probe("rows") if line[0] == "row"]

    def close(self):
        """Closes the window as a user would; kills it when that fails."""
        if self.process.poll() is None:
            try:
                self.probe("close")
                self.process.wait(timeout=winenv.scaled(60))
            finally:
                if self.process.poll() is None:
                    self.process.kill()
                    self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
