"""The mail client stand-in's own contract, where the plug-ins rely on it: folder tree and ctxPaths, message order
and paths, message texts, the two macros, selecting a message, menu commands and plug-in dialogs, mail arriving
and leaving while the client runs, its send/receive state, user input, and the message view. testplugin.dll
makes the API calls."""
import base64
import os
import pathlib
import unittest

import standin
import winenv

PLUGIN = "testplugin.dll"
ENUMERATE, STEPS, DIALOG, WALK, CRASH = 1, 2, 3, 4, 5


def message(subject, body="本文です。\r\n"):
    return f"From: taro@example.jp\r\nSubject: {subject}\r\n\r\n{body}"


class StandinTest(unittest.TestCase):
    def make_store(self):
        store = standin.Store.temporary(self)
        # ソ and 表 end in the byte of '\\' in code page 932.
        for folder in ["taro/受信箱", "taro/仕事/プロジェクト", "taro/Archive (2009)", "taro/ソフト表示",
                       "hanako/送信済み", "hanako/ｶﾀｶﾅ"]:
            store.add_message(folder, "0001.eml", message(folder))
        return store

    def run_plugin(self, store, script, steps=()):
        conf = "".join(f"step{i}={step}\r\n" for i, step in enumerate(steps, 1))
        plugins = standin.plugin_folder(self, [PLUGIN], {"testplugin.conf": conf})
        journal = standin.run_standin(store, plugins=[plugins / PLUGIN], script=script)
        self.assertTrue(journal.finished, journal.text)
        self.assertEqual(journal.returncode, 0)
        self.assertEqual(journal.lines("script-error") + journal.lines("warning") + journal.lines("crash"), [],
                         journal.text)
        return journal

    def step_results(self, journal):
        return [(call.args[0], call.result) for call in journal.calls()
                if call.args[0] in ("EDA_RunMacro", "EDA_SelectMessage", "EDA_GetMessage")]

    def test_folder_tree_walk_gives_every_folder_in_order_with_its_ctxpath(self):
        store = self.make_store()
        journal = self.run_plugin(store, ["select ", f"invoke {PLUGIN} {WALK}"])
        expected = [store.folder_ctxpath(folder) for folder in store.folders()]
        self.assertEqual(len(expected), 9)
        self.assertEqual([call.args[0] for call in journal.calls("EDA_GetCurrentCtxpath")], expected)
        self.assertEqual([fields[0] for fields in journal.lines("selected-folder")], [""] + expected)
        self.assertEqual(journal.lines("command"), [[PLUGIN, str(WALK), "= 9"]])
        self.assertEqual(journal.final_folder, expected[-1])
        self.assertTrue(expected[0].endswith("\\store\\Account\\hanako"), expected[0])

    def test_messages_of_a_folder_in_order_with_their_paths(self):
        store = self.make_store()
        names = ["b.eml", "A.eml", "10.eml", "2.eml", "ア.eml", "x.EML", "ｱ.eml"]
        for name in names:
            store.add_message("taro/仕事", name, message(name))
        store.add_message("taro/仕事", "note.txt", "not a message")
        store.add_folder("taro/空")
        for folder, expected_names in [("taro/仕事", ["10.eml", "2.eml", "A.eml", "b.eml", "x.EML", "ア.eml", "ｱ.eml"]),
                                       ("taro/空", []), ("", [])]:
            with self.subTest(folder=folder):
                self.assertEqual(store.messages(folder) if folder else [], expected_names)
                journal = self.run_plugin(store, [f"select {folder}", f"command {PLUGIN} {ENUMERATE}"])
                paths = [store.message_path(folder, name) for name in expected_names]
                self.assertEqual(journal.calls("EDA_GetCurrentCtxpath")[0].args, [store.folder_ctxpath(folder)])
                self.assertEqual(journal.calls("EDA_GetMessageCount")[0].result, str(len(paths)))
                walked = journal.calls("EDA_GetNextMessagePath")
                self.assertEqual([call.args[1] for call in walked[:-1]], paths)
                self.assertEqual([call.result for call in walked], [str(i) for i in range(len(paths))] + ["-1"])
                self.assertEqual([call.args[0] for call in journal.calls("EDA_GetMessage")], paths)
                self.assertEqual(len(journal.calls("EDA_ReleaseEdmaxBuffer")), len(paths))

    def test_message_texts(self):
        store = self.make_store()
        present = store.message_path("taro/受信箱", "0001.eml")
        deleted = store.add_message("taro/受信箱", "0002.eml", message("deleted"))
        empty = store.add_message("taro/受信箱", "0003.eml", b"")
        large = store.add_message("taro/受信箱", "0004.eml", b"Subject: large\r\n\r\n" + b"x" * (50 << 20))
        store.add_message("taro", "outside.eml", message("outside"))
        store.add_message("taro/受信箱", "note.txt", "not a message")
        inbox = store.folder_ctxpath("taro/受信箱")
        cases = [(present, "ptr"), (deleted, "NULL"), (empty, "ptr"), (large, "ptr"),
                 (inbox + ":..\\outside.eml", "NULL"), (inbox + ":note.txt", "NULL"),
                 (store.folder_ctxpath("taro/nowhere") + ":0001.eml", "NULL"), ("0001.eml", "NULL")]
        journal = self.run_plugin(store, ["delete taro/受信箱 0002.eml", f"command {PLUGIN} {STEPS}"],
                                  [f"GetMessage {path}" for path, _ in cases])
        self.assertEqual(journal.lines("deleted"), [[deleted]])
        self.assertEqual(self.step_results(journal), [("EDA_GetMessage", result) for _, result in cases])

    def test_macros_and_message_selection(self):
        store = self.make_store()
        inbox_message = store.message_path("taro/受信箱", "0001.eml")
        project_message = store.message_path("taro/仕事/プロジェクト", "0001.eml")
        steps = [("RunMacro ActivateMailerPart();", "1"),
                 (f"SelectMessage {inbox_message}", "1"),
                 (f"SelectMessage {project_message}", "0"),  # not in the current folder
                 ("RunMacro OpenThisFolder(taro\\ソフト表示);", "1"),
                 ("RunMacro OpenThisFolder(taro\\仕事\\プロジェクト);", "1"),
                 (f"SelectMessage {project_message}", "1"),
                 (f"SelectMessage {store.message_path('taro/仕事/プロジェクト', '0009.eml')}", "0"),
                 ("RunMacro OpenThisFolder(taro\\どこにもない);", "0"),
                 ("RunMacro OpenThisFolder(taro\\受信箱)", "0"),  # no ';'
                 ("RunMacro SelectAll();", "0")]
        journal = self.run_plugin(store, ["select taro/受信箱", f"command {PLUGIN} {STEPS}"],
                                  [step for step, _ in steps])
        self.assertEqual([result for _, result in self.step_results(journal)], [result for _, result in steps])
        self.assertEqual([fields[0] for fields in journal.lines("selected-message")],
                         [inbox_message, "", project_message])
        self.assertEqual(journal.final_folder, store.folder_ctxpath("taro/仕事/プロジェクト"))
        self.assertEqual(journal.final_message, project_message)

    def test_commands_menus_and_plugin_dialogs(self):
        store = self.make_store()
        snapshot = os.path.join(winenv.temporary_folder(self), "dialog.bmp")
        journal = self.run_plugin(store, [f"snap-dialog {standin.winpath(snapshot)} 3",
                                          f"command {PLUGIN} {DIALOG}", f"command {PLUGIN} 9",
                                          f"command other.dll {ENUMERATE}", f"event {PLUGIN} 1001 3",
                                          f"invoke {PLUGIN} 9"])
        menu_ids = {fields[2]: fields[3] for fields in journal.lines("menu-item")}
        self.assertEqual(sorted(menu_ids), ["1", "2", "3"])
        self.assertEqual(len(set(menu_ids.values())), 3)
        # The dialog's whole life lies between its command's statement and the next statement.
        seen = journal.kinds("script", "dialog", "status", "progress", "caption", "msgbox", "dialog-end", "command",
                             "command-missing", "menu", "snap")
        ticks = [line for tick in range(1, 6) for line in (("status", [f"tick {tick}"]), ("progress", ["stepit"]))]
        self.assertEqual(seen, [
            ("menu", [PLUGIN, "Testplug(&T)", "4"]),  # at start-up, with menu kind 8
            ("script", ["1", f"snap-dialog {standin.winpath(snapshot)} 3"]),
            ("script", ["2", f"command {PLUGIN} {DIALOG}"]),
            ("dialog", ["Testplug progress", "201"]),
            ("progress", ["range", "0", "5"]), ("progress", ["step", "1"]),
            *ticks[:5], ("snap", [standin.winpath(snapshot), "ok"]), *ticks[5:],
            ("caption", ["Testplug done"]),
            ("msgbox", ["dialog", "Testplug", "finished", "OK Cancel"]),
            ("dialog-end", ["Testplug done"]),
            ("command", [PLUGIN, str(DIALOG), "= 1"]),  # the default button answered the box
            ("script", ["3", f"command {PLUGIN} 9"]),
            ("command-missing", [PLUGIN, "9"]),
            ("script", ["4", f"command other.dll {ENUMERATE}"]),
            ("command-missing", ["other.dll", str(ENUMERATE)]),
            ("script", ["5", f"event {PLUGIN} 1001 3"]),  # other menu kinds get nothing appended
            ("script", ["6", f"invoke {PLUGIN} 9"]),
            ("command", [PLUGIN, "9", "= -1"]),
        ])
        with open(snapshot, "rb") as bitmap:
            self.assertEqual(bitmap.read(2), b"BM")

    def test_a_crash_in_a_plugin_is_journaled(self):
        store = self.make_store()
        plugins = standin.plugin_folder(self, [PLUGIN], {"testplugin.conf": ""})
        journal = standin.run_standin(store, plugins=[plugins / PLUGIN], script=[f"invoke {PLUGIN} {CRASH}"])
        self.assertNotEqual(journal.returncode, 0)
        self.assertFalse(journal.finished)
        [(code, where)] = journal.lines("crash")
        self.assertEqual(code, "0xc0000005")
        self.assertRegex(where, r"\\testplugin\.dll\+0x[0-9a-f]+$")

    def test_mail_arrives_and_leaves_while_the_client_runs(self):
        store = self.make_store()
        inbox, project = "taro/受信箱", "taro/仕事/プロジェクト"
        new_mail = message("新着", "届いたばかりです。\r\n").encode("cp932")
        source = standin.incoming_folder(self, {"new.eml": new_mail}) + "\\new.eml"
        received = standin.incoming_folder(self, {name: message(name) for name in ["b.eml", "a.eml", "note.txt"]})
        journal = self.run_plugin(store, [
            f"select {inbox}",
            "receive-begin",
            f"invoke {PLUGIN} {STEPS}",
            f"deliver {inbox} 0002.eml {source}",
            f"deliver {project} 0002.eml {source}",  # not on screen
            f"invoke {PLUGIN} {ENUMERATE}",
            "receive-end",
            f"invoke {PLUGIN} {STEPS}",
            f"delete {inbox} 0001.eml",
            f"invoke {PLUGIN} {ENUMERATE}",
            f"receive 200 {inbox} {received}",
            f"invoke {PLUGIN} {ENUMERATE}",
        ], ["IsCommunicatingNow", "StatusBar 索引を更新中"])
        self.assertEqual([call.result for call in journal.calls("EDA_IsCommunicatingNow")], ["1", "0"])
        self.assertEqual(journal.calls("EDA_DispMessageOnStatusBar")[0], standin.Call(["索引を更新中"], "1"))
        # The count and the list of the folder on screen follow each arrival and removal at once.
        self.assertEqual([call.result for call in journal.calls("EDA_GetMessageCount")], ["2", "1", "3"])
        walked = [call.args[1] for call in journal.calls("EDA_GetNextMessagePath") if call.result != "-1"]
        self.assertEqual(walked, [store.message_path(inbox, name) for name in
                                  ["0001.eml", "0002.eml", "0002.eml", "0002.eml", "a.eml", "b.eml"]])
        self.assertEqual(journal.kinds("receiving", "delivered", "deleted"), [
            ("receiving", ["begin"]),
            ("delivered", [store.message_path(inbox, "0002.eml")]),
            ("delivered", [store.message_path(project, "0002.eml")]),
            ("receiving", ["end"]),
            ("deleted", [store.message_path(inbox, "0001.eml")]),
            ("receiving", ["begin"]),  # a receive stores what came before it ends
            ("delivered", [store.message_path(inbox, "a.eml")]),
            ("delivered", [store.message_path(inbox, "b.eml")]),
            ("receiving", ["end"]),
        ])
        self.assertEqual((store.folder_dir(project) / "0002.eml").read_bytes(), new_mail)
        self.assertEqual(store.messages(inbox), ["0002.eml", "a.eml", "b.eml"])

    def test_deliveries_that_cannot_be_made_are_refused_and_lose_nothing(self):
        store = self.make_store()
        inbox = "taro/受信箱"
        kept = (store.folder_dir(inbox) / "0001.eml").read_bytes()
        spool = standin.incoming_folder(self, {"new.eml": "Subject: new\r\n\r\nnew\r\n"})
        source = spool + "\\new.eml"
        cases = [(f"deliver taro/どこにもない 0002.eml {source}", "no such folder"),
                 (f"deliver {inbox} 0001.eml {source}", "a message of that name exists"),
                 (f"deliver {inbox} note.txt {source}", "not a message file name"),
                 (f"deliver {inbox} ..\\0002.eml {source}", "not a message file name"),
                 (f"deliver {inbox} 0002.eml {spool}\\missing.eml", "cannot read the source file"),
                 (f"receive 0 {inbox} {spool}\\missing", "cannot read the source folder"),
                 ("receive-end", "not receiving"),
                 ("receive-begin", None),
                 ("receive-begin", "already receiving")]
        journal = standin.run_standin(store, script=[statement for statement, _ in cases])
        self.assertTrue(journal.finished, journal.text)
        errors = {int(fields[0]): fields[2] for fields in journal.lines("script-error")}
        self.assertEqual(errors, {line: reason for line, (_, reason) in enumerate(cases, 1) if reason})
        self.assertEqual(journal.lines("delivered"), [])
        self.assertEqual((store.folder_dir(inbox) / "0001.eml").read_bytes(), kept)
        self.assertEqual(store.messages(inbox), ["0001.eml"])

    def test_a_call_that_does_not_come_ends_the_wait_with_an_error(self):
        journal = standin.run_standin(self.make_store(), script=["wait-call EDA_GetMessage 300", "idle"])
        self.assertTrue(journal.finished, journal.text)
        self.assertEqual(journal.lines("script-error"), [["1", "wait-call EDA_GetMessage 300", "not called in time"]])
        self.assertEqual(len(journal.lines("idle")), 1)  # the script went on

    def test_user_input_restarts_the_systems_idle_clock(self):
        store = self.make_store()
        # The window system's own events around the window's first showing count as input: the first wait lets
        # them pass, and the clock is measured from the script's own input on.
        journal = standin.run_standin(store, script=["select taro/受信箱", "wait 500", "input key", "wait 500", "idle",
                                                     "input mouse", "idle", "wait 500", "idle", "input key", "idle",
                                                     "wait 500", "idle", "typing 600", "idle"])
        self.assertTrue(journal.finished, journal.text)
        self.assertEqual(journal.lines("input"), [["key", "ok"], ["mouse", "ok"], ["key", "ok"]])
        idle = [int(fields[0]) for fields in journal.lines("idle")]
        before_mouse, after_mouse, before_key, after_key, before_typing, after_typing = idle
        # The idle clock counts from the window server's record of the input, the wait from the process's own tick
        # count: the two may stand a few milliseconds apart.
        for before, after in [(before_mouse, after_mouse), (before_key, after_key), (before_typing, after_typing)]:
            self.assertGreaterEqual(before, 480, idle)
            self.assertLess(after, before, idle)
        # Typing goes on to its end: the clock stands nearer the last keystroke than the first, 600 ms before.
        self.assertLess(after_typing, 600, idle)
        [[keystrokes]] = journal.lines("typed")
        self.assertGreaterEqual(int(keystrokes), 2)

    def test_the_message_view_shows_a_message_decoded(self):
        store = self.make_store()
        folder = "taro/受信箱"
        iso = "会議は３時からです。".encode("iso-2022-jp")
        b_subject = "=?ISO-2022-JP?B?" + base64.b64encode("会議の件".encode("iso-2022-jp")).decode() + "?="
        b_from = "=?ISO-2022-JP?B?" + base64.b64encode("山田 太郎".encode("iso-2022-jp")).decode() + "?="
        cases = [
            ("iso.eml", (f"From: {b_from} <taro@example.jp>\r\nSubject: {b_subject}\r\n"
                         "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n").encode() + iso + b"\r\n",
             "件名: 会議の件\r\n差出人: 山田 太郎 <taro@example.jp>\r\n\r\n", "会議は３時からです。"),
            ("base64.eml", ("Subject: =?UTF-8?B?" + base64.b64encode("請求書".encode()).decode() + "?=\r\n"
                            "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                            + base64.b64encode("お支払いは月末です。①".encode()).decode() + "\r\n").encode(),
             "件名: 請求書\r\n\r\n", "お支払いは月末です。①"),
            ("qp.eml", ("Subject: =?UTF-8?Q?=E6=97=85=E8=A1=8C?=\r\nDate: Mon, 7 Dec 2026 09:00:00 +0900\r\n"
                        "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                        "=E4=BA=AC=E9=83=BD=E3=81=B8=E8=A1=8C=E3=81=8D=E3=81=BE=E3=81=99=E3=80=82\r\n").encode(),
             "件名: 旅行\r\n日付: Mon, 7 Dec 2026 09:00:00 +0900\r\n\r\n", "京都へ行きます。"),
        ]
        work = pathlib.Path(winenv.temporary_folder(self))
        script = [f"select {folder}"]
        for name, raw, _, _ in cases:
            store.add_message(folder, name, raw)
            script += [f"show {name}", f"save-view {standin.winpath(work / (name + '.txt'))}"]
        script += [f"show {cases[0][0]}", f"snap {standin.winpath(work / 'view.bmp')}"]
        journal = standin.run_standin(store, script=script)
        self.assertTrue(journal.finished, journal.text)
        self.assertEqual(journal.lines("script-error"), [])
        for name, _, head, body in cases:
            with self.subTest(message=name):
                view = (work / (name + ".txt")).read_bytes().decode("utf-8")
                self.assertTrue(view.startswith(head), view)
                self.assertIn(body, view)
                self.assertNotIn("\x1b", view)
        self.assertEqual(journal.lines("snap"), [[standin.winpath(work / "view.bmp"), "ok"]])

    def test_background_run_until_stopped(self):
        store = self.make_store()
        spool = standin.incoming_folder(self, {"new.eml": message("新着")})
        with standin.start_standin(store, script=["select taro/受信箱"]) as client:
            client.wait_ready()
            self.assertEqual(client.journal_so_far().lines("selected-folder")[-1],
                             [store.folder_ctxpath("taro/受信箱")])
            # Statements handed over while it runs run in turn, each batch to its end before run() returns.
            self.assertEqual(client.run([f"deliver taro/受信箱 0002.eml {spool}\\new.eml"]).lines("delivered"),
                             [[store.message_path("taro/受信箱", "0002.eml")]])
            self.assertEqual(store.messages("taro/受信箱"), ["0001.eml", "0002.eml"])
            # Like a script, a batch with a line that is no statement does not run at all.
            journal = client.run(["select taro", "no such statement"])
            self.assertTrue(journal.lines("script-error")[-1][1].endswith(
                "chunk-2.txt: 2: unknown statement: no such statement"), journal.lines("script-error"))
            self.assertEqual(journal.lines("selected-folder")[-1], [store.folder_ctxpath("taro/受信箱")])
            journal = client.run(["delete taro/受信箱 0001.eml", "select hanako"])
            self.assertEqual(journal.lines("deleted"), [[store.message_path("taro/受信箱", "0001.eml")]])
            journal = client.stop()
        self.assertEqual(journal.returncode, 0)
        self.assertEqual(journal.final_folder, store.folder_ctxpath("hanako"))


if __name__ == "__main__":
    unittest.main()
