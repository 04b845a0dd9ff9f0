#!/usr/bin/env python3
"""Figures of the search window on a large index (not a test).

For the real full-text library (where it was built) and then the stand-in, builds an index of N mail-sized
documents with that library (bench/estraier_standin's generator, natively), then, with that library,
1. natively, the window's way to the index step by step (finder_page_bench: open, search, read the first page of
   hits, snippet, close), and
2. under Wine, the real window (corvidex-finder --index): a query typed into the search box, and the time that the
   window itself shows in its status line for the first page of hits (open, search, page, close).
Both are measured again with a recent-mail database of --recent documents beside the index (made by the same
generator, so its URIs are those of index documents and each of its documents stands for one of the index's): the
merged search of the quiet updates.
The stand-in library finds phrases from its posting lists, then reads the text of every candidate document to match
it (a phrase that many documents hold still reads them all), and opens an index by reading every document's
attributes; the real library answers from its inverted index alone. The window's own share is the page and the snippet.

Usage: MAILINDEX_BUILD=build/win64 bench/finder/run.py [--documents 50000] [--recent 300] [--native build/native]
"""
import argparse
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import shutil

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.path.insert(0, str(SOURCE / "tests" / "wine"))

import contextlib  # noqa: E402

import winenv  # noqa: E402
from finder_window import FinderWindow  # noqa: E402

sys.path.insert(0, str(SOURCE / "bench"))
from libraries import native_libraries  # noqa: E402

QUERIES = ["打ち合わせ", "item42", "議事録 item7",
           "from:taro after:2004-06-01 before:2004-07-01 打ち合わせ item42"]
SEARCH_BOX = "101"


def window_figures(index):
    rows = []
    with FinderWindow(winenv.binary("corvidex-finder.exe"), ["--index", winenv.winpath(str(index))],
                      error=SystemExit, timeout=300) as finder:
        for query in QUERIES:
            seconds = []
            for _ in range(3):
                finder.probe("set", SEARCH_BOX, "", "sleep", "800")
                status = finder.probe("set", SEARCH_BOX, query, "sleep", "600", "wait-status", "秒", "300")[-1][1]
                found = re.search(r"/ ([\d,]+) 件 \(([\d.]+) 秒\)", status)
                if not found:
                    raise SystemExit(f"unexpected status: {status}")
                seconds.append(float(found.group(2)))
            rows.append((query, found.group(1), min(seconds)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--documents", type=int, default=50000)
    parser.add_argument("--recent", type=int, default=300, help="documents of the recent-mail database")
    parser.add_argument("--native", default=str(SOURCE / "build" / "native"), help="the native build")
    options = parser.parse_args()
    for label, library in native_libraries(options.native):
        if label == "real" and not winenv.uses_real_library():
            print("MAILINDEX_REAL_ESTRAIER_DLL is not set: the real library is measured natively only.")
        in_wine = contextlib.nullcontext() if label == "real" else winenv.standin_library()
        with in_wine:
            measure(options, pathlib.Path(options.native) / "bin", dict(os.environ, LD_LIBRARY_PATH=str(library)),
                    label)


def measure(options, native_bin, env, label):
    work = pathlib.Path(tempfile.mkdtemp(prefix="finder-bench-"))
    try:
        print(f"\n== {label} library ==\nIndex of {options.documents} documents ({label} library, natively):")
        subprocess.run([str(native_bin / "estraier_standin_bench"), str(options.documents), str(work)], env=env,
                       check=True)
        index = work / "cascket"
        for beside in ("", f" and a recent-mail database of {options.recent} documents beside it"):
            if beside:
                print(f"\nRecent-mail database of {options.recent} documents ({label} library, natively):")
                subprocess.run([str(native_bin / "estraier_standin_bench"), str(options.recent), str(work / "recent")],
                               env=env, check=True)
                (work / "recent" / "cascket").rename(work / "cascket.recent")
            print(f"\nThe window's way to the index{beside}, natively (fastest of three runs):")
            subprocess.run([str(native_bin / "finder_page_bench"), str(index), *QUERIES], env=env, check=True)
            if label == "real" and not winenv.uses_real_library():
                continue
            print(f"\nThe window under Wine ({winenv.BUILD}, {label} library){beside}, first page as its status line "
                  "reports it (fastest of three):")
            print(f"{'hits':>8} {'seconds':>8}  query")
            for query, hits, seconds in window_figures(index):
                print(f"{hits:>8} {seconds:>8.2f}  {query}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
