#!/usr/bin/env python3
"""Benchmark of Corvidex's quiet updates under Wine (figures, no pass or fail).

By default (the user's case, with the full-text library the build's tests use: the real one where
MAILINDEX_REAL_ESTRAIER_DLL names it): a folder of N messages (default 20,000) is indexed by the menu job and stays on
screen, with the package's own Corvidex.conf (autoindex=on). Right after the job, three messages are delivered into
it one after another, each with a word of its own, while corvidex-search is asked for the word every quarter second.
Printed: the job's time; for each message the client's own time for the delivery (storing it and reading the
folder's list again) and from there the seconds until the start and the answer of the first corvidex-search that
finds it; what the quiet updates listed and read after the job; how many searches answered "busy" (exit 8) and the
longest a search took; the client's stalls meanwhile (client-stall-probe, below); the client's CPU in the 30 s after
the last change (nothing probing it then); and the searches during the merge of the recent mail into the index a
minute later. The same deliveries and searches with autoindex off come first: the floor of what the client and Wine
cost by themselves (with --floor-after-job in a client that has run the same index job first).

With --visits, the earlier series (stand-in timings of visits):
1. A folder of N messages (default 10,000) opened in the mail client stand-in with autoindex=on and an empty index:
   the time from the folder's opening until its first message is found by corvidex-search (the folder's tail, where
   new mail lies, is stored first; the first message is searchable once the whole folder is), and meanwhile how long the
   client's main window took to answer a message sent from another process every 10 ms (client-stall-probe:
   median, 99th percentile, maximum). The same with the folder unchanged (a second visit), and with autoindex off as
   the floor of what Wine itself costs.
2. Arrival to searchable: a message delivered into the folder on screen (the stand-in's receive) while the index
   holds N documents, with the stand-in library's flush made to cost what the real library's does on a large index
   (ESTRAIER_STANDIN_FLUSH_DELAY_MS, default 2000): the time from the delivery until corvidex-search finds it.

Usage: MAILINDEX_BUILD=build/win64 [MAILINDEX_REAL_ESTRAIER_DLL=.../estraier.dll] bench/autoindex/run.py
           [--messages N ...] [--floor-after-job] [--visits [--flush-delay MS] [--arrival-only]]
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import threading
import time
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wine"))

import standin  # noqa: E402
import winenv  # noqa: E402

INBOX = "taro/受信箱"
SEARCH = "corvidex-search.exe"


class _Scratch(unittest.TestCase):
    """Only lends its clean-up to the temporary folders of standin."""

    def runTest(self):
        pass


def message(i):
    return (f"From: sender{i % 97}@example.jp\r\nSubject: 件名 {i} 見積\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n\r\n"
            f"本文 {i} です。 word{i}x 紅葉狩りの件でご連絡します。\r\n")


def search(plugins, word):
    result = winenv.run(str(plugins / SEARCH), ["--max", "1", word], timeout=60)
    return result.returncode == 0


def wait_found(plugins, word, start, timeout=600):
    while time.monotonic() - start < timeout:
        if search(plugins, word):
            return time.monotonic() - start
        time.sleep(0.1)
    raise SystemExit(f"{word} not found within {timeout} s")


class Probe:
    """client-stall-probe in the background until stop(); stop() returns its figures."""

    def __init__(self, scratch):
        self._stop = pathlib.Path(winenv.temporary_folder(scratch, "stall-")) / "stop"
        self._process = winenv.popen(winenv.binary("client-stall-probe.exe"), ["1800", winenv.winpath(str(self._stop))],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def stop(self):
        self._stop.touch()
        out, _ = self._process.communicate(timeout=120)
        return dict(line.split() for line in out.decode().splitlines() if len(line.split()) == 2)


def stalls(figures):
    return (f"stalls: median {figures['median_ms']} ms, p99 {figures['p99_ms']} ms, max {figures['max_ms']} ms, "
            f">50 ms {figures['over_50ms']}, >200 ms {figures['over_200ms']} ({figures['rounds']} rounds)")


def visit(scratch, store, plugins, word, env=None, label="", idle_seconds=None):
    """Opens the folder in the client (from a statement that waits for a file, so that the clock starts with it)
    and returns the seconds until word is found (or, with idle_seconds, just waits that long) and the stall
    figures meanwhile."""
    go = pathlib.Path(winenv.temporary_folder(scratch, "go-")) / "go"
    winenv.environment()
    with mock.patch.dict("os.environ", env or {}):
        with standin.start_standin(store, plugins=[plugins / "Corvidex.dll"],
                                   script=[f"wait-file {winpath(go)}", f"select {INBOX}"]) as client:
            probe = Probe(scratch)
            time.sleep(3)  # the client and the probe are up
            start = time.monotonic()
            go.touch()
            if idle_seconds is None:
                seconds = wait_found(plugins, word, start)
            else:
                time.sleep(idle_seconds)
                seconds = idle_seconds
            figures = probe.stop()
            client.wait_ready()
    print(f"  {label:46} {seconds:7.1f} s   {stalls(figures)}")
    return seconds, figures


def winpath(path):
    return winenv.winpath(str(path))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--messages", type=int, nargs="+", default=None)
    parser.add_argument("--visits", action="store_true", help="the series of visits (stand-in timings)")
    parser.add_argument("--flush-delay", type=int, default=2000)
    parser.add_argument("--arrival-only", action="store_true", help="index by a menu job, then measure the arrival")
    parser.add_argument("--floor-after-job", action="store_true",
                        help="the floor's client (autoindex off) runs the same index job first")
    args = parser.parse_args()
    for count in args.messages or ([10000] if args.visits else [20000]):
        scratch = _Scratch()
        try:
            if args.visits:
                run(scratch, args, count)
            else:
                after_menu_job(scratch, count, floor_after_job=args.floor_after_job)
        finally:
            scratch.doCleanups()


def make_store(scratch, count):
    store = standin.Store.temporary(scratch)
    folder = store.folder_dir(INBOX)
    folder.mkdir(parents=True)
    for i in range(count):
        (folder / f"{i:06}.eml").write_bytes(message(i).encode("cp932"))
    return store


class Searcher(threading.Thread):
    """corvidex-search asked for the word of the moment every quarter second, each answer recorded."""

    def __init__(self, plugins):
        super().__init__(daemon=True)
        self._plugins = plugins
        self.word = None
        # word: monotonic times of the start and of the answer of the first search that found it
        self.found = {}
        self.answers = []  # (exit code, seconds the search took)
        self._halt = threading.Event()

    def run(self):
        while not self._halt.is_set():
            word = self.word
            if word is None:
                time.sleep(0.05)
                continue
            start = time.monotonic()
            result = winenv.run(str(self._plugins / SEARCH), ["--max", "1", word], timeout=120)
            end = time.monotonic()
            self.answers.append((result.returncode, end - start))
            if result.returncode == 0 and word not in self.found:
                self.found[word] = (start, end)
            time.sleep(0.25)

    def stop(self):
        self._halt.set()
        self.join()


def client_pid(store):
    """The process id of the running stand-in client on store (the Wine process of edmax-standin.exe)."""
    marker = winpath(store.root).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cmdline = pathlib.Path("/proc", entry, "cmdline").read_bytes()
        except OSError:
            continue
        if b"edmax-standin.exe" in cmdline and marker in cmdline:
            return int(entry)
    return None


def cpu_seconds(pid):
    fields = pathlib.Path("/proc", str(pid), "stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def deliveries(scratch, client, words, searcher, expect_found):
    """Delivers a message with each word into the folder on screen, one after another, while client-stall-probe
    watches the client and searcher asks for the word. When expect_found, waits until each is found: the seconds the
    client took for the delivery (storing the message and reading its folder's list again), then from there to the
    start and to the answer of the first search that found it. Returns (seconds, stall figures)."""
    spool = pathlib.Path(winenv.temporary_folder(scratch, "mail-"))
    probe = Probe(scratch)
    time.sleep(1)  # the probe is up
    seconds = []
    for n, word in enumerate(words):
        source = spool / f"{word}.eml"
        source.write_bytes(message(10**7 + n).replace(f"word{10**7 + n}x", word).encode("cp932"))
        searcher.word = word
        start = time.monotonic()
        client.run([f"deliver {INBOX} {word}.eml {winpath(source)}"], read_journal=False)
        listed = time.monotonic()  # the client has stored the message and read its folder's list again
        while word not in searcher.found and time.monotonic() - start < (600 if expect_found else 5):
            time.sleep(0.05)
        if expect_found:
            found = searcher.found.get(word, (float("nan"), float("nan")))
            seconds.append((listed - start, found[0] - listed, found[1] - listed))
        time.sleep(5)  # then the next one
    return seconds, probe.stop()


def idle_cpu(store, seconds):
    """The share of a core the client's process used in the next seconds."""
    pid = client_pid(store)
    if not pid:
        return float("nan")
    start, before = time.monotonic(), cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - start)


def after_menu_job(scratch, count, arrivals=3, quiet_seconds=30, floor_after_job=False):
    print(f"Quiet updates after a menu job: build {winenv.BUILD}, {winenv.LIBRARY} full-text library, "
          f"a folder of {count} messages")
    store = make_store(scratch, count)
    conf = (pathlib.Path(winenv.SOURCE) / "corvidex" / "Corvidex.conf").read_bytes()  # the package's own
    plugins = standin.plugin_folder(scratch, ["Corvidex.dll", "estraier.dll", SEARCH], {"Corvidex.conf": conf})
    winenv.environment()

    # The floor of what the client itself costs: autoindex off, the same deliveries, then idle; with
    # floor_after_job, in a client that has run the same index job (its heap and its journal as large).
    (plugins / "Corvidex.conf").write_bytes(conf.replace(b"autoindex=on", b"autoindex=off"))
    floor_script = [f"select {INBOX}"] + (["command Corvidex.dll 35000"] if floor_after_job else [])
    with standin.start_standin(store, plugins=[plugins / "Corvidex.dll"], script=floor_script) as client:
        client.wait_ready(timeout=7200 if floor_after_job else 600)
        searcher = Searcher(plugins)  # the same searches (never found), so that the machine is as loaded
        searcher.start()
        _, figures = deliveries(scratch, client, [f"offword{n}" for n in range(arrivals)], searcher, False)
        searcher.stop()
        cpu = idle_cpu(store, quiet_seconds)
    print(f"  autoindex off, {arrivals} deliveries, searches alongside: {stalls(figures)}")
    print(f"  autoindex off, client CPU in the {quiet_seconds} s after the last change: {cpu * 100:.1f} % of a core")
    for n in range(arrivals):
        (store.folder_dir(INBOX) / f"offword{n}.eml").unlink()
    for made in plugins.glob("cascket*"):  # the job below is a first index too
        shutil.rmtree(made) if made.is_dir() else made.unlink()

    (plugins / "Corvidex.conf").write_bytes(conf)
    start = time.monotonic()
    with standin.start_standin(store, plugins=[plugins / "Corvidex.dll"],
                               script=[f"select {INBOX}", "command Corvidex.dll 35000"]) as client:
        client.wait_ready(timeout=7200)
        print(f"  index job (menu) of {count} messages: {time.monotonic() - start:7.1f} s")
        searcher = Searcher(plugins)
        searcher.start()
        # Right after the job, as a user who indexed the folder and goes on reading mail.
        seconds, figures = deliveries(scratch, client, [f"arrival{n}word" for n in range(arrivals)], searcher, True)
        searcher.stop()
        cpu = idle_cpu(store, quiet_seconds)
        # The recent mail is merged into the index a minute after the last store (nobody touches the display):
        # searches meanwhile, until its folder is gone.
        merger = Searcher(plugins)
        merger.word = "arrival0word"
        merger.start()
        recent = plugins / "cascket.recent"
        deadline = time.monotonic() + 180
        while recent.exists() and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(1)
        merger.stop()
        merged = not recent.exists()
        journal = client.stop()
    busy = [s for code, s in searcher.answers if code == 8]
    longest = max((s for _, s in searcher.answers), default=0)
    job_end = next(i for i, (kind, f) in enumerate(journal.records) if kind == "command" and f[1] == "35000")
    after_job = [f[0] for kind, f in journal.records[job_end:] if kind == "call"]
    print("  arrival to searchable, from the client's delivery done (its own time for it) to the start of the first "
          "search that found it / its answer: " +
          ", ".join(f"{begun:.1f}/{answered:.1f} s ({own:.1f} s)" for own, begun, answered in seconds))
    print(f"  after the job, texts read: {after_job.count('EDA_GetMessage')}, "
          f"paths listed: {after_job.count('EDA_GetNextMessagePath')}")
    print(f"  searches: {len(searcher.answers)}, answered busy: {len(busy)}, longest search {longest:.2f} s")
    print(f"  {arrivals} deliveries: {stalls(figures)}")
    print(f"  client CPU in the {quiet_seconds} s after the last change: {cpu * 100:.1f} % of a core")
    merge_busy = [s for code, s in merger.answers if code == 8]
    print(f"  the merge of the recent mail ({'done' if merged else 'not seen within 180 s'}): searches meanwhile "
          f"{len(merger.answers)}, answered busy: {len(merge_busy)}, longest search "
          f"{max((s for _, s in merger.answers), default=0):.2f} s")


def run(scratch, args, count):
    print(f"Quiet updates benchmark: build {winenv.BUILD}, a folder of {count} messages")
    store = make_store(scratch, count)
    conf = "index=index\nreindex=changed\ndecode=mime\nautoindex=on\n"
    plugins = standin.plugin_folder(scratch, ["Corvidex.dll", "estraier.dll", SEARCH], {"Corvidex.conf": conf})
    last = f"word{count - 1}x"
    if args.arrival_only:
        # The index made by a menu job (faster than a first visit), then the arrival alone.
        (plugins / "Corvidex.conf").write_bytes(b"index=index\nreindex=changed\ndecode=mime\n")
        winenv.environment()
        standin.run_standin(store, plugins=[plugins / "Corvidex.dll"], script=[f"select {INBOX}", "command Corvidex.dll 35000"], timeout=900)
        (plugins / "Corvidex.conf").write_bytes(conf.encode())
        arrival(scratch, store, plugins, count, args.flush_delay)
        return
    (plugins / "Corvidex.conf").write_bytes(b"index=index\n")
    visit(scratch, store, plugins, last, label="autoindex off: the folder opened", idle_seconds=10)
    arrival(scratch, store, plugins, count, args.flush_delay, autoindex=False)
    (plugins / "Corvidex.conf").write_bytes(conf.encode())
    # The folder's tail is stored first: its first message is searchable only once the whole folder is.
    visit(scratch, store, plugins, "word0x", label="first visit, empty index (whole folder)")
    # Unchanged: found at once; the pass still reads every message, which is what the client's thread pays.
    visit(scratch, store, plugins, last, label="second visit, unchanged (20 s watched)", idle_seconds=20)
    arrival(scratch, store, plugins, count, args.flush_delay)


def arrival(scratch, store, plugins, count, flush_delay, autoindex=True):
    """A message delivered into the folder on screen, the index holding count documents (without autoindex: only
    the client's own stalls at the delivery, watched for 10 s)."""
    env = {"ESTRAIER_STANDIN_FLUSH_DELAY_MS": str(flush_delay), "ESTRAIER_STANDIN_FLUSH_DELAY_DOCS": "1000"}
    go = pathlib.Path(winenv.temporary_folder(scratch, "arrive-")) / "go"
    new = "arrived.eml" if autoindex else "arrived-off.eml"
    source = pathlib.Path(winenv.temporary_folder(scratch, "mail-")) / new
    word = "arrivedword" if autoindex else "offarrivedword"
    source.write_bytes(message(10**7).replace("word10000000x", word).encode("cp932"))
    winenv.environment()
    with mock.patch.dict("os.environ", env):
        with standin.start_standin(store, plugins=[plugins / "Corvidex.dll"],
                                   script=[f"select {INBOX}", f"wait-file {winpath(go)}",
                                           ARRIVE.format(folder=INBOX, name=new, file=winpath(source))]) as client:
            if autoindex:
                # The pass that the folder's opening started (over the unchanged folder) ends first.
                deadline = time.monotonic() + 300
                while UPDATED not in client.journal_so_far().text and time.monotonic() < deadline:
                    time.sleep(0.5)
            else:
                time.sleep(10)
            probe = Probe(scratch)
            time.sleep(2)
            start = time.monotonic()
            go.touch()
            if autoindex:
                seconds = wait_found(plugins, "arrivedword", start)
            else:
                time.sleep(10)
                seconds = 10
            figures = probe.stop()
            client.wait_ready()
    label = f"arrival to searchable (flush {flush_delay} ms)" if autoindex else "autoindex off: a message arrived"
    print(f"  {label:46} {seconds:7.1f} s   {stalls(figures)}")


# The stand-in's statement that delivers a message into a folder as a receive does.
ARRIVE = "deliver {folder} {name} {file}"
# The status text of a pass that has ended (the journal holds the client's status bar calls).
UPDATED = "インデックスを更新しました"


if __name__ == "__main__":
    main()
