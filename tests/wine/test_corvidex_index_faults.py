"""Corvidex's jobs when the index is broken, locked or failing, in the stand-in client with the full-text library the
tests run against (the stand-in where a fault only it can inject is needed): a killed job's index is repaired by the
next job, an index that another program reads makes a command say so at once instead of freezing the client, and a
database that fails mid-job stops the job with a report instead of a summary of success."""
import os
import pathlib
import unittest

import corvidex_wine as cw
import index_holder
import standin
import winenv

# Status texts of the repair (code page 932 in the plug-in, UTF-8 in the journal).
REPAIRING = "インデックスを修復しています... (repairing the index)"
REPAIRED = "インデックスを修復しました (the index was repaired)"


def add_messages(store, folder, count, first=1):
    return [store.add_message(folder, f"{i:04}.eml", f"Subject: 件名{i}\r\n\r\n本文 {i} です\r\n")
            for i in range(first, first + count)]


def job_boxes(journal):
    """(caption, text) of the message boxes, each owned by the client's main window with one OK button."""
    boxes = journal.msgboxes()
    for box in boxes:
        assert (box.owner, box.buttons) == ("main", "OK"), box
    return [(box.caption, box.text) for box in boxes]


class KilledJob(unittest.TestCase):
    def test_the_next_job_repairs_the_index_and_completes(self):
        store = standin.Store.temporary(self)
        kept = add_messages(store, "taro/受信箱", 3)
        add_messages(store, "taro/大量", 300)
        database = os.path.join(winenv.temporary_folder(self), "idx")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\n", extra_dlls=["KillAtStatus.dll"])
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        self.assertEqual([cw.summary(text)[0] for _, text in job_boxes(journal)], [3])

        # The client dies in the middle of the big folder, at the job's second status text: the database is left
        # open by a dead writer.
        killed = cw.run(store, folder, ["select taro/大量", f"command Corvidex.dll {cw.INDEX_FOLDER}"],
                        extra_plugins=["KillAtStatus.dll"], env={"KILL_AT_STATUS": "2"})
        self.assertNotEqual(killed.returncode, 0)
        self.assertFalse(killed.finished)
        result = winenv.run(winenv.binary("est-dump.exe"), [winenv.winpath(database)])
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"database problem", result.stderr)

        journal = cw.run(store, folder, ["select taro/大量", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        # The status bar says so before the job's first message.
        statuses = [fields[0] for fields in journal.lines("status") if fields[0]]
        self.assertIn(REPAIRED, statuses)
        self.assertEqual(statuses[:statuses.index(REPAIRED)], [REPAIRING][:statuses.index(REPAIRED)])
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        self.assertRegex(text, r"^time: \d+\.\d{3} sec\ndoc num: 303\nword num: \d+\nrepaired: yes$")
        # What the first job flushed survived the kill; nothing needed deleting by hand.
        index = cw.dump(database)
        self.assertEqual(index.documents, 303)
        self.assertTrue({"cvdx:" + path for path in kept} <= set(index.by_uri))

        # Once repaired, the next job is an ordinary one.
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        (caption, text), = job_boxes(journal)
        self.assertRegex(text, r"^time: \d+\.\d{3} sec\ndoc num: 303\nword num: \d+$")
        self.assertNotIn(REPAIRED, [fields[0] for fields in journal.lines("status")])


class IndexInUse(unittest.TestCase):
    def test_a_command_says_in_use_at_once_and_the_client_goes_on(self):
        store = standin.Store.temporary(self)
        add_messages(store, "taro/受信箱", 3)
        database = os.path.join(winenv.temporary_folder(self), "索引")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\n")
        cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"])
        before = cw.dump(database)

        for mode in (index_holder.READER, index_holder.WRITER):
            with self.subTest(mode=mode), index_holder.Held(self, database, mode):
                journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}",
                                                 f"command Corvidex.dll {cw.PURGE_SUBFOLDERS}", "select"],
                                 timeout=90)
                boxes = job_boxes(journal)
                self.assertEqual(len(boxes), 2, journal.text)
                for caption, text in boxes:
                    self.assertEqual(caption, "Corvidex")
                    self.assertTrue(text.startswith("インデックスは他のプログラムが使用中です。"), text)
                    self.assertIn("The index is in use by another program. Close that program and try again.", text)
                    self.assertTrue(text.endswith(winenv.winpath(database)), text)
                # No message was read, and the statement after the commands ran.
                self.assertEqual(journal.calls("EDA_GetMessage"), [])
                self.assertEqual([fields[2] for fields in journal.lines("command")], ["= 0", "= 0"])
                self.assertTrue(journal.finished)
                self.assertEqual(journal.final_folder, "")
        after = cw.dump(database)
        self.assertEqual(after.by_uri, before.by_uri)


@winenv.needs_standin_library("a put that fails mid-job (ESTRAIER_STANDIN_FAIL_AFTER_PUTS) and documents the "
                               "library refuses (ESTRAIER_STANDIN_REFUSE_URI)")
class FailingDatabase(unittest.TestCase):
    def test_a_failure_mid_job_stops_the_job_with_its_report(self):
        store = standin.Store.temporary(self)
        first = add_messages(store, "taro/受信箱", 8)
        second = add_messages(store, "taro/受信箱/仕事", 4)
        database = os.path.join(winenv.temporary_folder(self), "idx")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\n")
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"],
                         env={"ESTRAIER_STANDIN_FAIL_AFTER_PUTS": "5"})
        (caption, text), = job_boxes(journal)  # no summary
        self.assertEqual(caption, "Corvidex")
        self.assertTrue(text.startswith("インデックスへの書き込みに失敗したため、処理を中止しました。"), text)
        self.assertIn("The job stopped: the index failed to write.", text)
        self.assertIn("messages stored: 5\n", text)
        self.assertIn("error: database problem (4)\n", text)
        self.assertIn("message: " + first[5] + "\n", text)
        self.assertTrue(text.endswith(winenv.winpath(database)), text)
        # The job stopped at the message that failed: later ones of its folder were at most read ahead, the walk went
        # no further.
        read = [call.args[0] for call in journal.calls("EDA_GetMessage")]
        self.assertEqual(read, first[:len(read)])
        self.assertTrue(6 <= len(read) <= 6 + cw.READ_AHEAD, read)
        self.assertEqual(journal.final_folder, store.folder_ctxpath("taro/受信箱"))
        self.assertNotIn(store.folder_ctxpath("taro/受信箱/仕事"),
                         [fields[0] for fields in journal.lines("selected-folder")])

        # The failed database is repaired by the next job, which stores everything.
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"])
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        self.assertIn("\nrepaired: yes", text)
        self.assertEqual(set(cw.dump(database).by_uri), {"cvdx:" + path for path in first + second})

    def test_refused_messages_are_skipped_counted_and_named(self):
        store = standin.Store.temporary(self)
        paths = add_messages(store, "taro/受信箱", 6)
        database = os.path.join(winenv.temporary_folder(self), "idx")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\n")
        # The diagnostic log lies on drive J:; map it to a folder of the test for the run.
        log_folder = pathlib.Path(winenv.temporary_folder(self))
        drive = pathlib.Path(winenv.PREFIX, "dosdevices", "j:")
        if drive.exists() or drive.is_symlink():
            self.skipTest(f"{drive} exists already; not replacing it")
        drive.symlink_to(log_folder)
        try:
            journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"],
                             env={"ESTRAIER_STANDIN_REFUSE_URI": "00"})
        finally:
            drive.unlink()
        refused = paths  # every URI holds "00"
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        # The first three are named with the library's error, and the log that names them all.
        named = "".join(f"\n  {path}: invalid argument (1)" for path in refused[:3])
        self.assertRegex(text, r"^time: \d+\.\d{3} sec\ndoc num: 0\nword num: \d+\nskipped: 6")
        self.assertTrue(text.endswith("skipped: 6" + named + "\n  ... (J:\\Corvidex.log)"), text)
        log = (log_folder / "Corvidex.log").read_bytes().decode("utf-8")
        for path in refused:
            self.assertIn(f"not stored: {path}: invalid argument (1)", log)
        self.assertEqual(cw.dump(database).by_uri, {})

    def test_one_refused_message_is_skipped_and_the_rest_stored(self):
        store = standin.Store.temporary(self)
        paths = add_messages(store, "taro/受信箱", 6)
        database = os.path.join(winenv.temporary_folder(self), "idx")
        folder = cw.plugin_folder(self, conf=f"index={winenv.winpath(database)}\n")
        journal = cw.run(store, folder, ["select taro/受信箱", f"command Corvidex.dll {cw.INDEX_FOLDER}"],
                         env={"ESTRAIER_STANDIN_REFUSE_URI": "0002.eml"})
        (caption, text), = job_boxes(journal)
        self.assertEqual(caption, "Information")
        refused = next(p for p in paths if p.endswith("0002.eml"))
        self.assertRegex(text, r"^time: \d+\.\d{3} sec\ndoc num: 5\nword num: \d+\nskipped: 1\n")
        self.assertTrue(text.endswith(f"\nskipped: 1\n  {refused}: invalid argument (1)"), text)
        self.assertEqual(set(cw.dump(database).by_uri), {"cvdx:" + p for p in paths if p != refused})

if __name__ == "__main__":
    unittest.main()
