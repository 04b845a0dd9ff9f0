"""The Wine environment of the tests: which build, which wine, which full-text library, a prefix, a display, and
running programs.

Every Windows program runs with LANG=ja_JP.UTF-8, so that Wine's ANSI code page is 932 as on the users' machines.

The full-text library is the real one that users bring where MAILINDEX_REAL_ESTRAIER_DLL names its estraier.dll (the
build sets it when the library's sources are at hand): binary() then gives the build's programs and DLLs from a
folder where estraier.dll is that DLL, so that every program loads it from its own folder as on a user's machine.
Tests that need a fault only the stand-in can inject take standin_binary() instead.
"""
import atexit
import contextlib
import fcntl
import functools
import os
import shutil
import subprocess
import tempfile

SOURCE = os.environ.get("MAILINDEX_SOURCE") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("MAILINDEX_BUILD") or os.path.join(SOURCE, "build", "win64")
WINE = os.environ.get("MAILINDEX_WINE") or ("/usr/lib/wine/wine64" if BUILD.rstrip("/").endswith("win64")
                                            else "/usr/lib/wine/wine")
STANDIN_BIN = os.path.join(BUILD, "bin")
REAL_ESTRAIER_DLL = os.environ.get("MAILINDEX_REAL_ESTRAIER_DLL") or None
if REAL_ESTRAIER_DLL and not os.path.isfile(REAL_ESTRAIER_DLL):
    raise FileNotFoundError(f"MAILINDEX_REAL_ESTRAIER_DLL names no file: {REAL_ESTRAIER_DLL}")
LIBRARY = "real" if REAL_ESTRAIER_DLL else "stand-in"
BIN = os.path.join(BUILD, "bin-real-estraier") if REAL_ESTRAIER_DLL else STANDIN_BIN
PREFIX = os.environ.get("MAILINDEX_WINEPREFIX") or os.path.join(BUILD, "wineprefix")
# The 64-bit server serves 32-bit and 64-bit programs alike, and is the one that starts on every machine.
WINESERVER = next((p for p in ("/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver32")
                   if os.path.exists(p)), "wineserver")

# How much slower than usual programs run here: qemu's user-mode emulator (scripts/win32-smoke.sh) sets 8 or so. Every
# time limit of the tests' helpers is stretched by it; what a test waits for inside a program is not.
SLOW = float(os.environ.get("MAILINDEX_SLOW") or 1)
# Programs run under qemu's user-mode emulator (scripts/win32-smoke.sh): one process cannot read another's memory
# there (Wine looks for it where the emulator does not keep it), so a test skips what only such a read can show.
EMULATED = bool(os.environ.get("MAILINDEX_EMULATED"))

_xvfb = None
_session_started = False  # this process has started the prefix's own processes without its output pipes


def _display():
    """A display for programs that open windows: the caller's, or an Xvfb of our own for this process."""
    global _xvfb
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"]
    if _xvfb is None:
        read_end, write_end = os.pipe()
        # The server must not hold the test runner's output open (CTest waits for it to close), and it ends
        # with this process.
        _xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                  "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        atexit.register(_xvfb.terminate)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        os.environ["DISPLAY"] = ":" + number.decode().strip()
    return os.environ["DISPLAY"]


def environment(extra=None):
    env = dict(os.environ)
    env.update({
        "LANG": "ja_JP.UTF-8",
        "LC_ALL": "ja_JP.UTF-8",
        "WINEPREFIX": PREFIX,
        "WINEDEBUG": env.get("WINEDEBUG", "-all"),
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "WINESERVER": WINESERVER,
        "DISPLAY": _display(),
    })
    if extra:
        env.update(extra)
    return env


def ensure_prefix():
    """Creates the Wine prefix once (several test processes may ask at the same time)."""
    os.makedirs(os.path.dirname(PREFIX), exist_ok=True)
    with open(PREFIX + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # A prefix is ready once its set-up has run to the end: one that a run left half-made (killed, or out of
        # time under an emulator) is made anew.
        ready = os.path.join(PREFIX, ".mailindex-ready")
        if not os.path.exists(ready):
            if os.path.exists(PREFIX):
                subprocess.run([WINESERVER, "-k"], env=environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=scaled(60))
                shutil.rmtree(PREFIX, ignore_errors=True)
            subprocess.run([WINE, "wineboot", "-i"], env=environment(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=scaled(300))
            # Xvfb runs no window manager: Wine then draws the windows' frames and captions itself.
            subprocess.run([WINE, "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N",
                            "/f"], env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=scaled(120))
            subprocess.run([WINESERVER, "-w"], env=environment(), timeout=scaled(120))
            open(ready, "w").close()
        # One server for the whole test process, started without our output pipes (a server started by a program
        # whose output is captured would hold the capture open until it exits). It stays a minute after the last
        # program; a server that is already running makes this a no-op.
        subprocess.run([WINESERVER, "-p60"], env=environment(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        # Likewise the prefix's own processes (services, the desktop), which the first program of a new server
        # starts and which live as long as the server: started by a captured program they would hold its capture
        # open for the server's minute, so a console program's run would take a minute.
        global _session_started
        if not _session_started:
            subprocess.run([WINE, "cmd", "/c", "exit"], env=environment(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=scaled(120))
            _session_started = True


def winpath(path):
    """The Windows path under which Wine shows a Unix path (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _lay_out_real_bin():
    """BIN for the real library: links to everything the build made, and a copy of the real estraier.dll."""
    os.makedirs(BIN, exist_ok=True)
    with open(BIN + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for entry in os.listdir(STANDIN_BIN):
            target = os.path.join(BIN, entry)
            if entry == "estraier.dll" or os.path.lexists(target):
                continue
            os.symlink(os.path.join(STANDIN_BIN, entry), target)
        real = os.path.join(BIN, "estraier.dll")
        if (not os.path.exists(real) or os.path.getmtime(real) < os.path.getmtime(REAL_ESTRAIER_DLL)
                or os.path.getsize(real) != os.path.getsize(REAL_ESTRAIER_DLL)):
            shutil.copy2(REAL_ESTRAIER_DLL, real + ".new")
            os.replace(real + ".new", real)


_standin_forced = 0  # depth of standin_library() blocks now running


def uses_real_library():
    """Whether binary() gives programs that load the real full-text library."""
    return REAL_ESTRAIER_DLL is not None and not _standin_forced


def binary(name):
    """Path of a program or DLL of this build, beside the full-text library the tests run against."""
    if not uses_real_library():
        return standin_binary(name)
    _lay_out_real_bin()
    path = os.path.join(BIN, name)
    if not os.path.exists(path):
        raise FileNotFoundError(f"{name} is not built in {BIN}")
    return path


def standin_binary(name):
    """Path of a program or DLL of this build beside the stand-in full-text library."""
    path = os.path.join(STANDIN_BIN, name)
    if not os.path.exists(path):
        raise FileNotFoundError(f"{name} is not built in {STANDIN_BIN}")
    return path


@contextlib.contextmanager
def standin_library():
    """Within the block, binary() gives the programs beside the stand-in full-text library."""
    global _standin_forced
    _standin_forced += 1
    try:
        yield
    finally:
        _standin_forced -= 1


def needs_standin_library(reason):
    """Decorates a test method (or a test class's every test, with its setUp and tearDown) that needs a fault only
    the stand-in library can inject: it runs against the stand-in whatever library the other tests use; reason says
    which fault. Cleanups that a test added run after it, against the library of the other tests."""
    def decorate(target):
        if isinstance(target, type):
            # setUp and tearDown too: a class's fixture is made with the library its tests run against.
            for name in dir(target):
                if (name.startswith("test") or name in ("setUp", "tearDown")) and callable(getattr(target, name)):
                    setattr(target, name, decorate(getattr(target, name)))
            return target

        @functools.wraps(target)
        def run_on_standin(*args, **kwargs):
            with standin_library():
                return target(*args, **kwargs)
        run_on_standin.standin_reason = reason
        return run_on_standin
    return decorate


def scaled(seconds):
    """A time limit in seconds, stretched where programs run slowly (SLOW)."""
    return seconds * SLOW


def run(program, args=(), timeout=120, env=None, **kwargs):
    """Runs a Windows program under Wine; returns the CompletedProcess (stdout and stderr as bytes).

    Its output goes to files, not pipes, and is read once the program has ended: processes that the program's run
    starts and that outlive it (the prefix's own services, when a wineserver that had ended starts again with this
    program) would otherwise hold a pipe open, and the run would wait for them until its time limit."""
    ensure_prefix()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE, program, *args], env=environment(env), timeout=scaled(timeout), stdout=out,
                              stderr=err, **kwargs)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(done.args, done.returncode, out.read(), err.read())


def popen(program, args=(), env=None, **kwargs):
    ensure_prefix()
    return subprocess.Popen([WINE, program, *args], env=environment(env), **kwargs)


def temporary_folder(test_case, prefix="mailindex-"):
    """A temporary folder that lives as long as the test."""
    path = tempfile.mkdtemp(prefix=prefix)
    test_case.addCleanup(shutil.rmtree, path, True)
    return path
