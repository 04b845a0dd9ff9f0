#!/usr/bin/env python3
"""Benchmark of Corvidex.conf's conversations=on under Wine with the real full-text library (figures, not a test).

1. The index job without and with the setting: one generated store of mail as mail programs send it (make_store.py
   --mime: a third of the messages are replies, linked by In-Reply-To, References or both), indexed by the mail
   client stand-in with Corvidex.dll built with CORVIDEX_TICK_STATS (run.py builds it) and the package's sample
   Corvidex.conf (its conversations line set to off, then on), alternately, --repeat times each into a new index:
   each run's time, processor seconds and the size of the index, the best of each, and the ratio of the best runs
   and of the sums of all runs. Then the bare loop (corvidex_bare_loop, --conversations for the setting) puts the
   same documents straight into the library, --repeat times each way: the library's share without the job around it.
2. The conversation of a hit: a store of --hits messages (default 100,000) in which four conversations have 1, 20,
   200 and 2,000 messages and the rest 1 to 8 (bushy trees: each reply answers one of the five before it; a third of
   the replies write In-Reply-To alone, a third References alone, trimmed to the first id and the last nine, a third
   both), indexed once by the job with the setting; then corvidex-search for the word of a message at the start, the
   middle and the end of each measured conversation, with --thread 1 and without (the same search that lists the
   hit): the fastest of three runs of each, and what --thread adds. Every run is a whole process under Wine.

Usage: MAILINDEX_BUILD=build/win64 bench/jobs/conversations.py [--repeat N] [--hits N] [--plugin DLL] [sizes]
       (sizes of part 1, default 10000; --hits 0 leaves part 2 out, --jobs-only the same)
"""
import argparse
import random
import re
import shutil
import sys
import time

import run  # the job benchmark's helpers: the stores, the tick-stats plug-in, the client runs

import winenv  # noqa: E402  (run.py put tests/wine on the path)

MEASURED = [1, 20, 200, 2000]


def conf(database, conversations):
    """The package's sample Corvidex.conf with its index in database and conversations on or off."""
    text = run.sample_conf(database).decode("cp932")
    text, found = re.subn(r"^conversations=.*$", f"conversations={conversations}", text, flags=re.M)
    assert found == 1, "the sample Corvidex.conf has no conversations line"
    return text.encode("cp932")


def index_once(programs, plugin_dll, store, setting):
    """(figures of the summary box with wall, cpu, peak and MiB, plugin folder) of one job into a new index."""
    return run.index_job(programs, plugin_dll, store, lambda database: conf(database, setting))


def job_cost(programs, plugin_dll, sizes, repeat):
    print("The index job without and with conversations=on (make_store.py --mime, the sample Corvidex.conf)")
    print(f"{'conversations':13} {'messages':>9} {'run':>4} {'job s':>8} {'cpu s':>8} {'library s':>9} "
          f"{'index MiB':>9} {'documents':>9}")
    for size in sizes:
        store = run.make_store(size, mime=True)
        runs = {"off": [], "on": []}
        for n in range(repeat):
            for setting in runs:
                figures, plugins = index_once(programs, plugin_dll, store, setting)
                shutil.rmtree(plugins, ignore_errors=True)
                runs[setting].append(figures)
                print(f"{setting:13} {size:9d} {n + 1:4d} {figures['time']:8.3f} {figures['cpu']:8.3f} "
                      f"{figures['database'] / 1000:9.3f} {figures['mib']:9.1f} {figures['doc num']:9.0f}", flush=True)
        best = {setting: min(figures["time"] for figures in runs[setting]) for setting in runs}
        sums = {setting: sum(figures["time"] for figures in runs[setting]) for setting in runs}
        cpu = {setting: sum(figures["cpu"] for figures in runs[setting]) for setting in runs}
        print(f"{'':13} {size:9d} best {best['off']:.3f} s off, {best['on']:.3f} s on: on/off "
              f"{best['on'] / best['off']:.3f}; of the sums of {repeat} runs {sums['on'] / sums['off']:.3f}, of "
              f"their processor seconds {cpu['on'] / cpu['off']:.3f}; index "
              f"{runs['on'][0]['mib'] / runs['off'][0]['mib']:.3f} times the size", flush=True)
        # The library's share alone, which the client, the dialog and the reading do not disturb: the bare loop puts
        # the same documents without and with the links and their link table.
        bare = {"off": [], "on": []}
        for n in range(repeat):
            for setting in bare:
                bare[setting].append(run.bare_loop(programs, store, ["--conversations"] if setting == "on" else []))
        total = {setting: sum(figures["total"] for figures in bare[setting]) for setting in bare}
        print(f"{'':13} {size:9d} bare loop (puts and close), sums of {repeat} runs: {total['off']:.3f} s off, "
              f"{total['on']:.3f} s on: on/off {total['on'] / total['off']:.3f}", flush=True)


def message_id(n):
    return f"<{n}.1713150000@mail.example.jp>"


def conversation_store(count):
    """A store of count messages (see the module's text); returns (store, {size: first message number})."""
    store = run.WORK / f"store-conversations-{count}"
    done = run.WORK / f"store-conversations-{count}.done"
    rng = random.Random(37)
    firsts, n = {}, 0
    sizes = iter(MEASURED)
    while n < count:
        size = next(sizes, None)
        if size is not None:
            firsts[size] = n
        size = size or rng.randint(1, 8)
        first, chains = n, []
        for i in range(min(size, count - n)):
            chain = []
            if i:
                parent = first + i - 1 - rng.randrange(min(i, 5))
                chain = chains[parent - first] + [parent]
            chains.append(chain)
            if not done.exists():
                write_message(store, n, chain)
            n += 1
    done.touch()
    return store, firsts


def message_file(store, n):
    return store / "Account" / "taro" / ("送信済み" if n % 4 == 0 else "受信箱") / f"{n // 20000:02d}" / f"{n:06d}.eml"


def write_message(store, n, chain):
    links = f"Message-ID: {message_id(n)}\r\n"
    if chain and n % 3 != 1:
        links += f"In-Reply-To: {message_id(chain[-1])}\r\n"
    if chain and n % 3 != 0:
        kept = chain if len(chain) <= 10 else chain[:1] + chain[-9:]
        links += "References: " + "\r\n ".join(message_id(k) for k in kept) + "\r\n"
    text = (f"From: 山田 <yamada@example.jp>\r\nSubject: Re: 見積り\r\nDate: Mon, 15 Apr 2024 10:00:00 +0900\r\n{links}"
            f"Content-Type: text/plain; charset=Shift_JIS\r\n\r\nお世話になっております。見積りの件、承知しました。"
            f"zq{n}x について、来週の打ち合わせで確認させてください。\r\n")
    path = message_file(store, n)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("cp932"))


def fastest(search, args, runs=3):
    """(fastest seconds, stdout lines) of runs of corvidex-search with args."""
    best, lines = None, []
    for _ in range(runs):
        started = time.monotonic()
        result = winenv.run(str(search), args, timeout=600)
        seconds = time.monotonic() - started
        if result.returncode != 0:
            raise SystemExit(f"corvidex-search {' '.join(args)}: exit {result.returncode} "
                             f"{result.stderr.decode('cp932', 'replace')}")
        best = seconds if best is None else min(best, seconds)
        lines = result.stdout.decode("cp932", "replace").splitlines()
    return best, lines


def thread_times(programs, plugin_dll, count):
    store, firsts = conversation_store(count)
    figures, plugins = index_once(programs, plugin_dll, store, "on")
    try:
        print(f"\nThe conversation of a hit: an index of {figures['doc num']:.0f} messages made by the job with "
              f"conversations=on in {figures['time']:.1f} s ({figures['mib']:.0f} MiB); corvidex-search, fastest of "
              "three runs")
        search = plugins / "corvidex-search.exe"
        shutil.copy(winenv.binary("corvidex-search.exe"), search)
        shutil.copy(programs / "estraier.dll", plugins / "estraier.dll")
        print(f"{'conversation':>12} {'hit':7} {'lines':>6} {'search s':>9} {'--thread s':>10} {'added ms':>9}")
        for size in MEASURED:
            for where, offset in [("first", 0), ("middle", size // 2), ("last", size - 1)]:
                if size == 1 and offset:
                    continue
                word = f"zq{firsts[size] + offset}x"
                plain, _ = fastest(search, ["--max", "1", word])
                threaded, lines = fastest(search, ["--max", "1", "--thread", "1", word])
                print(f"{size:12d} {where:7} {len(lines):6d} {plain:9.3f} {threaded:10.3f} "
                      f"{(threaded - plain) * 1000:9.0f}", flush=True)
    finally:
        shutil.rmtree(plugins, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sizes", nargs="*", type=int, default=[10000])
    parser.add_argument("--repeat", type=int, default=3, help="runs of each setting (default 3)")
    parser.add_argument("--hits", type=int, default=100000, help="messages of the index of part 2 (0: none)")
    parser.add_argument("--jobs-only", action="store_true", help="part 1 only")
    parser.add_argument("--plugin", help="measure this Corvidex.dll (built with CORVIDEX_TICK_STATS) instead")
    args = parser.parse_args()
    plugin_dll, dll, programs = run.set_up_measurement(args.plugin)
    if not dll:
        raise SystemExit("the real full-text library was not built for this flavour: scripts/real-estraier.sh")
    print(f"full-text library: the real one, {dll}; {time.strftime('%Y-%m-%d')}, {winenv.BUILD}")
    if args.sizes and args.repeat:
        job_cost(programs, plugin_dll, args.sizes, args.repeat)
    if args.hits and not args.jobs_only:
        thread_times(programs, plugin_dll, args.hits)
    return 0


if __name__ == "__main__":
    sys.exit(main())
