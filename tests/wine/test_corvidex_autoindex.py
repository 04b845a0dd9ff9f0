"""Corvidex's quiet updates (autoindex=on) and its search window item (searchmenu=on) in the mail client stand-in.

The plug-in folder is laid out as on a user's machine: Corvidex.dll with its index beside it, estraier.dll,
corvidex-search.exe and corvidex-finder.exe. The user is idle throughout unless a test makes input: nobody touches
the virtual display, so the client's idle clock (GetLastInputInfo) only grows.
"""
import pathlib
import shutil
import time
import unittest
from unittest import mock

import corvidex_wine as cw
import index_holder
import standin
import winenv
from finder_window import FinderWindow
from test_corvidex_attachment_filters import mail_with_file

SEARCH, FINDER = "corvidex-search.exe", "corvidex-finder.exe"
INDEX_FOLDER = cw.INDEX_FOLDER_NAME
OPEN_SEARCH_WINDOW = 35004
INBOX = "taro/受信箱"
CONF = f"index={INDEX_FOLDER}\nreindex=changed\ndecode=mime\nautoindex=on\nsearchmenu=on\n"


def message(subject, body):
    return f"From: 山田 <yamada@example.jp>\r\nSubject: {subject}\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n\r\n{body}\r\n"


def command_lines():
    """The command lines of the processes that run (Wine's show the Windows program's)."""
    lines = []
    for path in pathlib.Path("/proc").glob("[0-9]*/cmdline"):
        try:
            lines.append(path.read_bytes().replace(b"\0", b" "))
        except OSError:
            pass  # ended meanwhile
    return lines


class QuietUpdates(unittest.TestCase):
    def setUp(self):
        self.store = standin.Store.temporary(self)
        self.plugins = standin.plugin_folder(self, [cw.PLUGIN, "estraier.dll", SEARCH, FINDER], {"Corvidex.conf": CONF})
        self.index = self.plugins / INDEX_FOLDER
        self.recent = self.plugins / (INDEX_FOLDER + ".recent")

    def indexed_uris(self):
        """The URIs of the documents of the index and of the recent-mail database beside it, together."""
        return {uri for db in (self.index, self.recent) if db.exists() for uri in cw.dump(str(db)).by_uri}

    def search(self, word):
        """(exit code, URIs) of corvidex-search beside the plug-in."""
        result = winenv.run(str(self.plugins / SEARCH), ["--max", "1000", word], timeout=60)
        lines = [line.split("\t") for line in result.stdout.decode("cp932").split("\r\n") if line]
        return result.returncode, [fields[4] for fields in lines]

    def wait_until_found(self, word, uris, timeout=60):
        """Seconds until corvidex-search lists exactly uris for word (it may find the index busy meanwhile)."""
        start = time.monotonic()
        found = None
        while time.monotonic() - start < timeout:
            code, found = self.search(word)
            if code in (0, 1) and sorted(found) == sorted(uris):
                return time.monotonic() - start
            time.sleep(0.2)
        self.fail(f"{word}: {found} instead of {uris} after {timeout} s")

    def start(self, script, env=None):
        winenv.environment()
        with mock.patch.dict("os.environ", env or {}):
            return standin.start_standin(self.store, plugins=[self.plugins / cw.PLUGIN], script=script)

    def test_folder_on_screen_is_indexed_and_deleted_messages_leave_without_a_folder_selected(self):
        first = self.store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        second = self.store.add_message(INBOX, "0002.eml", message("会議", "紅葉狩りの集合場所"))
        self.store.add_message("taro/送信済み", "0001.eml", message("送信", "紅葉狩りの返事"))
        with self.start([f"select {INBOX}"]) as client:
            client.wait_ready()
            # Only the folder on screen: the other folder's message stays out.
            self.wait_until_found("紅葉狩り", ["cvdx:" + first, "cvdx:" + second])
            journal = client.journal_so_far()
        self.assertEqual([f[0] for f in journal.lines("selected-folder")][-1], self.store.folder_ctxpath(INBOX))
        self.assertEqual(journal.msgboxes(), [])
        self.assertEqual(journal.lines("dialog"), [])
        self.assertEqual(journal.calls("EDA_RunMacro"), [])  # never a folder opened by Corvidex

        with self.start([f"select {INBOX}", f"delete {INBOX} 0002.eml"]) as client:
            client.wait_ready()
            self.wait_until_found("紅葉狩り", ["cvdx:" + first])
            journal = client.stop()
        self.assertEqual(journal.lines("selected-folder"), [[""], [self.store.folder_ctxpath(INBOX)]])
        self.assertEqual(journal.calls("EDA_RunMacro"), [])
        self.assertEqual(journal.calls("EDA_SelectMessage"), [])

    def test_message_deleted_after_a_menu_job_indexed_it_leaves_the_index_without_a_text_read(self):
        kept = self.store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        self.store.add_message(INBOX, "0002.eml", message("会議", "紅葉狩りの集合場所"))
        cw.run(self.store, self.plugins, [f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"])
        self.assertEqual(len(cw.dump(str(self.index)).by_uri), 2)
        with self.start([f"select {INBOX}", f"delete {INBOX} 0002.eml"]) as client:
            client.wait_ready()
            self.wait_until_found("紅葉狩り", ["cvdx:" + kept])
            journal = client.stop()
        self.assertEqual(set(cw.dump(str(self.index)).by_uri), {"cvdx:" + kept})
        # The folder's listing told the message gone; the job had read every text that day.
        self.assertEqual(journal.calls("EDA_GetMessage"), [])

    def test_new_mail_and_a_deletion_right_after_a_menu_job_cost_no_other_text_read(self):
        count = 1500
        for i in range(count):
            self.store.add_message(INBOX, f"{i:04}.eml", message(f"件名 {i}", f"本文 word{i}x"))
        gone = self.store.message_path(INBOX, "0007.eml")
        incoming = standin.incoming_folder(self, {"9999.eml": message("新着", "紅葉狩りの写真")})
        with self.start([f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"]) as client:
            client.wait_ready()
            client.run([f"deliver {INBOX} 9999.eml {incoming}\\9999.eml"])
            arrived = self.store.message_path(INBOX, "9999.eml")
            self.wait_until_found("紅葉狩り", ["cvdx:" + arrived])
            client.run([f"delete {INBOX} 0007.eml"])
            self.wait_until_found("word7x", [])
            journal = client.stop()
        self.assertIn(f"doc num: {count}", journal.msgboxes()[0].text)
        records = journal.records
        job_end = next(i for i, (kind, f) in enumerate(records) if kind == "command" and f[1] == str(cw.INDEX_FOLDER))
        reads = [f[1] for kind, f in records[job_end:] if kind == "call" and f[0] == "EDA_GetMessage"]
        self.assertEqual(reads, [arrived])  # the new message alone: no pass over the folder from its first message
        statuses = [f[1] for kind, f in records[job_end:] if kind == "call" and f[0] == "EDA_DispMessageOnStatusBar"]
        self.assertEqual([s for s in statuses if "確認中" in s or "更新中 0/" in s], [])
        self.assertNotIn("cvdx:" + gone, self.indexed_uris())

    def test_an_arrival_during_the_sweep_for_changed_messages_does_not_start_it_over(self):
        for i in range(120):
            self.store.add_message(INBOX, f"{i:04}.eml", message(f"件名 {i}", f"本文 {i}"))
        changed = self.store.message_path(INBOX, "0100.eml")
        cw.run(self.store, self.plugins, [f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"])
        # A day later (the record of the job's reading gone), a message rewritten in place meanwhile.
        record = self.plugins / (INDEX_FOLDER + ".checked")
        self.assertIn(self.store.folder_ctxpath(INBOX).encode("cp932"), record.read_bytes())
        record.unlink()
        self.store.add_message(INBOX, "0100.eml", message("件名 100", "本文 100 書き換え"))
        incoming = standin.incoming_folder(self, {"0500.eml": message("新着", "紅葉狩りの写真")})
        arrived = self.store.message_path(INBOX, "0500.eml")
        # The client hands out a text in 30 ms: the sweep is under way when the mail comes.
        script = [f"select {INBOX}", "wait-call EDA_GetMessage 60000", "wait 500",
                  f"deliver {INBOX} 0500.eml {incoming}\\0500.eml"]
        with self.start(script, env={"EDMAX_STANDIN_MESSAGE_DELAY_MS": "30"}) as client:
            client.wait_ready()
            self.wait_until_found("紅葉狩り", ["cvdx:" + arrived])
            deadline = time.monotonic() + 120
            while not record.exists() and time.monotonic() < deadline:
                time.sleep(0.5)
            journal = client.stop()
        self.assertTrue(record.exists(), "the sweep ended and was recorded")
        reads = [c.args[0] for c in journal.calls("EDA_GetMessage")]
        arrival = reads.index(arrived)
        self.assertTrue(0 < arrival < len(reads) - 1, "the arrival came during the sweep, which went on after it")
        self.assertEqual(sorted(reads), sorted(set(reads)), "no message read twice")
        self.assertEqual(len(reads), 121)
        self.assertEqual(self.search("書き換え"), (0, ["cvdx:" + changed]))

    def test_input_a_dialog_or_a_receive_pauses_the_update_which_resumes_after_it(self):
        for i in range(60):
            self.store.add_message(INBOX, f"{i:04}.eml", message(f"件名 {i}", f"本文 {i} 紅葉狩り"))
        typing = [statement for _ in range(6) for statement in ("input key", "wait 500")] + ["input mouse"]
        cases = [
            ("typing and clicking", typing),
            ("a modal dialog of the client", ["msgbox 3000 待って"]),
            ("a send/receive", ["receive-begin", "wait 3000", "receive-end"]),
        ]
        for name, interruption in cases:
            with self.subTest(name):
                for db in (self.index, self.recent):
                    if db.exists():
                        shutil.rmtree(db)
                # The client hands out a text in 40 ms: the pass is under way, its first message read, when the
                # interruption comes.
                script = [f"select {INBOX}", "wait-call EDA_GetMessage 60000", *interruption, "idle", "wait 9000"]
                journal = cw.run(self.store, self.plugins, script, env={"EDMAX_STANDIN_MESSAGE_DELAY_MS": "40"})
                self.assertEqual(journal.lines("script-error"), [])
                records = journal.records
                first = next(i for i, (kind, f) in enumerate(records) if kind == "script" and "wait-call" in f[1])
                begin = next(i for i, (kind, _) in enumerate(records) if kind == "script" and i > first)
                end = next(i for i, (kind, f) in enumerate(records) if kind == "script" and f[1] == "idle")
                reads = [i for i, (kind, f) in enumerate(records) if kind == "call" and f[0] == "EDA_GetMessage"]
                self.assertTrue(any(i < begin for i in reads), "the pass had begun before")
                self.assertEqual([i for i in reads if begin < i < end], [], "messages read meanwhile")
                self.assertTrue(any(i > end for i in reads), "the pass went on afterwards")
                self.assertEqual(len(self.indexed_uris()), 60)

    def test_mail_delivered_into_the_folder_on_screen_is_found_after_a_moment_of_idleness(self):
        first = self.store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        # More messages than the tail that a pass looks up first, so that both lookups are made.
        for i in range(2, 302):
            self.store.add_message(INBOX, f"{i:04}.eml", message(f"件名 {i}", f"本文 {i}"))
        incoming = standin.incoming_folder(self, {"0302.eml": message("新着", "紅葉狩りの写真")})
        with self.start([f"select {INBOX}"]) as client:
            client.wait_ready()
            self.wait_until_found("紅葉狩り", ["cvdx:" + first])
            client.run([f"deliver {INBOX} 0302.eml {incoming}\\0302.eml"])
            self.wait_until_found("紅葉狩り", ["cvdx:" + first, "cvdx:" + self.store.message_path(INBOX, "0302.eml")])
            # The pass goes on over the whole folder.
            self.wait_until_found("本文", ["cvdx:" + self.store.message_path(INBOX, f"{i:04}.eml") for i in range(2, 302)])
            journal = client.stop()
        # The root at start, then the script's folder: none selected by Corvidex.
        self.assertEqual(journal.lines("selected-folder"), [[""], [self.store.folder_ctxpath(INBOX)]])
        self.assertEqual(journal.calls("EDA_RunMacro"), [])
        self.assertEqual(journal.msgboxes(), [])

    def test_menu_job_during_a_quiet_update_stores_every_message(self):
        for i in range(80):
            self.store.add_message(INBOX, f"{i:04}.eml", message(f"件名 {i}", f"本文 {i}"))
        journal = cw.run(self.store, self.plugins,
                         [f"select {INBOX}", "wait-call EDA_GetMessage 60000", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"],
                         env={"EDMAX_STANDIN_MESSAGE_DELAY_MS": "20"})
        command = next(i for i, (kind, f) in enumerate(journal.records) if kind == "script" and "command" in f[1])
        quiet_reads = [f for kind, f in journal.records[:command] if kind == "call" and f[0] == "EDA_GetMessage"]
        self.assertTrue(0 < len(quiet_reads) < 80, "the job came while a quiet update was under way")
        boxes = journal.msgboxes()
        self.assertEqual(len(boxes), 1, boxes)
        self.assertIn("doc num: 80", boxes[0].text)  # a summary, not "another program holds the index"
        # The quiet update's recent mail was merged into the index by the job, and its database removed after.
        self.assertEqual(len(cw.dump(str(self.index)).by_uri), 80)
        self.assertFalse(self.recent.exists())

    def test_a_close_while_a_helper_reads_a_file_ends_it_and_leaves_no_folder_nor_a_document_without_the_file(self):
        # A converter that never ends reads the file of new mail when the client closes: the unload kills it at
        # once, removes its folder, and the message gets no document that would pass for current without the file.
        converter = winenv.winpath(winenv.binary("cvx-test-converter.exe"))
        (self.plugins / "Corvidex.conf").write_bytes(
            (CONF + f"attachments=text\nattachmenttimelimit=600\nconverter.cvxslow={converter} --hang %1\n")
            .encode("cp932"))
        shutil.copy(winenv.binary("corvidex-attachment-reader.exe"), self.plugins)
        plain = self.store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        slow = self.store.add_message(INBOX, "0002.eml", mail_with_file("会議", "notes.cvxslow", b"minutes"))
        # The user's temporary folder where Wine keeps it, now or in older prefixes.
        temporary = [folder for user in pathlib.Path(winenv.PREFIX, "drive_c", "users").iterdir()
                     for folder in (user / "Temp", user / "AppData" / "Local" / "Temp")]
        made = lambda: {f for t in temporary if t.is_dir() for f in t.glob("cvx-*")}
        before = made()  # left by clients that were killed: the start sweeps them
        reading = lambda: [f for f in made() - before if (f / "attachment.cvxslow").exists()]
        with self.start([f"select {INBOX}"]) as client:
            client.wait_ready()
            deadline = time.monotonic() + winenv.scaled(60)
            while not reading() and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertTrue(reading(), "no helper read the file")
            time.sleep(0.5)  # the converter runs
            start = time.monotonic()
            client.stop()
            print(f"\nthe client quit {time.monotonic() - start:.1f} s after it was asked to, a helper reading a file")
        self.assertEqual(made() - before, set())
        ours = [converter.encode(), winenv.winpath(self.plugins / "corvidex-attachment-reader.exe").encode()]
        self.assertFalse([c for c in command_lines() if any(program in c for program in ours)])
        self.assertNotIn("cvdx:" + slow, self.indexed_uris())
        self.assertIn("cvdx:" + plain, self.indexed_uris())

    def test_without_the_setting_nothing_is_indexed_by_itself(self):
        (self.plugins / "Corvidex.conf").write_bytes(f"index={INDEX_FOLDER}\n".encode("cp932"))
        self.store.add_message(INBOX, "0001.eml", message("見積", "本文"))
        journal = cw.run(self.store, self.plugins, [f"select {INBOX}", "wait 4000"])
        self.assertFalse(self.index.exists())
        self.assertFalse(self.recent.exists())
        self.assertEqual(journal.calls("EDA_GetMessage"), [])
        # The submenu holds the four commands, as before the settings existed.
        self.assertEqual([f[2] for f in journal.lines("menu-item")], ["35000", "35001", "35002", "35003"])


def probe(*commands, check=True):
    """Runs finder-probe against the search window on the display; returns its lines split at tabs."""
    result = winenv.run(winenv.binary("finder-probe.exe"), list(commands), timeout=120)
    lines = [line.split("\t") for line in result.stdout.decode("utf-8").splitlines()]
    if check and result.returncode != 0:
        raise AssertionError(f"finder-probe {' '.join(commands)}: {lines}")
    return result.returncode, lines


class SearchWindow(unittest.TestCase):
    def test_busy_index_is_searched_again_by_itself_once_free(self):
        store = standin.Store.temporary(self)
        store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        plugins = standin.plugin_folder(self, [cw.PLUGIN, "estraier.dll", FINDER],
                                        {"Corvidex.conf": f"index={INDEX_FOLDER}\n"})
        cw.run(store, plugins, [f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"])
        with FinderWindow(plugins / FINDER) as finder:
            with index_holder.Held(self, str(plugins / INDEX_FOLDER), index_holder.WRITER):
                self.assertIn("更新中", finder.search("紅葉狩り", "更新中"))
            # No click on Retry, no F5: the window finds the index free by itself.
            finder.probe("wait-status", "1～1 件目", "30")
            self.assertEqual(finder.rows()[0][3], "見積のお願い")

    def test_window_lists_recent_mail_with_the_index_newest_first_and_previews_it(self):
        store = standin.Store.temporary(self)
        store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        plugins = standin.plugin_folder(self, [cw.PLUGIN, "estraier.dll", FINDER], {"Corvidex.conf": CONF})
        cw.run(store, plugins, [f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"])
        # Mail that came later, stored by a quiet update in the recent-mail database. The input keeps the user from
        # being away long enough for the merge.
        later = message("紅葉の写真", "紅葉狩りの写真です").replace("Mon, 1 Jan 2024", "Tue, 2 Jan 2024")
        path = store.add_message(INBOX, "0002.eml", later)
        cw.run(store, plugins, [f"select {INBOX}", "input key", "wait-call EDA_GetMessage 60000", "wait 3000"])
        recent = plugins / (INDEX_FOLDER + ".recent")
        self.assertEqual(set(cw.dump(str(recent)).by_uri), {"cvdx:" + path})
        with FinderWindow(plugins / FINDER) as finder:
            def ask(query):
                finder.probe("set", "101", "", "wait-status", "入力してください", "30",
                             "set", "101", query, "wait-status", "秒", "30")
                return [row[3] for row in finder.rows()]
            self.assertEqual(ask("date:2024-01"), ["紅葉の写真", "見積のお願い"])  # across both, newest first
            self.assertEqual(sorted(ask("紅葉狩り")), ["紅葉の写真", "見積のお願い"])
            finder.probe("key", "101", "40")  # Down in the search box: the hit from the recent database
            selected = int(finder.probe("selected")[0][1])
            self.assertEqual(finder.rows()[selected][3], "紅葉の写真")
            self.assertIn("[[紅葉狩り]]の写真です", finder.probe("preview")[0][1])

    def test_the_item_opens_one_search_window_on_the_same_index(self):
        store = standin.Store.temporary(self)
        path = store.add_message(INBOX, "0001.eml", message("見積のお願い", "紅葉狩りの件"))
        plugins = standin.plugin_folder(self, [cw.PLUGIN, "estraier.dll", FINDER],
                                        {"Corvidex.conf": "index=索引\nsearchmenu=on\n"})
        cw.run(store, plugins, [f"select {INBOX}", f"command {cw.PLUGIN} {cw.INDEX_FOLDER}"])
        winenv.environment()
        with standin.start_standin(store, plugins=[plugins / cw.PLUGIN],
                                   script=[f"command {cw.PLUGIN} {OPEN_SEARCH_WINDOW}", "wait 1000",
                                           f"command {cw.PLUGIN} {OPEN_SEARCH_WINDOW}", "wait 1000"]) as client:
            client.wait_ready()
            journal = client.journal_so_far()
            items = [f for f in journal.lines("menu-item") if f[2] == str(OPEN_SEARCH_WINDOW)]
            self.assertEqual([f[1] for f in items], ["メール検索(&F)..."])
            # The window the plug-in started searches the plug-in's index.
            lines = probe("wait-window", "30", "type", "紅葉狩り", "wait-status", "件目", "30", "rows")[1]
            self.assertIn("1～1 件目", lines[-2][1])
            self.assertEqual(lines[-1][4], "見積のお願い", path)
            probe("close")
            # It was the only one: the second click brought it to the front instead of starting another.
            self.assertNotEqual(probe("wait-window", "3", check=False)[0], 0)


if __name__ == "__main__":
    unittest.main()
