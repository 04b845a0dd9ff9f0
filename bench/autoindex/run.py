#!/usr/bin/env python3
"""Benchmark of Corvidex's quiet updates under Wine (figures, no pass or fail).

1. A folder of N messages (default 10,000) opened in the mail client stand-in with autoindex=on and an empty index:
   the time from the folder's opening until its last message is found by corvidex-search, and meanwhile how long the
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
        return dict(line.split() for line in out.decode().splitlines())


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
    (plugins / "Corvidex.conf").write_bytes(b"index=index\n")
    visit(scratch, store, plugins, last, label="autoindex off (Wine's own floor)", idle_seconds=10)
    (plugins / "Corvidex.conf").write_bytes(conf.encode())
    visit(scratch, store, plugins, last, label="first visit, empty index")
    # Unchanged: found at once; the pass still reads every message, which is what the client's thread pays.
    visit(scratch, store, plugins, last, label="second visit, unchanged (20 s watched)", idle_seconds=20)
    arrival(scratch, store, plugins, count, args.flush_delay)


def arrival(scratch, store, plugins, count, flush_delay):
    """A message delivered into the folder on screen, the index holding count documents."""
    env = {"ESTRAIER_STANDIN_FLUSH_DELAY_MS": str(flush_delay), "ESTRAIER_STANDIN_FLUSH_DELAY_DOCS": "1000"}
    go = pathlib.Path(winenv.temporary_folder(scratch, "arrive-")) / "go"
    new = "arrived.eml"
    source = pathlib.Path(winenv.temporary_folder(scratch, "mail-")) / new
    source.write_bytes(message(10**7).replace("word10000000x", "arrivedword").encode("cp932"))
    winenv.environment()
    with mock.patch.dict("os.environ", env):
        with standin.start_standin(store, plugins=[plugins / "Corvidex.dll"],
                                   script=[f"select {INBOX}", f"wait-file {winpath(go)}",
                                           ARRIVE.format(folder=INBOX, file=winpath(source))]) as client:
            probe = Probe(scratch)
            time.sleep(30)  # the visit's pass over the unchanged folder has ended
            start = time.monotonic()
            go.touch()
            seconds = wait_found(plugins, "arrivedword", start)
            figures = probe.stop()
            client.wait_ready()
    print(f"  {'arrival to searchable (flush ' + str(flush_delay) + ' ms)':46} {seconds:7.1f} s   {stalls(figures)}")


# The stand-in's statement that delivers a message into a folder as a receive does.
ARRIVE = "deliver {folder} arrived.eml {file}"


if __name__ == "__main__":
    main()
