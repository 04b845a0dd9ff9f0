#!/usr/bin/env python3
"""How many times each function of the real full-text library runs in an index job and in the bare loop (figures,
not a test).

The library is built once more from its release sources (../shared/estraier/build.sh, for this build's flavour) with
every object compiled with -finstrument-functions and a counter linked in (bench/jobs/call_counter.c): the compiler
that build.sh calls is a wrapper ahead on PATH, so the flags stay build.sh's own. The index job (the client stand-in
with Corvidex.dll and the package's sample Corvidex.conf, a new index) and the bare loop (corvidex_bare_loop) then run
on the same generated store with that library, each writing its counts when it unloads the library. Printed: the
entries of all functions in each, and the functions whose counts differ, by the size of the difference. Equal counts
mean the job asks the library for the same work as the bare loop; what its share of the job's time costs beyond the
bare loop's is then the pace of the machine, not calls.

Usage: MAILINDEX_BUILD=build/win64 bench/jobs/call_counts.py [--plugin DLL] [--top N] [size, default 2000]
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import tempfile

import profile  # the library's functions by address (Symbols)
import run  # the job benchmark: its store, library folder, client and bare loop
import winenv  # noqa: E402 (on the path once run is imported)

HERE = pathlib.Path(__file__).resolve().parent
SOURCES = pathlib.Path(os.environ.get("ESTRAIER_SOURCE") or HERE.parents[2] / "shared" / "estraier")


def counting_library(work, triplet, flavour):
    """Builds the instrumented estraier.dll in work and returns its path."""
    compiler = shutil.which(f"{triplet}-gcc")
    counter = work / "call_counter.o"
    subprocess.run([compiler, "-O2", "-c", str(HERE / "call_counter.c"), "-o", str(counter)], check=True)
    wrappers = work / "wrappers"
    wrappers.mkdir()
    wrapper = wrappers / f"{triplet}-gcc"
    wrapper.write_text(f"""#!/bin/sh
case " $* " in
  *" -c "*) exec "{compiler}" "$@" -finstrument-functions ;;
  *" -shared "*) exec "{compiler}" "$@" "{counter}" ;;
esac
exec "{compiler}" "$@"
""")
    wrapper.chmod(0o755)
    environment = dict(os.environ, PATH=f"{wrappers}{os.pathsep}{os.environ['PATH']}")
    built = subprocess.run(["sh", str(SOURCES / "build.sh"), str(work / "library"), flavour], env=environment,
                           capture_output=True, text=True)
    if built.returncode != 0:
        raise SystemExit(f"the instrumented library did not build:\n{built.stdout}{built.stderr}")
    return work / "library" / flavour / "estraier.dll"


def read_counts(path, symbols):
    """Entries by function name from a counts file of RVAs."""
    counts = {}
    for line in path.read_text().splitlines():
        rva, entries = line.split()
        name = symbols.name(symbols.base + int(rva, 16)) or "0x" + rva
        counts[name] = counts.get(name, 0) + int(entries)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size", nargs="?", type=int, default=2000)
    parser.add_argument("--plugin", help="this Corvidex.dll instead of the build's")
    parser.add_argument("--top", type=int, default=30, help="differing functions printed")
    options = parser.parse_args()
    if not (SOURCES / "build.sh").exists():
        raise SystemExit(f"no sources of the real library at {SOURCES}")
    flavour = "win32" if pathlib.Path(winenv.BUILD).name == "win32" else "win64"
    triplet = "i686-w64-mingw32" if flavour == "win32" else "x86_64-w64-mingw32"
    plugin = pathlib.Path(options.plugin) if options.plugin else pathlib.Path(winenv.BUILD) / "bin" / "Corvidex.dll"

    run.WORK.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="call-counts-", dir=run.WORK))
    try:
        dll = counting_library(work, triplet, flavour)
        symbols = profile.Symbols(dll, triplet + "-")
        store = run.make_store(options.size, heavy=True)
        programs = run.library_folder(dll)
        (work / "Corvidex.dll").write_bytes(plugin.read_bytes())
        (work / "Corvidex.conf").write_bytes(run.sample_conf(work / "index"))
        os.environ["ESTRAIER_CALL_COUNTS"] = winenv.winpath(work / "job.txt")
        run.run_client(store, work / "Corvidex.dll", ["select", "command Corvidex.dll 35001"], programs)
        os.environ["ESTRAIER_CALL_COUNTS"] = winenv.winpath(work / "bare.txt")
        run.bare_loop(programs, store)
        job, bare = read_counts(work / "job.txt", symbols), read_counts(work / "bare.txt", symbols)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"Entries of the library's functions, index job and bare loop of {options.size} messages ({flavour})")
    print(f"{'all functions':32} {sum(job.values()):14} {sum(bare.values()):14}")
    differing = [name for name in set(job) | set(bare) if job.get(name, 0) != bare.get(name, 0)]
    print(f"{len(differing)} of {len(set(job) | set(bare))} functions differ:")
    print(f"{'':32} {'job':>14} {'bare loop':>14} {'difference':>11}")
    for name in sorted(differing, key=lambda name: -abs(job.get(name, 0) - bare.get(name, 0)))[:options.top]:
        a, b = job.get(name, 0), bare.get(name, 0)
        print(f"{name[:32]:32} {a:14} {b:14} {a - b:+11}")


if __name__ == "__main__":
    main()
