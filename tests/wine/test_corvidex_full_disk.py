"""Corvidex on a full disk, in the stand-in client with the full-text library the tests run against: a job stops
while the library can still write what it holds and says that the disk is full; once there is room the next job
stores every message. Another program that takes the room while a job writes makes the library's writes fail half
done; the next job finds the index left unclean, and its summary counts every message once, each of them stored."""
import os
import pathlib
import random
import threading
import time
import unittest

import corvidex_wine as cw
import small_volume
import standin
import winenv

MiB = 1 << 20
STOP_MARGIN = 80 * MiB  # what a job leaves free for the library's last flush (corvidex/index/volume_watch.h)
DISK_FULL = "ディスクの空き容量が不足したため、インデックスの処理を中止しました。"
DISK_FULL_ENGLISH = "The job stopped: the disk that holds the index is (nearly) full."
REBUILDING = "(rebuilding the index)"


def add_messages(store, folder, count, body_bytes=200, seed=1):
    """count messages with bodies of about body_bytes of words that vary from message to message."""
    rng = random.Random(seed)
    words = [f"w{n:05}" for n in range(20000)]
    paths = []
    for i in range(1, count + 1):
        body = " ".join(rng.choice(words) for _ in range(body_bytes // 7))
        paths.append(store.add_message(folder, f"{i:05}.eml", f"Subject: 件名{i}\r\n\r\n本文 {i}\r\n{body}\r\n"))
    return paths


def job_boxes(journal):
    boxes = journal.msgboxes()
    for box in boxes:
        assert (box.owner, box.buttons) == ("main", "OK"), box
    return [(box.caption, box.text) for box in boxes]


def free_bytes(path):
    stats = os.statvfs(path)
    return stats.f_bavail * stats.f_frsize


def fill_until_free(volume, wanted_free):
    """A file in volume that leaves about wanted_free bytes free; returns its path."""
    filler = pathlib.Path(volume.path) / "filler.bin"
    size = free_bytes(volume.path) - wanted_free
    with open(filler, "wb") as out:
        chunk = b"\0" * MiB
        while size > 0:
            out.write(chunk[:min(size, MiB)])
            size -= MiB
    return filler


def folder_bytes(path):
    total = 0
    for folder, _, files in os.walk(path):
        for name in files:
            try:
                total += os.path.getsize(os.path.join(folder, name))
            except OSError:
                pass  # the library replaced it meanwhile
    return total


class Filler(threading.Thread):
    """Another program's file that takes all but left bytes of the volume once the index has grown past start_bytes
    (the job is then writing it), and gives the room back on release()."""

    def __init__(self, volume, index, start_bytes, left=256 << 10):
        super().__init__(daemon=True)
        self.volume, self.index, self.start_bytes, self.left = volume, index, start_bytes, left
        self.path = pathlib.Path(volume.path) / "filler.bin"
        self.index_bytes = None  # the index's size when the file took the room
        self.done = threading.Event()

    def run(self):
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline and not self.done.is_set():
            size = folder_bytes(self.index)
            if size >= self.start_bytes:
                self.take_the_room()
                self.index_bytes = size
                return
            time.sleep(0.01)

    def take_the_room(self):
        # The library writes meanwhile: what was free a moment ago may not be any more.
        with open(self.path, "wb") as file:
            for _ in range(50):
                try:
                    os.posix_fallocate(file.fileno(), 0, max(free_bytes(self.volume.path) - self.left, 1))
                    return
                except OSError:
                    file.truncate(0)
        raise AssertionError("the volume could not be filled")

    def release(self):
        self.done.set()
        self.join()
        self.path.unlink(missing_ok=True)


class FullVolume(unittest.TestCase):
    def setUp(self):
        context = small_volume.small_volume(160 * MiB)
        self.volume = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        if not self.volume.mounted:
            self.skipTest("needs a small volume whose free space the plug-in sees: " + self.volume.describe())
        self.database = os.path.join(self.volume.path, "idx")
        self.folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(self.database)}\n")
        self.store = standin.Store.temporary(self)

    def assert_disk_full_box(self, text):
        self.assertTrue(text.startswith(DISK_FULL + "\n" + DISK_FULL_ENGLISH + "\n"), text)
        self.assertRegex(text, r"\n空き容量 / free space: \d+\.\d MiB\n")
        self.assertRegex(text, r"/ free space the index is expected to need: about \d+\.\d MiB\n")
        self.assertIn("\nインデックス / index: " + winenv.winpath(self.database) + "\n", text)
        for word in ("damaged", "database problem", "time: "):
            self.assertNotIn(word, text)

    def test_a_job_stops_before_the_disk_is_full_and_the_next_one_stores_every_message(self):
        first = add_messages(self.store, "taro/受信箱", 3)
        big = add_messages(self.store, "taro/受信箱/a-big", 600, body_bytes=20000)
        after = add_messages(self.store, "taro/受信箱/b-after", 3)
        filler = fill_until_free(self.volume, STOP_MARGIN + 6 * MiB)
        script = ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}", "select taro"]
        journal = cw.run(self.store, self.folder, script)
        (caption, text), = job_boxes(journal)  # no summary of success
        self.assertEqual(caption, "Corvidex")
        self.assert_disk_full_box(text)
        stored = int(text.split("messages stored: ")[1].split("\n")[0])
        self.assertTrue(len(first) < stored < len(first) + len(big), text)
        kept = first + big[:stored - len(first)]
        # The job stopped at the message where it looked: later ones of its folder were at most read ahead, the walk
        # went no further.
        read = [call.args[0] for call in journal.calls("EDA_GetMessage")]
        self.assertEqual(read, (first + big)[:len(read)])
        self.assertTrue(len(kept) <= len(read) <= len(kept) + cw.READ_AHEAD, (len(kept), len(read)))
        self.assertNotIn(self.store.folder_ctxpath("taro/受信箱/b-after"),
                         [fields[0] for fields in journal.lines("selected-folder")])
        # The client went on after the box, and the job had room to close the index cleanly: it opens without a
        # repair and holds what the job stored.
        self.assertTrue(journal.finished)
        self.assertEqual(journal.final_folder, self.store.folder_ctxpath("taro"))
        self.assertGreater(free_bytes(self.volume.path), 32 * MiB)
        self.assertEqual(set(cw.dump(self.database).by_uri), {"cvdx:" + path for path in kept})

        filler.unlink()
        journal = cw.run(self.store, self.folder, script[:2])
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        every = first + big + after
        self.assertRegex(text, rf"^time: \d+\.\d{{3}} sec\ndoc num: {len(every)}\nword num: \d+$")
        self.assertEqual(set(cw.dump(self.database).by_uri), {"cvdx:" + path for path in every})

    def test_without_room_for_the_librarys_writes_no_job_begins(self):
        add_messages(self.store, "taro/受信箱", 3)
        fill_until_free(self.volume, 40 * MiB)
        for command in (cw.INDEX_FOLDER, cw.PURGE_FOLDER):
            with self.subTest(command=command):
                journal = cw.run(self.store, self.folder, ["select taro/受信箱", f"command Corvidex.dll {command}"])
                (caption, text), = job_boxes(journal)
                self.assertEqual(caption, "Corvidex")
                self.assert_disk_full_box(text)
                self.assertNotIn("messages stored", text)
                self.assertEqual(journal.calls("EDA_GetMessage"), [])
                self.assertFalse(os.path.exists(self.database))  # nothing that a repair would have to heal


class FilledDuringAJob(unittest.TestCase):
    """Another program fills the volume while the index job writes: the free-space watch cannot see it coming, and
    the library's writes fail half done. The real library then leaves documents that no URI leads to (so that it
    counts more documents than there are messages), URIs that lead to no document, or two URIs that lead to one."""

    def test_the_next_job_counts_and_stores_every_message_once(self):
        context = small_volume.small_volume(128 * MiB)
        volume = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        if not volume.mounted:
            self.skipTest("needs a volume that another program can fill: " + volume.describe())
        database = os.path.join(volume.path, "idx")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\ndecode=mime\nreindex=changed\n")
        store = standin.Store.temporary(self)
        paths = []
        for name, seed in (("taro/受信箱", 1), ("taro/受信箱/仕事", 2), ("hanako/受信箱", 3)):
            paths += add_messages(store, name, 500, body_bytes=3000, seed=seed)
        # An index of the first folder, so that the file takes the room once the job writes more of it.
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        self.assertEqual(cw.summary(job_boxes(journal)[0][1])[0], 500)
        script = ["select", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"]

        filler = Filler(volume, database, start_bytes=folder_bytes(database) + 256 * 1024)
        filler.start()
        try:
            journal = cw.run(store, folder, script)
        finally:
            filler.release()
        self.assertIsNotNone(filler.index_bytes, "the volume was filled while the job wrote")
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Corvidex")
        self.assert_disk_full_box(text, database)
        stored = int(text.split("messages stored: ")[1].split("\n")[0])
        self.assertLess(stored, len(paths) - 500)
        self.assertTrue(os.path.exists(database + ".unclean"))  # for the next job: a write failed

        journal = cw.run(store, folder, script)
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information", text)
        self.assertRegex(text, rf"^time: \d+\.\d{{3}} sec\ndoc num: {len(paths)}\nword num: \d+(\n[a-z]+: yes)*$")
        index = cw.dump(database)
        self.assertEqual(index.documents, len(paths))
        self.assertEqual(sorted(index.uris), sorted("cvdx:" + path for path in paths))  # each once
        self.assertFalse(os.path.exists(database + ".unclean"))

    def assert_disk_full_box(self, text, database):
        self.assertTrue(text.startswith(DISK_FULL + "\n" + DISK_FULL_ENGLISH + "\n"), text)
        self.assertIn("\nインデックス / index: " + winenv.winpath(database) + "\n", text)


if __name__ == "__main__":
    unittest.main()
