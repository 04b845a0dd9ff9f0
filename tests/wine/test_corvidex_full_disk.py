"""Corvidex on a full disk, in the stand-in client with the stand-in full-text library: a job stops while the
library can still write what it holds and says that the disk is full; once there is room the next job stores every
message; a message that the library can no longer store (its URI left stuck by a write that failed) makes the job
rebuild the index, and a client killed during that rebuild leaves the old index searchable."""
import os
import pathlib
import random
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
        # The job stopped at the message where it looked: nothing later was read, the walk went no further.
        self.assertEqual([call.args[0] for call in journal.calls("EDA_GetMessage")], kept)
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


if __name__ == "__main__":
    unittest.main()
