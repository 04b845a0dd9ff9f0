#!/usr/bin/env python3
"""Figures of the query language on a large index (not a test).

For the real full-text library (where it was built) and then the stand-in, builds an index of N mail-sized documents
with that library (bench/estraier_standin's generator, natively), then runs query_page_bench against it: from a query as typed to its first page of hits (reading the query, open, search and page,
close), for a word, two words, and two words with from: and a date range. Every generated document has the same
sender and date, so the filters hold for every candidate: the most work they can cause.

Usage: bench/query/run.py [--documents 50000] [--native build/native]
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(SOURCE / "bench"))

from libraries import native_libraries  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--documents", type=int, default=50000)
    parser.add_argument("--native", default=str(SOURCE / "build" / "native"), help="the native build")
    options = parser.parse_args()
    native_bin = pathlib.Path(options.native) / "bin"
    for label, library in native_libraries(options.native):
        env = dict(os.environ, LD_LIBRARY_PATH=str(library))
        work = pathlib.Path(tempfile.mkdtemp(prefix="query-bench-"))
        try:
            print(f"\nIndex of {options.documents} documents ({label} library, natively):")
            subprocess.run([str(native_bin / "estraier_standin_bench"), str(options.documents), str(work)], env=env,
                           check=True)
            print(f"\nFrom the query to its first page, {label} library, natively (fastest of five runs):")
            subprocess.run([str(native_bin / "query_page_bench"), str(work / "cascket")], env=env, check=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
