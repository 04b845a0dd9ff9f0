#!/usr/bin/env python3
"""Benchmark of the attachments read outside the client, under Wine: what one attachment costs when the helper
program reads it with a document filter (the test filter of tests/wine, registered as the Wine tests register it)
or with a converter (the test converter), what a hanging filter costs up to its time limit, and how long the
caller went without the thread meanwhile (the longest gap between two of its yields: what an index job's progress
dialog would wait at most).

Usage: MAILINDEX_BUILD=build/win64 bench/attachment-filters/run.py [attachments per kind, default 20]
"""
import os
import statistics
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wine"))

import test_corvidex_attachment_filters as filters  # noqa: E402
import winenv  # noqa: E402


class _Bench(filters.AttachmentFilters):
    def runTest(self):
        pass


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    print(f"Attachments read outside the client: {count} attachments per kind, build {winenv.BUILD}")
    _Bench.setUpClass()
    bench = _Bench()
    bench.setUp()
    try:
        converter = winenv.winpath(winenv.binary("cvx-test-converter.exe"))
        text = "見積書 quotation line\n" * 200
        kinds = [
            ("filter (.cvxt)", [], [bench.write(f"f{i}.cvxt", text) for i in range(count)]),
            ("converter (.cvxconv)", [f'converter.cvxconv="{converter}" "%1"'],
             [bench.write(f"c{i}.cvxconv", text) for i in range(count)]),
            ("no reader, remembered (.cvxnone)", [], [bench.write(f"n{i}.cvxnone", "x") for i in range(count)]),
            ("hanging filter, limit 2 s (.cvxhang)", ["attachmenttimelimit=2"], [bench.write("h.cvxhang", "a\n")]),
        ]
        print(f"\n{'kind':38} {'reads':>5} {'median ms':>10} {'max ms':>8} {'helpers':>8} {'max gap ms':>11}")
        for label, conf, files in kinds:
            results = bench.read(conf, *files, timeout=120 + 10 * len(files))
            times = [r["ms"] for r in results]
            print(f"{label:38} {len(results):5} {statistics.median(times):10.1f} {max(times):8.1f} "
                  f"{results[-1]['starts']:8} {max(r['maxGapMs'] for r in results):11.1f}")
    finally:
        bench.doCleanups()


if __name__ == "__main__":
    main()
