#!/usr/bin/env python3
"""The main job: from the mail client to the index and back to a message on screen.

Runs the mail client stand-in under Wine with Corvidex (its shipped Corvidex.conf, which decodes messages), Pickwire
and the full-text library (the real one where it was built, else the stand-in) on a copy of the bundled sample store, picks "インデックス化 - サブフォルダも(&R)" on the whole folder tree, searches the index with
corvidex-search, sends the first hit to Pickwire with corvidex-search --open, and prints what happened: the summary
box, the hits and the message the client now shows. It lists the conversation of the first hit of a word of a
message that others answer (corvidex-search --thread 1; the shipped Corvidex.conf has conversations=on): its
messages in every folder and account as a reply tree. Then it opens the search window, corvidex-finder, types a
Japanese word into it (through window messages, with finder-probe), and opens the first hit from the window with
Enter. Screenshots of the progress dialog, of the client after the selection, of the search window with its hits and
preview, and of the client showing the message opened from the window are written to the output folder.

With --messages N the job runs on a generated store of N messages instead (tools/make-store), where the
progress dialog has time to be watched.

Usage: MAILINDEX_BUILD=build/<flavour> tools/demo/main_job.py [--word WORD] [--thread-word WORD] [--messages N]
                                                              [--out DIR]
(scripts/demo.sh sets everything up and calls it.)
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.path.insert(0, str(SOURCE / "tests" / "wine"))

import standin  # noqa: E402
import winenv  # noqa: E402
from finder_window import FinderWindow  # noqa: E402

INDEX_WITH_SUBFOLDERS = 35001
BINARIES = ["Corvidex.dll", "Pickwire.dll", "estraier.dll", "corvidex-search.exe", "corvidex-finder.exe"]
FINDER_SEARCH_BOX = 101


def to_png(bmp, png):
    """Turns a screenshot of the stand-in into PNG; keeps the BMP when the conversion is not available."""
    if bmp.exists() and shutil.which("convert"):
        subprocess.run(["convert", str(bmp), str(png)], check=False)
        if png.exists():
            bmp.unlink()
            return png
    return bmp if bmp.exists() else None


def screenshot_of_display(png):
    """A screenshot of the whole X display (the client after the selection)."""
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", str(png)], env=winenv.environment(), check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return png if png.exists() else None


def search(folder, args):
    result = winenv.run(str(folder / "corvidex-search.exe"), args, timeout=120)
    return result.returncode, result.stdout, result.stderr.decode("cp932", "replace")


def show_conversation(folder, word):
    """Lists the conversation of the first hit of word: depth, then the hit line (copies' URIs joined by " | ")."""
    code, lines, errors = search(folder, ["--thread", "1", word])
    print(f"\ncorvidex-search --thread 1 {word}  (exit {code}) {errors.strip()}")
    lines = lines.decode("cp932", "replace").splitlines()
    for line in lines[:30]:
        depth, rank, date, sender, subject, uris = (line.split("\t") + [""] * 6)[:6]
        print(f"    {rank:>3} {'  ' * int(depth or 0)}{subject}" + (f"  [{sender}, {date}]" if uris else ""))
        for uri in uris.split(" | ") if uris else []:
            print(f"        {'  ' * int(depth or 0)}{uri}")
    if len(lines) > 30:
        print(f"    ... ({len(lines)} messages in all)")
    if code != 0:
        raise SystemExit(f"no conversation for {word}: {errors}")


def use_search_window(plugins, client, word, out):
    """Searches in corvidex-finder, takes its screenshot, opens the first hit with Enter; returns (hit, shots)."""
    with FinderWindow(plugins / "corvidex-finder.exe", error=SystemExit) as finder:
        status = finder.probe("type", word, "wait-status", "件目", "60")[-1][1]
        rows = finder.rows()
        preview = finder.probe("preview")[0][1]
        print(f"\ncorvidex-finder: typed {word} into the search box")
        print(f"    {status}")
        for row in rows[:5]:
            print("    " + " | ".join(row))
        print("    preview (marked words in [[ ]]): " + preview.replace("|", " / ")[:300])
        window_shot = screenshot_of_display(out / "search-window.png")
        before = len(client.journal_so_far().calls("EDA_SelectMessage"))
        status = finder.probe("key", str(FINDER_SEARCH_BOX), "13", "wait-status", "依頼しました", "30")[-1][1]
        print(f"    Enter: {status}")
        deadline = time.monotonic() + 20
        while len(client.journal_so_far().calls("EDA_SelectMessage")) == before and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(1)
        opened_shot = screenshot_of_display(out / "client-after-search-window.png")
    return rows[0], [window_shot, opened_shot]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--word", help="the word to search for (default: 紅葉狩り, which only the decoded "
                                           "ISO-2022-JP body of one sample message holds, or 見積書 in a generated "
                                           "store)")
    parser.add_argument("--messages", type=int, help="run on a generated store of this many messages")
    parser.add_argument("--window-word", help="the word typed into the search window (default: 会議, or the --word "
                                              "of a generated store)")
    parser.add_argument("--thread-word", help="the word whose first hit's conversation is listed (default: 屋形船, "
                                              "which only the first message of a conversation of the sample holds, "
                                              "or the --word of a generated store)")
    parser.add_argument("--out", default=str(SOURCE / "out" / "demo"), help="folder for the screenshots")
    options = parser.parse_args()
    if not options.word:
        options.word = "見積書" if options.messages else "紅葉狩り"
    if not options.thread_word:
        options.thread_word = options.word if options.messages else "屋形船"
    if not options.window_word:
        options.window_word = options.word if options.messages else "会議"
    out = pathlib.Path(options.out)
    out.mkdir(parents=True, exist_ok=True)

    work = pathlib.Path(tempfile.mkdtemp(prefix="mailindex-demo-"))
    try:
        if options.messages:
            subprocess.run([sys.executable, str(SOURCE / "tools" / "make-store" / "make_store.py"), "--messages",
                            str(options.messages), "--out", str(work / "store")], check=True)
            store = standin.Store(work / "store")
        else:
            store = standin.Store(shutil.copytree(SOURCE / "samples" / "store", work / "store"))
        plugins = work / "plugins"
        plugins.mkdir()
        for name in BINARIES:
            shutil.copy(winenv.binary(name), plugins / name)
        shutil.copy(SOURCE / "corvidex" / "Corvidex.conf", plugins / "Corvidex.conf")
        (plugins / "Pickwire.conf").write_bytes(b"PollingTime=100\n")

        dialog_bmp = out / "progress-dialog.bmp"
        # The dialog shows a few dozen status texts a second: the hundredth is some seconds into a big job.
        shown = min(100, max(3, (options.messages or 0) // 20))
        script = ["select ",  # the root of the folder tree: every account and folder below it
                  f"snap-dialog {standin.winpath(dialog_bmp)} {shown}",
                  f"command Corvidex.dll {INDEX_WITH_SUBFOLDERS}"]
        print(f"Sample store: {len(list((work / 'store').rglob('*.eml')))} message files; "
              f"Wine runs {winenv.BUILD}")
        with standin.start_standin(store, plugins=[plugins / "Corvidex.dll", plugins / "Pickwire.dll"],
                                   script=script) as client:
            client.wait_ready(timeout=600)
            indexed = client.journal_so_far()
            for box in indexed.msgboxes():
                print(f"\nSummary box (owner {box.owner}, caption \"{box.caption}\"):")
                for line in box.text.splitlines():
                    print(f"    {line}")

            code, hits, errors = search(plugins, [options.word])
            print(f"\ncorvidex-search {options.word}  (exit {code})")
            sys.stdout.write("".join(line + "\n" for line in hits.decode("cp932", "replace").splitlines()[:10])
                             or errors)
            if code != 0:
                raise SystemExit(f"no hit for {options.word}: {errors}")
            code, first, _ = search(plugins, ["--json", "--max", "1", options.word])
            # The first line is the query as understood; the hits follow, each with its "rank".
            lines = [json.loads(line) for line in first.decode("utf-8").splitlines()]
            hit = next((line for line in lines if "rank" in line), {})

            hits_shown = hits.decode("cp932", "replace").splitlines()
            if len(hits_shown) > 10:
                print(f"... ({len(hits_shown)} hits in all)")
            code, _, errors = search(plugins, ["--open", "1", options.word])
            print(f"\ncorvidex-search --open 1 {options.word}  (exit {code}) {errors.strip()}")
            time.sleep(2)  # the next tick of Pickwire's timer, then the window comes to the front
            after = screenshot_of_display(out / "client-after-selection.png")
            opened_selections = len(client.journal_so_far().calls("EDA_SelectMessage"))
            show_conversation(plugins, options.thread_word)
            window_hit, window_shots = use_search_window(plugins, client, options.window_word, out)
            journal = client.stop()

        selections = [call for call in journal.calls("EDA_SelectMessage")][:opened_selections]
        print("\nWhat the mail client was asked to do:")
        for call in journal.calls("EDA_RunMacro"):
            print(f"    EDA_RunMacro({call.args[0]}) = {call.result}")
        for call in selections:
            print(f"    EDA_SelectMessage({', '.join(call.args)}) = {call.result}")
        print(f"\nAfter corvidex-search --open the client showed: "
              f"{selections[-1].args[0] if selections else 'nothing'}")
        print(f"    subject {hit.get('subject')!r}, from {hit.get('from')!r}, date {hit.get('date')!r}")
        window_selections = journal.calls("EDA_SelectMessage")[opened_selections:]
        print(f"\nFrom the search window the client was asked to select: "
              f"{', '.join(call.args[0] for call in window_selections) or 'nothing'}")
        print(f"    the window's first hit: {' | '.join(window_hit)}")
        print(f"The client now shows: {journal.final_message}")
        shots = [to_png(dialog_bmp, out / "progress-dialog.png"), after, *window_shots]
        print("\nScreenshots: " + ", ".join(str(s) for s in shots if s))
        expected = hit["uri"][len("cvdx:"):]
        if not selections or selections[-1].args[0] != expected:
            raise SystemExit(f"corvidex-search --open did not select the first hit {expected!r}")
        if len(window_selections) != 1 or journal.final_message != window_selections[0].args[0]:
            raise SystemExit("the message opened from the search window is not the one the client shows")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
