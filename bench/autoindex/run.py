#!/usr/bin/env python3
"""Benchmark of Corvidex's quiet updates under Wine (figures, no pass or fail).

1. A folder of N messages (default 10,000) opened in the mail client stand-in with autoindex=on and an empty index:
   the time from the folder's opening until its first message is found by corvidex-search (the folder's tail, where
   new mail lies, is stored first; the first message is searchable once the whole folder is), and meanwhile how long the
   client's main window took to answer a message sent from another process every 10 ms (client-stall-probe:
   median, 99th percentile, maximum). The same with the folder unchanged (a second visit), and with autoindex off as
   the floor of what Wine itself costs.
2. Arrival to searchable: a message delivered into the folder on screen (the stand-in's receive) while the index
   holds N documents, with the stand-in library's flush made to cost what the real library's does on a large index
   (ESTRAIER_STANDIN_FLUSH_DELAY_MS, default 2000): the time from the delivery until corvidex-search finds it.

Usage: MAILINDEX_BUILD=build/win64 bench/autoindex/run.py [--messages N] [--flush-delay MS]
"""
import argparse
import os
import pathlib
import subprocess
import sys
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
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--flush-delay", type=int, default=2000)
    parser.add_argument("--arrival-only", action="store_true", help="index by a menu job, then measure the arrival")
    args = parser.parse_args()
    scratch = _Scratch()
    try:
        run(scratch, args)
    finally:
        scratch.doCleanups()


def run(scratch, args):
    count = args.messages
    print(f"Quiet updates benchmark: build {winenv.BUILD}, a folder of {count} messages")
    store = standin.Store.temporary(scratch)
    folder = store.folder_dir(INBOX)
    folder.mkdir(parents=True)
    for i in range(count):
        (folder / f"{i:06}.eml").write_bytes(message(i).encode("cp932"))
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
