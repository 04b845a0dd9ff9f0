#!/usr/bin/env python3
"""Where the full-text library spends its time in an index job and in the bare loop, function by function (figures,
not a test).

The index job (the client stand-in with Corvidex.dll and the package's sample Corvidex.conf, a new index) and the
bare loop (corvidex_bare_loop) run one after the other on the same generated store, each under `perf record` with
the processor clock sampled over the whole machine. The samples of the client's process and of the bare loop's are
then attributed to functions: those of the library (estraier.dll, by its symbols) and of Wine's ntdll.dll (where
the C runtime's heap is), the rest by module. Printed per function: milliseconds of processor time in the job and in
the bare loop (samples / frequency), and their quotient. The job's figures include the client's reading and the
plug-in's decoding; the bare loop's include the reading of the messages before its clock starts.

What it shows is how the two differ: a quotient that is the same for every function of the library is a machine
that ran slower during one of them (a virtual machine's memory-heavy code, hash tables and the heap's free lists,
suffers first); functions that the job alone calls, or calls more, are work the job adds.

Needs `perf` (Debian's linux-perf) allowed to sample every processor (as root, or kernel.perf_event_paranoid <= 0),
and the library's estraier.dll built with its symbols (build/estraier/<flavour>, as scripts/real-estraier.sh builds
it).

Usage: MAILINDEX_BUILD=build/win64 bench/jobs/profile.py [--plugin DLL] [--frequency HZ] [--top N] [size, default
10000]
"""
import argparse
import bisect
import collections
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import time

import run  # the job benchmark: its store, library folder, client and bare loop
import winenv  # noqa: E402 (on the path once run is imported)


class Symbols:
    """The functions of one PE file by address, read with the cross toolchain's nm."""

    def __init__(self, path, tool_prefix):
        header = subprocess.run([f"{tool_prefix}objdump", "-p", str(path)], capture_output=True, text=True).stdout
        self.base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", header, re.M).group(1), 16)
        self.end = self.base + int(re.search(r"^SizeOfImage\s+([0-9a-fA-F]+)", header, re.M).group(1), 16)
        table = []
        for line in subprocess.run([f"{tool_prefix}nm", "-n", str(path)], capture_output=True, text=True).stdout.split(
                "\n"):
            parts = line.split()
            if len(parts) == 3 and parts[1] in "tT" and not parts[2].startswith("."):
                table.append((int(parts[0], 16), parts[2]))
        table.sort()
        self.addresses = [address for address, _ in table]
        self.names = [name for _, name in table]

    def name(self, address):
        """The function at an address of the loaded image (perf gives some as offsets into the file's mapping)."""
        if address < self.base:
            address += self.base
        i = bisect.bisect_right(self.addresses, address) - 1
        return self.names[i] if i >= 0 else None

    def holds(self, address):
        return self.base <= address < self.end


def record(output, frequency, action):
    """Calls action while perf records every processor."""
    perf = subprocess.Popen(["perf", "record", "-q", "-a", "-e", "cpu-clock", "-F", str(frequency), "-o",
                             str(output)], stdout=subprocess.DEVNULL)
    time.sleep(1)  # perf is sampling by then
    try:
        action()
    finally:
        perf.send_signal(signal.SIGINT)
        perf.wait()


def load_address(data, process, file_name):
    """Where the process mapped the first page of a PE file (its headers), or None: Wine loads a DLL elsewhere than at
    its preferred base when that is taken (a 32-bit client's address space is crowded), and then copies its sections
    into anonymous memory, where perf names no file."""
    lines = subprocess.run(["perf", "script", "-i", str(data), "--show-mmap-events", "-F", "comm"],
                           capture_output=True, text=True).stdout.split("\n")
    for line in lines:
        found = re.match(r"\s*(.+?)\s+PERF_RECORD_MMAP2? .*\[0x([0-9a-f]+)\(0x[0-9a-f]+\) @ (?:0x)?0[ \]].*\s(\S+)$",
                         line)
        if found and found.group(1) == process and os.path.basename(found.group(3)).lower() == file_name:
            return int(found.group(2), 16)
    return None


def functions(data, process, library, ntdll):
    """Samples of the process (its name as perf keeps it, 15 characters) by function or module."""
    loaded_at = load_address(data, process, "estraier.dll")
    shift = library.base - loaded_at if loaded_at is not None else 0  # to the address the symbols give
    lines = subprocess.run(["perf", "script", "-i", str(data), "-F", "comm,ip,dso"], capture_output=True,
                           text=True).stdout.split("\n")
    counts = collections.Counter()
    for line in lines:
        found = re.match(r"\s*(.+?)\s+([0-9a-f]+)\s+\((.*)\)\s*$", line)
        if not found or found.group(1) != process:
            continue
        address, module = int(found.group(2), 16), os.path.basename(found.group(3))
        if library.holds(address + shift):  # mapped as anonymous memory: a PE image whose sections Wine copied
            counts["estraier.dll " + (library.name(address + shift) or "?")] += 1
        elif module == "ntdll.dll" and ntdll:
            counts["ntdll.dll " + (ntdll.name(address) or "?")] += 1
        else:
            counts[module if not module.startswith("perf-") else "other code outside a file"] += 1
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("size", nargs="?", type=int, default=10000)
    parser.add_argument("--plugin", help="this Corvidex.dll instead of the build's")
    parser.add_argument("--frequency", type=int, default=499, help="samples a second on each processor")
    parser.add_argument("--top", type=int, default=30, help="functions printed")
    options = parser.parse_args()
    if not shutil.which("perf"):
        raise SystemExit("perf is not installed (Debian's linux-perf)")
    dll = run.real_library_dll()
    if not dll:
        raise SystemExit("the real library is not built (scripts/real-estraier.sh)")
    win32 = pathlib.Path(winenv.BUILD).name == "win32"
    tool_prefix = "i686-w64-mingw32-" if win32 else "x86_64-w64-mingw32-"
    library = Symbols(dll, tool_prefix)
    wine_ntdll = pathlib.Path("/usr/lib") / ("i386-linux-gnu" if win32 else "x86_64-linux-gnu") / "wine" / (
        "i386-windows" if win32 else "x86_64-windows") / "ntdll.dll"
    ntdll = Symbols(wine_ntdll, tool_prefix) if wine_ntdll.exists() else None
    plugin = pathlib.Path(options.plugin) if options.plugin else pathlib.Path(winenv.BUILD) / "bin" / "Corvidex.dll"

    run.WORK.mkdir(parents=True, exist_ok=True)
    store = run.make_store(options.size, heavy=True)
    programs = run.library_folder(dll)
    work = pathlib.Path(tempfile.mkdtemp(prefix="profile-", dir=run.WORK))
    try:
        (work / "Corvidex.dll").write_bytes(plugin.read_bytes())
        (work / "Corvidex.conf").write_bytes(run.sample_conf(work / "index"))
        plugin_copy = work / "Corvidex.dll"
        record(work / "job.data", options.frequency,
               lambda: run.run_client(store, plugin_copy, ["select", "command Corvidex.dll 35001"], programs))
        record(work / "bare.data", options.frequency, lambda: run.bare_loop(programs, store))
        job = functions(work / "job.data", run.standin.STANDIN[:15], library, ntdll)
        bare = functions(work / "bare.data", "corvidex_bare_loop.exe"[:15], library, ntdll)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(programs, ignore_errors=True)

    def ms(samples):
        return 1000.0 * samples / options.frequency

    print(f"Processor time by function, index job and bare loop of {options.size} messages, library {dll}")
    print(f"{'':58} {'job ms':>9} {'bare ms':>9} {'job/bare':>8}")
    groups = (("the library's code (estraier.dll)", lambda name: name.startswith("estraier.dll ")),
              ("Wine's ntdll.dll (the heap and its locks among it)", lambda name: name.startswith("ntdll.dll ")),
              ("all", lambda name: True))
    for label, member in groups:
        a = sum(count for name, count in job.items() if member(name))
        b = sum(count for name, count in bare.items() if member(name))
        print(f"{label:58} {ms(a):9.0f} {ms(b):9.0f} {a / b if b else float('nan'):8.2f}")
    print()
    for name in sorted(set(job) | set(bare), key=lambda name: -(job[name] + bare[name]))[:options.top]:
        quotient = job[name] / bare[name] if bare[name] else float("nan")
        print(f"{name[:58]:58} {ms(job[name]):9.0f} {ms(bare[name]):9.0f} {quotient:8.2f}")


if __name__ == "__main__":
    main()
