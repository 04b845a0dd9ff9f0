#!/usr/bin/env python3
"""Figures of conversations natively, with the real full-text library (not a test).

For each size, conversation_bench stores that many generated messages as the index job stores them with
Corvidex.conf's conversations=on (among them conversations of 1, 20, 200 and 2,000 messages; the rest in
conversations of 1 to 8), then times finding the conversation of a hit at the start, the middle and the end of each
measured conversation. With --without the same messages are stored without the setting first: the time of storing
and the size of the index both ways.

Usage: bench/conversations/run.py [--without] [--attribute-indexes] [--native build/native] [--keep DIR] [sizes...]
       (default 100000)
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
    parser.add_argument("sizes", type=int, nargs="*", default=[100000], help="messages in the index")
    parser.add_argument("--without", action="store_true", help="also store the messages without the setting")
    parser.add_argument("--native", default=str(SOURCE / "build" / "native"), help="the native build")
    parser.add_argument("--attribute-indexes", action="store_true",
                        help="file the links in the library's attribute indexes, not the index's link table")
    parser.add_argument("--keep", help="make the indexes in this folder and keep them (default: a temporary one)")
    options = parser.parse_args()
    real = [library for label, library in native_libraries(options.native) if label == "real"]
    if not real:
        raise SystemExit("the real full-text library was not built: scripts/real-estraier.sh")
    bench = pathlib.Path(options.native) / "bin" / "conversation_bench"
    env = dict(os.environ, LD_LIBRARY_PATH=str(real[0]))
    for size in options.sizes:
        work = pathlib.Path(options.keep) / str(size) if options.keep else pathlib.Path(
            tempfile.mkdtemp(prefix="conversation-bench-"))
        work.mkdir(parents=True, exist_ok=True)
        try:
            print(f"\n{size:,} messages, real library, natively:", flush=True)
            subprocess.run([str(bench), *(["--attribute-indexes"] if options.attribute_indexes else []),
                            *(["--without"] if options.without else []), str(work), str(size)], env=env,
                           check=True)
        finally:
            if not options.keep:
                shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
