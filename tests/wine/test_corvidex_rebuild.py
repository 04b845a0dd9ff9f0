"""Corvidex rebuilds an index that the full-text library cannot heal, in the stand-in client with the stand-in
library (its pretend small volume puts the full disk where a test wants it): a write that met a full disk leaves the
URI it was writing stuck after the repair, so that message can never be stored again in that index; the next job
finds the index left unclean, copies every sound document into a new index beside it, puts that in the old one's
place, and stores the message. A client killed during the rebuild leaves the old index searchable, and the job after
it completes the rebuild."""
import os
import pathlib
import random
import unittest

import corvidex_wine as cw
import standin
import winenv

REBUILDING = "(rebuilding the index)"
SEARCH = "corvidex-search.exe"


def add_messages(store, folder, count):
    rng = random.Random(7)
    words = [f"w{n:04}" for n in range(5000)]
    return [store.add_message(folder, f"{i:05}.eml",
                              f"Subject: 件名{i}\r\n\r\n本文 {i}\r\n" + " ".join(rng.choice(words) for _ in range(150)))
            for i in range(1, count + 1)]


def job_boxes(journal):
    boxes = journal.msgboxes()
    for box in boxes:
        assert (box.owner, box.buttons) == ("main", "OK"), box
    return [(box.caption, box.text) for box in boxes]


@winenv.needs_standin_library("a volume of 5 MiB that only the stand-in keeps to (ESTRAIER_STANDIN_VOLUME_BYTES), "
                               "so that a put meets a full disk at a message of its choosing")
class StuckUri(unittest.TestCase):
    def setUp(self):
        self.store = standin.Store.temporary(self)
        earlier = add_messages(self.store, "taro/受信箱", 2000)
        later = add_messages(self.store, "taro/受信箱/追加", 2500)
        self.paths = earlier + later
        self.volume = pathlib.Path(winenv.temporary_folder(self))
        self.database = str(self.volume / "idx")
        self.folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(self.database)}\n",
                                       extra_dlls=["KillAtStatus.dll"])
        self.script = ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"]
        journal = cw.run(self.store, self.folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        self.assertEqual(cw.summary(job_boxes(journal)[0][1])[0], len(earlier))
        # The folder that holds the index stands for a volume of 5 MiB to the stand-in library (its knob for a
        # small volume). Corvidex sees the real disk's free space, so the library meets the full volume first.
        journal = cw.run(self.store, self.folder, ["select taro/受信箱/追加", f"command Corvidex.dll {cw.INDEX_FOLDER}"],
                         env={"ESTRAIER_STANDIN_VOLUME_BYTES": str(5 << 20)})
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Corvidex", text)
        self.assertIn("error: database problem (4)\n", text)
        self.stuck = text.split("message: ")[1].split("\n")[0]
        self.assertIn(self.stuck, later)

    def leftovers(self):
        return sorted(name for name in os.listdir(self.volume) if name.startswith("idx."))

    def search_hits(self):
        """The URIs that corvidex-search finds for a word of every message's body, reading the index as it is."""
        folder = winenv.temporary_folder(self, "corvidex-search-")
        cw.copy_binaries(folder, [SEARCH, "estraier.dll"])
        result = winenv.run(os.path.join(folder, SEARCH),
                            ["--index", winenv.winpath(self.database), "--max", "10000", "本文"])
        self.assertEqual(result.returncode, 0, result.stderr.decode("cp932", "replace"))
        return {line.split("\t")[4] for line in result.stdout.decode("cp932").split("\r\n") if line}

    def assert_rebuilt_with_every_message(self, journal):
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        self.assertRegex(text, rf"^time: \d+\.\d{{3}} sec\ndoc num: {len(self.paths)}\nword num: \d+\n")
        self.assertTrue(text.endswith("\nrebuilt: yes"), text)
        self.assertNotIn("skipped", text)
        self.assertEqual(set(cw.dump(self.database).by_uri), {"cvdx:" + path for path in self.paths})
        self.assertEqual(self.leftovers(), [])

    def test_the_next_job_rebuilds_the_index_and_stores_the_message(self):
        journal = cw.run(self.store, self.folder, self.script)
        statuses = [fields[0] for fields in journal.lines("status") if REBUILDING in fields[0]]
        self.assertTrue(statuses, "the status bar said that the index was being rebuilt")
        self.assert_rebuilt_with_every_message(journal)
        self.assertIn("cvdx:" + self.stuck, self.search_hits())

    def test_a_client_killed_during_the_rebuild_leaves_the_old_index_searchable(self):
        killed = cw.run(self.store, self.folder, self.script, extra_plugins=["KillAtStatus.dll"],
                        env={"KILL_AT_STATUS": "2", "KILL_AT_STATUS_TEXT": REBUILDING})
        if killed.finished and killed.returncode == 0:
            # The dialog's pace let the copy say so only once: it was over before the moment this test needs.
            self.skipTest("the rebuild ended before its second status text; nothing was killed during the copy")
        self.assertNotEqual(killed.returncode, 0)
        self.assertFalse(killed.finished)
        # Killed while the documents were being copied; the mark tells the next job that the index was left unclean.
        self.assertEqual(self.leftovers(), ["idx.rebuilding", "idx.unclean"])
        # The old index opens for readers without a repair and finds what it held: everything but the stuck message.
        hits = self.search_hits()
        self.assertGreater(len(hits), 1000)
        self.assertNotIn("cvdx:" + self.stuck, hits)
        self.assertLessEqual(hits, {"cvdx:" + path for path in self.paths})

        self.assert_rebuilt_with_every_message(cw.run(self.store, self.folder, self.script))


if __name__ == "__main__":
    unittest.main()
