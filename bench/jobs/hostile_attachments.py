#!/usr/bin/env python3
"""Benchmark of what messages made to make their attached files costly cost the mail client (figures, not a test).

Two stores of the same eight messages (tests/wine/hostile_mail.py): one with the files made to hurt (a part name of
60 KB with 10,000 relationships, as a document and as a presentation; 80,000 slide entries that match nothing;
32 MiB of empty shared strings; 2,000 documents whose relationships fail their CRC-32 after 1 MiB; 10,000 files of
an extension read outside the client; 32 MiB of one byte as HTML; a plain message), one with an ordinary Word
document in each message instead. Each is indexed by the menu job of Corvidex.dll built with CORVIDEX_TICK_STATS
(run.py builds it) with the package's sample Corvidex.conf (attachments=text, the document filters on, the helper
program beside the plug-in) and the real full-text library (the stand-in's where the build has none), --repeat
times. Printed per store and run: the job's time, the client's processor seconds and peak resident memory, the
longest the job kept the thread from its progress dialog ("longest run"), the documents stored; then what the
hostile store costs beyond the ordinary one (the best job times, the highest peaks).

Usage: MAILINDEX_BUILD=$PWD/build/win64 bench/jobs/hostile_attachments.py [--repeat N] [--plugin DLL]
"""
import argparse
import pathlib
import shutil
import sys
import tempfile

import run  # the job benchmark's helpers: the tick-stats plug-in, the client runs

import hostile_mail  # noqa: E402  (run.py put tests/wine on the path)
import standin  # noqa: E402
import winenv  # noqa: E402

FOLDER = "taro/受信箱"
HELPER = "corvidex-attachment-reader.exe"


def store_of(name, messages):
    store = run.WORK / name
    if not (run.WORK / f"{name}.done").exists():
        shutil.rmtree(store, ignore_errors=True)
        files = standin.Store(store)
        for file_name, data, _ in messages:
            files.add_message(FOLDER, file_name, data)
        (run.WORK / f"{name}.done").touch()
    return store


def index_once(programs, plugin_dll, store):
    plugins = pathlib.Path(tempfile.mkdtemp(prefix="bench-plugins-", dir=run.WORK))
    try:
        shutil.copy(plugin_dll, plugins / "Corvidex.dll")
        shutil.copy(winenv.binary(HELPER), plugins / HELPER)
        (plugins / "Corvidex.conf").write_bytes(run.sample_conf(plugins / "index"))
        journal, peak, wall, cpu = run.run_client(store, plugins / "Corvidex.dll",
                                                  ["select", "command Corvidex.dll 35001"], programs)
        figures = run.summary_figures(journal.msgboxes()[-1].text)
        figures.update(wall=wall, cpu=cpu, peak=peak)
        return figures
    finally:
        shutil.rmtree(plugins, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="runs of each store (default 3)")
    parser.add_argument("--plugin", help="measure this Corvidex.dll (built with CORVIDEX_TICK_STATS) instead")
    args = parser.parse_args()
    plugin_dll, dll, programs = run.set_up_measurement(args.plugin)
    print(f"full-text library: {'the real one, ' + str(dll) if dll else 'the stand-in'}; build: {winenv.BUILD}")
    stores = {"ordinary": store_of("store-ordinary-attachments", hostile_mail.ordinary_messages()),
              "hostile": store_of("store-hostile-attachments", hostile_mail.hostile_messages())}
    best, peaks = {}, {}
    print(f"{'store':9} {'job s':>8} {'cpu s':>8} {'longest run ms':>15} {'peak MiB':>9} {'documents':>9}")
    for _ in range(args.repeat):
        for kind, store in stores.items():
            f = index_once(programs, plugin_dll, store)
            print(f"{kind:9} {f['time']:8.3f} {f['cpu']:8.3f} {f['longest run']:15.0f} {f['peak']:9.1f} "
                  f"{f['doc num']:9.0f}", flush=True)
            if kind not in best or f["time"] < best[kind]["time"]:
                best[kind] = f
            peaks[kind] = max(peaks.get(kind, 0), f["peak"])
    print(f"the hostile store costs {best['hostile']['time'] - best['ordinary']['time']:+.2f} s of the job and "
          f"{peaks['hostile'] - peaks['ordinary']:+.1f} MiB of the client's peak beyond the ordinary one "
          f"(the best job times and the highest peaks of {args.repeat} runs); the longest run {best['hostile']['longest run']:.0f} ms", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
