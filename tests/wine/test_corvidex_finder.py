"""corvidex-finder under Wine and Xvfb: the real window on an index that Corvidex built in the mail client stand-in.

The plug-in folder is laid out as on a user's machine (Corvidex.dll, its configuration naming an index folder with a
Japanese name, estraier.dll, Pickwire.dll and corvidex-finder.exe), so the window finds the index the way the plug-in
does. finder-probe.exe drives the window from another process with window messages, as the keyboard would (it
types a Japanese word into the search box, presses Enter), and reads back the status line, the rows of the hit list
and the preview with its marked words. Failures (no index, a damaged one, no estraier.dll, no mail client, a message
that is gone) must each show their message in the window.
"""
import os
import pathlib
import shutil
import time
import unittest

import corvidex_wine as cw
from finder_window import FinderWindow
import index_holder
import standin
import winenv

FINDER = "corvidex-finder.exe"
PROBE = "finder-probe.exe"
INDEX_FOLDER = cw.INDEX_FOLDER_NAME
SEARCH_BOX, RETRY, PREVIOUS_PAGE, NEXT_PAGE, READING, HELP = 101, 111, 112, 113, 116, 117
REPORTS = 130  # messages of a folder of weekly reports: more hits than one page holds
WRITER_NO_WAIT = index_holder.WRITER | 32  # with ESTDBLCKNB: fails at once where a writer would wait
VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_DOWN, VK_F1 = 9, 13, 27, 32, 40, 112
VK_CONTROL, VK_MENU = 17, 18
HIT_LIST = 114
CONVERSATION_BUTTON, CONVERSATION_NOTICE, CONVERSATION = 118, 119, 120
DATE_COLUMN, RANK_COLUMN = 1, 0

ESTIMATE = ("taro/受信箱", "0001.eml",
            "From: 山田 <yamada@example.jp>\r\nSubject: 見積のお願い\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n"
            "\r\n先日の件で見積書を添付します。ご確認ください。\r\n")
REVISED = ("taro/受信箱/案件", "0002.eml",
           "From: 佐藤 <sato@example.jp>\r\nSubject: 再見積\r\nDate: Wed, 3 Jan 2024 15:30:00 +0900\r\n"
           "\r\n修正した見積を送ります。前回の見積との違いは送料です。\r\n")
MEETING = ("taro/送信済み", "0003.eml",
           "From: tanaka@example.com\r\nSubject: Meeting\r\nDate: Tue, 2 Jan 2024 10:00:00 +0900\r\n"
           "\r\nAgenda of the meeting.\r\n")


class CorvidexFinder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reports = [("hanako/週報", f"{n:04d}.eml",
                    f"From: hanako@example.jp\r\nSubject: 週報 {n}\r\n\r\n今週の定例報告です。\r\n")
                   for n in range(REPORTS)]
        cw.install_indexed(cls, "corvidex-finder-", FINDER, [ESTIMATE, REVISED, MEETING], reports)

    def start(self, folder=None, args=(), env=None):
        finder = FinderWindow(os.path.join(folder or self.plugins, FINDER), args, env)
        self.addCleanup(finder.close)
        return finder

    def test_japanese_word_shows_hits_and_the_marked_passage(self):
        finder = self.start()
        status = finder.search("見積", "件目")
        self.assertIn("1～2 件目 / 2 件", status)
        rows = finder.rows()
        if winenv.EMULATED:
            # The probe reads the list's texts out of the window's process, which the emulator does not allow.
            self.assertEqual(len(rows), 2)
            return
        # rank (score), date, sender, subject, no conversation size (an index without conversation links), folder
        # as the client names it; the message that holds the word three times comes first.
        self.assertEqual([row[1:] for row in rows], [
            ["2024/01/03 15:30", "佐藤 <sato@example.jp>", "再見積", "", "taro/受信箱/案件"],
            ["2024/01/01 09:00", "山田 <yamada@example.jp>", "見積のお願い", "", "taro/受信箱"]])
        self.assertEqual([row[0].split(" ")[0] for row in rows], ["1", "2"])
        self.assertEqual(finder.probe("selected"), [["selected", "0"]])
        preview = finder.probe("preview")[0][1]
        self.assertIn("再見積|", preview)
        self.assertIn("佐藤 <sato@example.jp>", preview)
        self.assertIn("Wed, 3 Jan 2024 15:30:00 +0900", preview)  # the preview keeps the Date field as it is
        self.assertIn("修正した[[見積]]を送ります。前回の[[見積]]との違いは送料です。", preview)

        # Down in the search box moves to the next hit; its preview follows.
        finder.probe("key", str(SEARCH_BOX), str(VK_DOWN))
        self.assertEqual(finder.probe("selected"), [["selected", "1"]])
        self.assertIn("先日の件で[[見積]]書を添付します。", finder.probe("preview")[0][1])

        # Esc clears the search box, and with it the hits.
        finder.probe("key", str(SEARCH_BOX), str(VK_ESCAPE), "sleep", "1500",
                     "wait-status", "検索する語か条件を入力してください", "30")
        self.assertEqual(finder.rows(), [])

    def test_tab_order_goes_round_the_window(self):
        finder = self.start()
        finder.search("見積", "件目")
        self.assertEqual(finder.probe("focus"), [["focus", str(SEARCH_BOX)]])
        order = []
        for _ in range(6):
            order.append(finder.probe("key-focused", str(VK_TAB), "focus")[-1][1])
        # Find, the help, the hits, the preview, the conversation's button, and round to the search box (Retry and
        # the page buttons are hidden or disabled here, the conversation hidden).
        self.assertEqual(order, ["1", str(HELP), str(HIT_LIST), "115", str(CONVERSATION_BUTTON), str(SEARCH_BOX)])

    def test_ctrl_f_and_alt_s_go_back_to_the_search_box(self):
        finder = self.start()
        finder.search("見積", "件目")
        for modifier, key in ((VK_CONTROL, ord("F")), (VK_MENU, ord("S"))):
            # From the hit list, three Tabs on from the search box.
            moved = finder.probe(*["key-focused", str(VK_TAB)] * 3, "focus")
            self.assertEqual(moved[-1], ["focus", str(HIT_LIST)])
            self.assertEqual(finder.probe("chord", str(modifier), str(key), "focus"), [["focus", str(SEARCH_BOX)]])

    def by_relevance(self, finder):
        """The dates of the rows, checked to be in the library's order of relevance (ranks 1, 2, ...; which hit
        the library ranks first is its own affair)."""
        rows = finder.rows()
        self.assertEqual([row[0].split()[0] for row in rows], [str(n) for n in range(1, len(rows) + 1)], rows)
        return [row[1] for row in rows]

    def test_hits_sort_by_date_and_back_to_relevance(self):
        finder = self.start()
        finder.search("見積 OR meeting", "件目")
        def dates():
            return [row[1] for row in finder.rows()]
        by_score = self.by_relevance(finder)
        self.assertEqual(sorted(by_score), ["2024/01/01 09:00", "2024/01/02 10:00", "2024/01/03 15:30"])
        def click(column, arrow):
            finder.probe("click-heading", str(column), "wait-sort", str(column), arrow, "30", "wait-status", "秒", "30")
        click(DATE_COLUMN, "down")
        self.assertEqual(dates(), ["2024/01/03 15:30", "2024/01/02 10:00", "2024/01/01 09:00"])  # newest first
        click(DATE_COLUMN, "up")
        self.assertEqual(dates(), ["2024/01/01 09:00", "2024/01/02 10:00", "2024/01/03 15:30"])  # oldest first
        click(RANK_COLUMN, "down")
        self.assertEqual(self.by_relevance(finder), by_score)

    def test_long_results_page_through_the_library(self):
        finder = self.start()
        self.assertIn(f"1～100 件目 / {REPORTS} 件", finder.search("定例報告", "件目"))
        rows = finder.rows()
        self.assertEqual((len(rows), rows[0][0].split(" ")[0], rows[-1][0].split(" ")[0]), (100, "1", "100"))
        self.assertEqual({row[5] for row in rows}, {"hanako/週報"})
        finder.probe("click", str(NEXT_PAGE), "wait-status", f"101～{REPORTS} 件目 / {REPORTS} 件", "30")
        rows_after = finder.rows()
        self.assertEqual([row[0].split(" ")[0] for row in rows_after], [str(n) for n in range(101, REPORTS + 1)])
        subjects = [row[3] for row in rows + rows_after]
        self.assertEqual(sorted(subjects), sorted(f"週報 {n}" for n in range(REPORTS)))  # each hit on one page
        finder.probe("click", str(PREVIOUS_PAGE), "wait-status", f"1～100 件目 / {REPORTS} 件", "30")
        self.assertEqual([row[3] for row in finder.rows()], subjects[:100])

    def test_remembers_place_size_and_column_widths(self):
        settings = list(pathlib.Path(winenv.PREFIX, "drive_c", "users").glob("*/AppData/Roaming"))
        self.assertTrue(settings, "no application data folder in the Wine prefix")
        ini = settings[0] / "Corvidex" / "corvidex-finder.ini"
        ini.parent.mkdir(exist_ok=True)
        ini.write_bytes(b"left=40\r\ntop=30\r\nwidth=800\r\nheight=560\r\nmaximized=0\r\n"
                        b"columns=60,120,150,250,130\r\n")
        # Widths saved before the column of conversation sizes was added are those of the other columns; it keeps
        # its default width, and the file then holds all six.
        finder = self.start()
        self.assertEqual(finder.probe("placement"),
                         [["placement", "40", "30", "800", "560", "60,120,150,250,50,130"]])
        finder.close()
        self.assertEqual(ini.read_bytes(), b"left=40\r\ntop=30\r\nwidth=800\r\nheight=560\r\nmaximized=0\r\n"
                                           b"columns=60,120,150,250,50,130\r\n")
        # A damaged file leaves the window at its default place; closing writes a sound one again.
        ini.write_bytes(b"left=x\r\n")
        finder = self.start()
        self.assertEqual(finder.probe("placement")[0][4:6], ["640", "70,130,220,350,50,170"])
        finder.close()
        self.assertIn(b"columns=70,130,220,350,50,170", ini.read_bytes())

    def test_english_where_the_system_is_not_japanese(self):
        index = self.root / "english-index"
        if not index.exists():
            shutil.copytree(self.plugins / INDEX_FOLDER, index)
        finder = self.start(args=["--index", winenv.winpath(str(index))],
                            env={"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"})
        self.assertIn("1-1 of 1 hits", finder.search("agenda", "hits"))
        self.assertEqual([row[3] for row in finder.rows()], ["Meeting"])
        # A day that is none is searched as words, and the line under the box says so.
        self.assertEqual(self.ask(finder, "agenda after:2024-13-01", "not understood", "No hits",
                                  "to search for"), [])
        self.assertIn("Searched for: agenda", self.reading(finder))
        self.assertIn("(not understood: after:2024-13-01)", self.reading(finder))

    def test_words_apart_and_in_any_order_are_all_found(self):
        # The library reads words separated by spaces as one phrase of adjacent words; the window ANDs them.
        finder = self.start()
        self.assertIn("1～1 件目 / 1 件", finder.search("送料\u3000修正", "件目"))
        self.assertEqual([row[3] for row in finder.rows()], ["再見積"])

    def ask(self, finder, query, reading="検索条件", status="秒", empty="入力してください"):
        """Empties the search box and waits until the status line says so (empty), so that what comes next belongs
        to the query; puts query into the box and waits until the line under it shows how it was read (it holds
        reading) and the search is done (the status line holds status). Returns the subjects of the hits in the
        order shown."""
        finder.probe("set", str(SEARCH_BOX), "", "wait-status", empty, "30",
                     "set", str(SEARCH_BOX), query, "wait-text", str(READING), reading, "30",
                     "wait-status", status, "30")
        return [row[3] for row in finder.rows()]

    def reading(self, finder):
        """The line under the search box."""
        return finder.probe("wait-text", str(READING), "", "5")[0][1]

    def test_query_language_finds_exactly_the_messages(self):
        finder = self.start()
        cases = [
            # query, the subjects in the order shown
            ("見積 from:山田", ["見積のお願い"]),
            ("ｆｒｏｍ：山田\u3000見積", ["見積のお願い"]),  # full-width key, colon and space
            ("from:sato@example.jp", ["再見積"]),
            ("見積 -送料", ["見積のお願い"]),
            ("見積 after:2024/01/02", ["再見積"]),
            # The local day, whatever the machine's time zone east of UTC-1: Meeting was written at 01:00 UTC.
            ("date:2024-01-02", ["Meeting"]),
            # The folder and its subfolder; no words, so the newest first.
            ("folder:taro/受信箱", ["再見積", "見積のお願い"]),
            ("subject:meeting before:2024-01-03", ["Meeting"]),
            ("subject:meeting before:2024-01-02", []),
        ]
        for query, subjects in cases:
            with self.subTest(query):
                self.assertEqual(self.ask(finder, query), subjects)
        # The line under the box says how the last one was read.
        self.assertEqual(self.reading(finder), "検索条件: subject:meeting before:2024-01-02")

    def test_a_query_without_words_lists_the_newest_first(self):
        finder = self.start()
        def dates():
            return [row[1] for row in finder.rows()]
        self.ask(finder, "date:2024-01")
        self.assertEqual(dates(), ["2024/01/03 15:30", "2024/01/02 10:00", "2024/01/01 09:00"])
        finder.probe("wait-sort", str(DATE_COLUMN), "down", "5")
        # The Date heading turns it round; that choice is for this query only: words come by relevance again.
        finder.probe("click-heading", str(DATE_COLUMN), "wait-sort", str(DATE_COLUMN), "up", "30",
                     "wait-status", "秒", "30")
        self.assertEqual(dates(), ["2024/01/01 09:00", "2024/01/02 10:00", "2024/01/03 15:30"])
        self.ask(finder, "見積 OR meeting")
        self.assertEqual(sorted(self.by_relevance(finder)), ["2024/01/01 09:00", "2024/01/02 10:00", "2024/01/03 15:30"])
        finder.probe("wait-sort", str(RANK_COLUMN), "down", "5")

    def test_a_typo_is_searched_as_words_never_an_error(self):
        finder = self.start()
        # A day that is none is searched as the words it was typed as.
        self.assertEqual(self.ask(finder, "見積 after:2024-13-01", "読み取れなかった部分"), [])
        self.assertEqual(self.reading(finder), '検索条件: 見積 "after:2024-13-01"　(読み取れなかった部分: after:2024-13-01)')
        self.assertIn("見つかりませんでした", finder.probe("status")[0][1])
        # A key without a value is left out and said so; the rest is searched.
        self.assertEqual(self.ask(finder, "見積 from:", "読み取れなかった部分: from:"), ["再見積", "見積のお願い"])
        self.assertEqual(self.reading(finder), "検索条件: 見積　(読み取れなかった部分: from:)")

    def test_f1_and_the_help_button_show_how_to_search(self):
        finder = self.start()
        for how in (["key", str(SEARCH_BOX), str(VK_F1)], ["key", str(HELP), str(VK_SPACE)]):
            with self.subTest(how[1]):
                caption, text = finder.probe(*how, "wait-help", "30")[-1][1:]
                self.assertEqual(caption, "検索の書き方")
                for example in ("from:山田", "\"温泉 旅館\"", "-広告", "after:2024-01-01", "folder:受信箱",
                                "has:attachment"):
                    self.assertIn(example, text)
                finder.probe("close-help")
        # Closed, the window takes queries again.
        self.assertEqual(self.ask(finder, "見積 from:山田"), ["見積のお願い"])

    def test_enter_opens_the_hit_in_the_client(self):
        with standin.start_standin(self.store, plugins=[self.plugins / "Pickwire.dll"]) as client:
            client.wait_ready()
            finder = self.start()
            finder.search("お願い", "件目")
            finder.probe("key", str(SEARCH_BOX), str(VK_RETURN), "wait-status", "メーラーに表示を依頼しました", "30")
            deadline = time.monotonic() + 20
            while not client.journal_so_far().calls("EDA_SelectMessage") and time.monotonic() < deadline:
                time.sleep(0.2)
            journal = client.stop()
        self.assertEqual([call.args for call in journal.calls("EDA_SelectMessage")], [[self.paths["0001.eml"], "1"]])
        self.assertEqual(journal.final_message, self.paths["0001.eml"])

    def test_double_click_opens_exactly_that_hit(self):
        with standin.start_standin(self.store, plugins=[self.plugins / "Pickwire.dll"]) as client:
            client.wait_ready()
            finder = self.start()
            finder.search("見積", "件目")
            self.assertEqual(finder.rows()[1][3], "見積のお願い")
            finder.probe("double-click-row", "1", "wait-status", "メーラーに表示を依頼しました: 見積のお願い", "30")
            deadline = time.monotonic() + 20
            while not client.journal_so_far().calls("EDA_SelectMessage") and time.monotonic() < deadline:
                time.sleep(0.2)
            journal = client.stop()
        self.assertEqual([call.args for call in journal.calls("EDA_SelectMessage")], [[self.paths["0001.eml"], "1"]])

    def test_conversation_in_an_index_made_without_its_links_says_so(self):
        # This class's index was made without conversations=on: the hit stands alone, and the pane says why.
        finder = self.start()
        finder.search("再見積", "件目")
        notice = finder.probe("click", str(CONVERSATION_BUTTON),
                              "wait-text", str(CONVERSATION_NOTICE), "会話の情報なし", "30")[-1][1]
        self.assertIn("会話: 1 通", notice)
        self.assertIn("conversations=on", notice)
        lines = finder.probe("list-rows", str(CONVERSATION))
        self.assertEqual(lines[-1], ["selected", "0"])
        if not winenv.EMULATED:
            self.assertEqual(lines[:-1], [["row", "再見積", "佐藤 <sato@example.jp>", "2024/01/03 15:30",
                                           "taro/受信箱/案件"]])

    def test_client_not_running_is_said_in_the_window(self):
        finder = self.start()
        finder.search("お願い", "件目")
        status = finder.probe("key", str(SEARCH_BOX), str(VK_RETURN), "wait-status", "応答しません", "30")[-1][1]
        self.assertIn("Pickwire がインストールされていません", status)
        # The Find button searches again; it never opens a hit.
        self.assertIn("1～1 件目", finder.probe("click", "1", "sleep", "1000", "status")[-1][1])

    def test_message_gone_is_marked(self):
        store = standin.Store(self.root / "gone-store")
        path = store.add_message(*MEETING)
        plugins = self.root / "gone-plugins"
        plugins.mkdir()
        cw.copy_binaries(plugins, ["Corvidex.dll", "estraier.dll", FINDER])
        (plugins / "Corvidex.conf").write_bytes(b"index=index\n")
        standin.run_standin(store, plugins=[plugins / "Corvidex.dll"],
                            script=["select taro", "command Corvidex.dll 35001"])
        store.delete_message(MEETING[0], MEETING[1])
        finder = self.start(plugins)
        finder.search("meeting", "件目")
        finder.probe("key", str(SEARCH_BOX), str(VK_RETURN), "wait-status", "このメールはもうありません", "30")
        self.assertEqual(finder.rows()[0][3], "[削除済み] Meeting", path)

    def test_index_busy_while_corvidex_writes_and_free_between_searches(self):
        index = self.root / "busy-index"
        shutil.copytree(self.plugins / INDEX_FOLDER, index)
        finder = self.start(args=["--index", winenv.winpath(str(index))])
        with index_holder.Held(self, str(index), index_holder.WRITER):
            status = finder.search("見積", "更新中")
            self.assertIn("Corvidex がインデックスを更新中です", status)
            self.assertEqual(finder.rows(), [])
        finder.probe("click", str(RETRY), "wait-status", "1～2 件目 / 2 件", "30")
        # Between searches the window holds nothing: a writer that does not wait opens the index at once.
        with index_holder.Held(self, str(index), WRITER_NO_WAIT):
            pass

    def test_failures_show_their_message_and_retry(self):
        damaged = self.root / "damaged"
        index_holder.kill_writer(str(damaged))  # a job killed before it closed leaves the index damaged
        cases = [
            ("no index yet", [FINDER, "estraier.dll"], None,
             ["--index", winenv.winpath(str(self.root / "nowhere"))], "インデックスがまだありません"),
            ("damaged index", [FINDER, "estraier.dll"], None, ["--index", winenv.winpath(str(damaged))],
             "インデックスが壊れています"),
            ("no configuration", [FINDER, "estraier.dll"], None, [], "Corvidex.conf を読めません"),
            ("no library", [FINDER], f"index={winenv.winpath(str(self.plugins / INDEX_FOLDER))}\n", [],
             "estraier.dll を読み込めません"),
            ("incomplete library", [FINDER, "novector/estraier.dll"],
             f"index={winenv.winpath(str(self.plugins / INDEX_FOLDER))}\n", [], "必要な関数がありません"),
        ]
        for name, binaries, conf, args, message in cases:
            with self.subTest(name):
                folder = winenv.temporary_folder(self, "corvidex-finder-alone-")
                cw.copy_binaries(folder, binaries)
                if conf is not None:
                    pathlib.Path(folder, "Corvidex.conf").write_bytes(conf.encode("cp932"))
                finder = self.start(folder, args)
                finder.search("見積", message)
                self.assertEqual(finder.rows(), [])
                if name == "no library":
                    # Retry finds the library once it is there.
                    cw.copy_binaries(folder, ["estraier.dll"])
                    finder.probe("click", str(RETRY), "wait-status", "1～2 件目 / 2 件", "30")
                finder.close()

if __name__ == "__main__":
    unittest.main()
