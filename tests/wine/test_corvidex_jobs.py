"""Corvidex's index and purge jobs in the stand-in client, read back from the database with est-dump: every
message with a body becomes one document under a URI the client's paths give back, purging removes exactly the
documents of messages that are gone, and an abort stops the current folder only."""
import hashlib
import os
import unittest

import corvidex_wine as cw
import standin
import winenv

LONG_NAME_LENGTH = 80  # half-width katakana per folder level: 3 bytes each in UTF-8, 1 in code page 932


def build_store(test):
    """A store of nested folders with Japanese names. Returns (store, {(folder, file): has a body}, long folder)."""
    store = standin.Store.temporary(test)
    messages = {}

    def add(folder, name, text, has_body=True):
        store.add_message(folder, name, text)
        messages[(folder, name)] = has_body

    add("taro/受信箱", "0001.eml", "Subject: 会議のお知らせ\r\nFrom: 山田 <yamada@example.jp>\r\n\r\n明日の会議は十時からです。\r\n")
    # Half-width katakana: its UTF-8 form is nearly three times as long as the client's text.
    add("taro/受信箱", "0002.eml", "Subject: ｶﾀｶﾅ\r\n\r\n" + "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ" * 40 + "\r\n")
    add("taro/受信箱", "0003.eml", "Subject: 本文なし\r\nFrom: x@example.jp", has_body=False)
    add("taro/受信箱", "0004.eml", b"", has_body=False)
    for i in range(1, 4):
        add("taro/受信箱/仕事", f"{i:04}.eml", f"Subject: 仕事{i}\r\n\r\n報告書{i}をお送りします。\r\n")
    add("taro/受信箱/仕事/2009年", "0001.eml", "Subject: 古い\r\n\r\n二〇〇九年の便り\r\n")
    for i in range(1, 261):
        add("taro/大量", f"{i:04}.eml", f"Subject: 番号{i}\r\n\r\n本文 {i}\r\n")
    add("hanako/送信済み", "0001.eml", "Subject: Re: 会議\r\n\r\n了解しました。\r\n")
    add("hanako/送信済み", "0002.eml", "Subject: ﾃｽﾄ\r\n\r\nﾃｽﾄです\r\n")
    # A folder whose path fits the client's buffers in code page 932 but not the 520 bytes of its UTF-8 form.
    long_folder = "taro/" + "ｱ" * LONG_NAME_LENGTH + "/" + "ｲ" * LONG_NAME_LENGTH
    add(long_folder, "0001.eml", "Subject: 長い\r\n\r\n長いパスの便り\r\n")
    ctx = store.folder_ctxpath(long_folder)
    assert len(store.message_path(long_folder, "0001.eml").encode("cp932")) < 264, "store path too long for the test"
    assert len(ctx.encode("utf-8")) >= 520, "the long folder's UTF-8 path must not fit 520 bytes"
    return store, messages, long_folder


def expected_uris(store, messages, skip_folder):
    return {"cvdx:" + store.message_path(folder, name)
            for (folder, name), has_body in messages.items() if has_body and folder != skip_folder}


class IndexJob(unittest.TestCase):
    def test_index_all_folders_twice(self):
        store, messages, long_folder = build_store(self)
        folder = cw.plugin_folder(self, conf="index=\n")  # the default: "cascket" beside the library
        journal = cw.run(store, folder, ["select", f"command Corvidex.dll {cw.INDEX_FOLDER}",
                                         f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}",
                                         "select", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"])
        self.assertEqual([fields[2] for fields in journal.lines("command")], ["= 0"] * 3)

        index = cw.dump(folder / "cascket")
        expected = expected_uris(store, messages, long_folder)
        self.assertEqual(set(index.by_uri), expected)
        self.assertEqual(index.documents, len(expected))
        self.assertNotIn("cvdx:", index.by_uri)  # the message whose path does not fit is left out, not stored empty
        katakana = "cvdx:" + store.message_path("taro/受信箱", "0002.eml")
        katakana_text = ("Subject: ｶﾀｶﾅ\r\n\r\n" + "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ" * 40 + "\r\n").encode("utf-8")
        self.assertEqual(index.by_uri[katakana]["@size"], str(len(katakana_text)))

        # The root item has no folder of its own: the first job stores nothing. The next two give the same count.
        boxes = journal.msgboxes()
        self.assertEqual([(box.owner, box.caption, box.buttons) for box in boxes], [("main", "Information", "OK")] * 3)
        self.assertEqual([cw.summary(box.text)[0] for box in boxes], [0, len(expected), len(expected)])
        # The message whose path does not fit is named in the summary of each job that met it.
        long_path = store.message_path(long_folder, "0001.eml")
        left_out = f"\nskipped: 1\n  {long_path}: its path has no UTF-8 form of at most 519 bytes"
        self.assertRegex(boxes[0].text, r"^time: \d+\.\d{3} sec\ndoc num: \d+\nword num: \d+$")
        for box in boxes[1:]:
            self.assertRegex(box.text, r"^time: \d+\.\d{3} sec\ndoc num: \d+\nword num: \d+\n")
            self.assertTrue(box.text.endswith(left_out), box.text)

        # What the dialog showed during the second job: its caption for each folder with messages, in the walk's
        # order; the status naming messages in the walk's order (at the dialog's pace, not each message), while
        # each folder's caption is up one of that folder's own; each folder's bar reaching its count; then the
        # database's flushing and closing stages.
        start, end = [i for i, (kind, _) in enumerate(journal.records) if kind == "dialog"][1], \
            [i for i, (kind, _) in enumerate(journal.records) if kind == "msgbox"][1]
        second_job = journal.records[start:end + 1]
        self.assertEqual(second_job[0], ("dialog", ["Dialog", "101"]))
        walked = [f for f in store.folders() if store.messages(f)]
        self.assertEqual([fields[0] for kind, fields in second_job if kind == "caption"],
                         [store.folder_ctxpath(f) for f in walked])
        statuses = [fields[0] for kind, fields in second_job if kind == "status"]
        self.assertEqual(statuses[-2:], ["flushing...", "closing..."])
        every_message = [store.message_path(f, name) for f in walked for name in store.messages(f)]
        shown = [s for s in statuses[:-2] if s]
        self.assertEqual(shown, sorted(set(shown), key=every_message.index), "each shown once, in the walk's order")
        captions = [i for i, (kind, _) in enumerate(second_job) if kind == "caption"] + [len(second_job)]
        for f, begin, stop in zip(walked, captions, captions[1:]):
            self.assertIn(("progress", ["pos", str(len(store.messages(f)))]), second_job[begin:stop], f)
            own = {store.message_path(f, name) for name in store.messages(f)}
            under_caption = {fields[0] for kind, fields in second_job[begin:stop] if kind == "status" and fields[0]}
            self.assertTrue(under_caption & own, f)
            self.assertLessEqual(under_caption - {"flushing...", "closing..."}, own, f)
        self.assertIn(["range", "0", "260"], [fields for kind, fields in second_job if kind == "progress"])
        # The walk leaves the last folder it visited selected.
        self.assertEqual(journal.final_folder, store.folder_ctxpath(store.folders()[-1]))


class Reindex(unittest.TestCase):
    """reindex=changed: a second index job over the same messages parses and puts only what changed."""

    def test_only_new_and_changed_messages_are_put_again_and_none_is_left_stale(self):
        store = standin.Store.temporary(self)
        for i in range(1, 6):
            store.add_message("taro/受信箱", f"{i:04}.eml", f"Subject: 便り{i}\r\n\r\n本文{i}\r\n")
        store.add_message("taro/受信箱/子", "0001.eml", "Subject: 子\r\n\r\n子の本文\r\n")
        folder = cw.plugin_folder(self, conf="index=\nreindex=changed\n")
        index_all = ["select", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"]
        cw.run(store, folder, index_all)
        first = cw.dump(folder / "cascket")
        uri = lambda f, name: "cvdx:" + store.message_path(f, name)  # noqa: E731

        store.add_message("taro/受信箱", "0002.eml", "Subject: 便り2 訂正\r\n\r\n訂正した本文\r\n")  # changed
        store.add_message("taro/受信箱", "0003.eml", "Subject: 本文なし\r\n")  # no body any more
        store.add_message("taro/受信箱/子", "0002.eml", "Subject: 新着\r\n\r\n新しい本文\r\n")  # new
        journal = cw.run(store, folder, index_all)
        second = cw.dump(folder / "cascket")

        unchanged = [uri("taro/受信箱", name) for name in ("0001.eml", "0004.eml", "0005.eml")] + \
            [uri("taro/受信箱/子", "0001.eml")]
        for u in unchanged:
            self.assertEqual(second.by_uri[u], first.by_uri[u], "an unchanged message keeps its document")
        changed = second.by_uri[uri("taro/受信箱", "0002.eml")]
        self.assertNotEqual(changed["@id"], first.by_uri[uri("taro/受信箱", "0002.eml")]["@id"])
        self.assertEqual((changed["@title"], changed["text"]), ("便り2 訂正", ["訂正した本文"]))
        self.assertNotIn(uri("taro/受信箱", "0003.eml"), second.by_uri)
        self.assertIn(uri("taro/受信箱/子", "0002.eml"), second.by_uri)
        self.assertEqual(cw.summary(journal.msgboxes()[-1].text)[0], 6)
        self.assertEqual(second.documents, 6)
        # The stamp: the document format and the MD5 of the message's raw bytes as the client gave them.
        raw = (store.folder_dir("taro/受信箱") / "0002.eml").read_bytes()
        self.assertEqual(changed["cvdx-source"], "plain1:" + hashlib.md5(raw).hexdigest())

        # Decoding shapes documents too: under decode=mime every message is made again, once.
        (folder / "Corvidex.conf").write_text("index=\nreindex=changed\ndecode=mime\n")
        cw.run(store, folder, index_all)
        decoded = cw.dump(folder / "cascket")
        self.assertEqual(set(decoded.by_uri), set(second.by_uri))
        for u, document in decoded.by_uri.items():
            # Put again (the library keeps the id of a document whose texts are the same, so the stamp tells).
            self.assertTrue(document["cvdx-source"].startswith("mime1:"), u)
        cw.run(store, folder, index_all)
        self.assertEqual(cw.dump(folder / "cascket").by_uri, decoded.by_uri)

    def test_without_the_setting_every_message_is_put_again_as_before(self):
        store = standin.Store.temporary(self)
        store.add_message("taro/受信箱", "0001.eml", "Subject: 便り\r\n\r\n本文\r\n")
        folder = cw.plugin_folder(self, conf="index=\n")
        index_all = ["select", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"]
        cw.run(store, folder, index_all)
        first = cw.dump(folder / "cascket")
        cw.run(store, folder, index_all)
        second = cw.dump(folder / "cascket")
        [(u, document)] = second.by_uri.items()
        self.assertEqual(document, first.by_uri[u])  # put again, the same document (the library keeps its id)
        self.assertNotIn("cvdx-source", document)


class PurgeJob(unittest.TestCase):
    def test_purge_removes_exactly_the_documents_of_messages_that_are_gone(self):
        store, messages, long_folder = build_store(self)
        database = winenv.temporary_folder(self)
        folder = cw.plugin_folder(self, conf="index=" + winenv.winpath(database) + "\\idx\n")
        journal = cw.run(store, folder, ["select", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}"])
        indexed = cw.dump(os.path.join(database, "idx"))

        gone = [("taro/受信箱", "0001.eml"), ("taro/大量", "0150.eml"), ("taro/受信箱/仕事/2009年", "0001.eml"),
                ("hanako/送信済み", "0002.eml")]
        for f, name in gone:
            store.delete_message(f, name)
        emptied = ("taro/受信箱/仕事", "0002.eml")  # an empty text counts as gone
        (store.folder_dir(emptied[0]) / emptied[1]).write_bytes(b"")
        # Documents whose message path cannot be had back in code page 932: a character the code page lacks, and a
        # path longer than the client's paths can be. They are left alone, never removed on an empty lookup.
        inbox = store.folder_ctxpath("taro/受信箱")
        foreign = ["cvdx:" + inbox + ":\U0001F600.eml", "cvdx:" + inbox + ":" + "x" * 600 + ".eml"]
        cw.seed(self, os.path.join(database, "idx"), foreign)
        store.add_folder("taro/大量/空")  # walked right after a folder with documents, it has none of its own

        journal = cw.run(store, folder, [f"select {long_folder}", f"command Corvidex.dll {cw.PURGE_FOLDER}",
                                         "select", f"command Corvidex.dll {cw.PURGE_SUBFOLDERS}"])
        removed = {"cvdx:" + store.message_path(f, name) for f, name in gone + [emptied]}
        purged = cw.dump(os.path.join(database, "idx"))
        self.assertEqual(set(purged.by_uri), (set(indexed.by_uri) - removed) | set(foreign))
        # The long folder's own purge is skipped (its path cannot be a search prefix); the full purge shows the
        # removals in its counts.
        counts = [cw.summary(box.text)[0] for box in journal.msgboxes()]
        self.assertEqual(counts, [indexed.documents + 2, indexed.documents + 2 - len(removed)])
        self.assertEqual(purged.documents, counts[-1])
        # Under each folder's caption the status names only documents that the folder's prefix finds (its own and
        # those of the folders below it), or none: a folder without documents must not show the folder before it.
        # The journal has a line for what changes; each update ends with the bar's position.
        start = [i for i, (kind, _) in enumerate(journal.records) if kind == "dialog"][1]
        caption, shown = None, ""
        for kind, fields in journal.records[start:]:
            if kind == "caption":
                caption = fields[0]
            elif kind == "status":
                shown = fields[0]
            elif kind == "progress" and fields[0] == "pos" and shown not in ("", "flushing...", "closing..."):
                self.assertTrue(shown.startswith(caption), (caption, shown))


class Abort(unittest.TestCase):
    def test_abort_stops_the_folder_being_worked_on_and_the_walk_goes_on(self):
        store = standin.Store.temporary(self)
        big_count = 260
        for i in range(1, big_count + 1):
            store.add_message("taro/大量", f"{i:04}.eml", f"Subject: {i}\r\n\r\n本文 {i}\r\n")
        for i in range(1, 4):
            store.add_message("taro/大量/子", f"{i:04}.eml", f"Subject: 子{i}\r\n\r\n子の本文 {i}\r\n")
        folder = cw.plugin_folder(self, conf="index=\n", extra_dlls=["CancelAtStatus.dll"])
        # The cancel button is clicked at the first status text the dialog shows, the big folder's first message
        # (a job's first item is shown at once); the job yields right after it (the helper holds the thread
        # longer than the job runs between yields), and the dialog sees the click.
        journal = cw.run(store, folder, ["select taro/大量", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}",
                                         f"command Corvidex.dll {cw.INDEX_FOLDER}"],
                         extra_plugins=["CancelAtStatus.dll"], env={"CANCEL_AT_STATUS": "1"})
        big, child = store.folder_ctxpath("taro/大量"), store.folder_ctxpath("taro/大量/子")
        read = [call.args[0] for call in journal.calls("EDA_GetMessage")]
        big_paths = [store.message_path("taro/大量", f"{i:04}.eml") for i in range(1, big_count + 1)]
        child_paths = [store.message_path("taro/大量/子", f"{i:04}.eml") for i in range(1, 4)]
        read_big = [path for path in read if path in big_paths]
        index = cw.dump(folder / "cascket")
        stored_big = [path for path in big_paths if "cvdx:" + path in index.by_uri]
        # The folder being worked on when the click is seen stops there (what was read ahead of it is not stored);
        # the walk goes on, and the folders after it run to their end. The second job, on the folder the walk ended
        # in, runs whole: the request was used up.
        self.assertEqual(read_big, big_paths[:len(read_big)])
        self.assertEqual(stored_big, big_paths[:len(stored_big)])
        self.assertTrue(0 <= len(read_big) - len(stored_big) <= cw.READ_AHEAD, (len(read_big), len(stored_big)))
        self.assertLess(len(stored_big), big_count, "the click is seen within the big folder")
        self.assertEqual(read, read_big + child_paths + child_paths)
        self.assertEqual(journal.final_folder, child)
        self.assertIn(["caption", [big]], [[kind, fields] for kind, fields in journal.records if kind == "caption"])

        self.assertEqual(set(index.by_uri), {"cvdx:" + path for path in stored_big + child_paths})
        self.assertEqual([cw.summary(box.text)[0] for box in journal.msgboxes()], [len(stored_big) + 3] * 2)


# The lines that the summary box adds after its counts for folders that the job could not make current again.
UNFINISHED_WARNING = ("\n\n警告: 作業中に別のフォルダが開かれ、元のフォルダを選び直せなかったため、"
                      "次のフォルダは途中までしかインデックス化されていません:\n")


class InterruptedJob(unittest.TestCase):
    """While the index job has yielded to its dialog, other software acts from the client's message loop
    (Interrupter.dll, cued by the job's second status text, acts at the job's next yield). The client takes a few
    milliseconds for every message, so that the big folder lasts more than one of the job's yield periods."""

    def setUp(self):
        self.store = standin.Store.temporary(self)
        self.folders = {"taro/a": 250, "taro/b": 10}
        for folder, count in self.folders.items():
            for i in range(1, count + 1):
                self.store.add_message(folder, f"{i:04}.eml", f"Subject: {i}\r\n\r\nbody {i}\r\n")
        self.a, self.b = (self.store.folder_ctxpath(folder) for folder in self.folders)

    def uris(self, folder, first=1, last=None):
        return {"cvdx:" + self.store.message_path(folder, f"{i:04}.eml")
                for i in range(first, (last or self.folders[folder]) + 1)}

    def run_job(self, dlls, env, pickwire_conf=None):
        """Indexes taro and its folders with the extra plug-ins; returns the journal, the index and the records of
        the job's dialog (from its appearance to its end)."""
        folder = standin.plugin_folder(self, [*dlls, cw.PLUGIN],
                                       {"Corvidex.conf": "index=\n", "Pickwire.conf": pickwire_conf})
        journal = cw.run(self.store, folder, ["select taro", f"command Corvidex.dll {cw.INDEX_SUBFOLDERS}", "wait 300"],
                         extra_plugins=dlls,
                         env={"INTERRUPT_AT_STATUS": "2", "EDMAX_STANDIN_MESSAGE_DELAY_MS": "5", **env})
        kinds = [kind for kind, _ in journal.records]
        job = journal.records[kinds.index("dialog"):kinds.index("dialog-end") + 1]
        return journal, cw.dump(folder / "cascket"), job

    def test_pickwire_request_is_served_after_the_job(self):
        message = self.store.message_path("taro/b", "0005.eml")
        journal, index, job = self.run_job(["Interrupter.dll", "Pickwire.dll"],
                                           {"INTERRUPT_PIPE_REQUEST": ("cvdx:" + message).encode("cp932").hex()},
                                           pickwire_conf="PollingTime=50\n")
        self.assertEqual(set(index.by_uri), self.uris("taro/a") | self.uris("taro/b"))
        # The job kept its folders: only its walk changed them, and its summary is the plain one.
        self.assertEqual([fields[0] for kind, fields in job if kind == "selected-folder"], [self.a, self.b])
        [box] = journal.msgboxes()
        self.assertRegex(box.text, r"^time: \d+\.\d{3} sec\ndoc num: 260\nword num: \d+$")
        # The request was served once, when the job's dialog had gone.
        self.assertNotIn("EDA_SelectMessage", [fields[0] for kind, fields in job if kind == "call"])
        self.assertEqual(journal.calls("EDA_SelectMessage"), [standin.Call([message, "1"], "1")])
        self.assertEqual(journal.final_message, message)

    def test_job_selects_its_folder_again_or_says_it_could_not(self):
        # (case, environment, whether a is left unfinished)
        cases = [("selected again", {}, False), ("selection refused", {"INTERRUPT_REFUSE_RESELECT": "1"}, True)]
        every = self.uris("taro/a") | self.uris("taro/b")
        for name, env, unfinished in cases:
            with self.subTest(name):
                journal, index, job = self.run_job(["Interrupter.dll"], {"INTERRUPT_OPEN_FOLDER": "taro\\b", **env})
                read = [call.args[0] for call in journal.calls("EDA_GetMessage")]
                self.assertEqual(len(read), len(set(read)))  # no message read twice
                read_of_a = {"cvdx:" + path for path in read if path.startswith(self.a + ":")}
                stored_of_a = set(index.by_uri) & self.uris("taro/a")
                # What a lacks is nothing, or every message after the yield at which b was opened (a tail of a,
                # never its start); the job read at most a run ahead of what it stored, and a run ends once the job
                # is due to yield: at 5 ms a message, no more than a yield period (400 ms) of reading.
                missing = self.uris("taro/a") - stored_of_a
                self.assertEqual(set(index.by_uri), every - missing)
                self.assertLessEqual(stored_of_a, read_of_a)
                self.assertLessEqual(len(read_of_a - stored_of_a), min(cw.READ_AHEAD, 400 // 5 + 1))
                if unfinished:
                    first_missing = min(int(uri[-8:-4]) for uri in missing)
                    self.assertGreater(first_missing, 1)
                    self.assertEqual(missing, self.uris("taro/a", first_missing))
                else:
                    self.assertFalse(missing)
                [box] = journal.msgboxes()
                counts = box.text.split("\n\n")[0]
                self.assertRegex(counts, rf"^time: \d+\.\d{{3}} sec\ndoc num: {len(every - missing)}\nword num: \d+$")
                self.assertEqual(box.text[len(counts):], UNFINISHED_WARNING + self.a if unfinished else "")
                # b was opened while the job had yielded; the job made a current again (or could not) and went on
                # from its cursor; then the walk went on to b.
                selected = [fields[0] for kind, fields in job if kind == "selected-folder"]
                self.assertEqual((selected[:2], selected[-1]), ([self.a, self.b], self.b))
                self.assertEqual(self.a in selected[2:], not unfinished)

if __name__ == "__main__":
    unittest.main()
