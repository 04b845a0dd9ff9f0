"""corvidex-search under Wine, against an index that Corvidex built in the mail client stand-in.

The plug-in folder holds Corvidex.dll, its configuration (the index in a Japanese-named folder beside the DLL),
estraier.dll, Pickwire.dll and corvidex-search.exe, as on a user's machine; the program finds the index by reading
Corvidex.conf the way the plug-in does. Its output goes to a pipe here, so text comes in code page 932 and --json
in UTF-8. Error cases run the program from folders that lack one piece each.
"""
import json
import os
import pathlib
import shutil
import time
import unittest

import corvidex_wine as cw
import index_holder
import standin
import winenv

SEARCH = "corvidex-search.exe"
INDEX_FOLDER = cw.INDEX_FOLDER_NAME

ESTIMATE = ("taro/受信箱", "0001.eml",
            "From: 山田 <yamada@example.jp>\r\nSubject: 見積のお願い\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n"
            "\r\n見積書を添付します。 invoice 12345\r\n")
MEETING = ("taro/受信箱", "0002.eml",
           "From: tanaka@example.com\r\nSubject: Meeting\r\nDate: Tue, 2 Jan 2024 10:00:00 +0900\r\n"
           "\r\nAgenda of the meeting.\r\n")
REMINDER = ("taro/送信済み", "0003.eml",
            "From: Tanaka <tanaka@example.com>\r\nSubject: Invoice reminder\r\n\r\nThe invoice is attached.\r\n")


class CorvidexSearch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cw.install_indexed(cls, "corvidex-search-", SEARCH, [ESTIMATE, MEETING, REMINDER], select="select taro")

    def search(self, *args, folder=None, timeout=60):
        """Runs the program; returns (exit code, stdout as bytes, stderr as text)."""
        program = os.path.join(folder or self.plugins, SEARCH)
        result = winenv.run(program, list(args), timeout=timeout)
        return result.returncode, result.stdout, result.stderr.decode("cp932", "replace")

    def lines(self, *args):
        code, out, err = self.search(*args)
        self.assertEqual(code, 0, err)
        return [line.split("\t") for line in out.decode("cp932").split("\r\n") if line]

    def uris(self, *args):
        return [fields[4] for fields in self.lines(*args)]

    def uri(self, name):
        return "cvdx:" + self.paths[name]

    def test_japanese_word_in_text_and_subject(self):
        self.assertEqual(self.lines("見積"), [[
            "1", "Mon, 1 Jan 2024 09:00:00 +0900", "山田 <yamada@example.jp>", "見積のお願い", self.uri("0001.eml")]])
        # "お願い" stands in the subject only, which is indexed as hidden text.
        self.assertEqual(self.uris("お願い"), [self.uri("0001.eml")])

    def test_english_word_and_all_words(self):
        lines = self.lines("invoice")
        self.assertEqual([fields[0] for fields in lines], ["1", "2"])
        self.assertEqual(sorted(fields[4] for fields in lines), [self.uri("0001.eml"), self.uri("0003.eml")])
        self.assertEqual(self.uris("invoice", "見積"), [self.uri("0001.eml")])
        self.assertEqual(len(self.lines("--max", "1", "invoice")), 1)

    def test_words_apart_are_all_required_and_a_spaced_argument_is_a_phrase(self):
        # The library reads words separated by spaces as one phrase of adjacent words; the program ANDs them.
        self.assertEqual(self.uris("12345", "見積書"), [self.uri("0001.eml")])
        self.assertEqual(self.uris("attached", "invoice"), [self.uri("0003.eml")])
        self.assertEqual(self.uris("invoice is attached"), [self.uri("0003.eml")])
        self.assertEqual(self.search("attached invoice")[0], 1)  # no hits: not written that way
        self.assertEqual(sorted(self.uris("agenda", "OR", "12345")), [self.uri("0001.eml"), self.uri("0002.eml")])

    def test_json_lines_parse(self):
        code, out, err = self.search("--json", "invoice")
        self.assertEqual(code, 0, err)
        query, *hits = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        # The first line is the query as the program understood it.
        self.assertEqual(query, {"query": "invoice", "reading": "invoice", "phrase": "invoice", "attributes": [],
                                 "order": "", "notUnderstood": []})
        self.assertEqual([list(hit) for hit in hits], [["rank", "id", "uri", "date", "from", "subject"]] * 2)
        self.assertEqual([hit["rank"] for hit in hits], [1, 2])
        by_uri = {hit["uri"]: hit for hit in hits}
        self.assertEqual(set(by_uri), {self.uri("0001.eml"), self.uri("0003.eml")})
        estimate = by_uri[self.uri("0001.eml")]
        self.assertIsInstance(estimate["id"], int)
        self.assertEqual((estimate["date"], estimate["from"], estimate["subject"]),
                         ("Mon, 1 Jan 2024 09:00:00 +0900", "山田 <yamada@example.jp>", "見積のお願い"))
        self.assertEqual(by_uri[self.uri("0003.eml")]["date"], "")

    def test_attribute_expressions(self):
        self.assertEqual(self.uris("--attr", "@author ISTRINC TANAKA", "invoice"), [self.uri("0003.eml")])
        self.assertEqual(self.uris("--attr", "@author STRINC 山田"), [self.uri("0001.eml")])
        self.assertEqual(self.uris("--attr", "@author ISTRINC tanaka", "--attr", "@title STREQ Meeting"),
                         [self.uri("0002.eml")])

    def test_index_given_on_the_command_line(self):
        # The Japanese folder name reaches the library in the system's code page.
        index = winenv.winpath(str(self.plugins / INDEX_FOLDER))
        other = self.root / "elsewhere"
        other.mkdir(exist_ok=True)
        cw.copy_binaries(other, ["estraier.dll", SEARCH])
        code, out, err = self.search("--index", index, "お願い", folder=other)
        self.assertEqual(code, 0, err)
        self.assertIn(self.uri("0001.eml").encode("cp932"), out)

    def test_recent_mail_database_beside_the_index_is_searched_too(self):
        # Quiet updates put new mail into a small database beside the index; its document of a URI is the current
        # one, and the index's older one of that URI is not listed.
        recent = self.plugins / (INDEX_FOLDER + ".recent")
        cw.seed(self, str(recent), [self.uri("0001.eml"), "cvdx:recent-only"])
        try:
            self.assertEqual(sorted(self.uris("seeded")), sorted([self.uri("0001.eml"), "cvdx:recent-only"]))
            self.assertEqual(self.uris("invoice"), [self.uri("0003.eml")])
        finally:
            shutil.rmtree(recent)

    def test_open_selects_the_message_in_the_client(self):
        with standin.start_standin(self.store, plugins=[self.plugins / "Pickwire.dll"]) as client:
            client.wait_ready()
            code, out, err = self.search("--open", "1", "お願い")
            self.assertEqual(code, 0, err)
            self.assertEqual(out.decode("cp932").split("\t")[4], self.uri("0001.eml") + "\r\n")
            # The request is served at Pickwire's next timer tick, some time after the program has written it.
            deadline = time.monotonic() + 20
            while not client.journal_so_far().calls("EDA_SelectMessage") and time.monotonic() < deadline:
                time.sleep(0.2)
            journal = client.stop()
        self.assertEqual([call.args for call in journal.calls("EDA_SelectMessage")], [[self.paths["0001.eml"], "1"]])
        self.assertEqual(journal.final_message, self.paths["0001.eml"])

    def test_failures_have_their_own_exit_codes(self):
        missing_index = winenv.winpath(str(self.root / "no-such-index"))
        cases = [
            ("bad arguments", ("--max", "0", "invoice"), 2, "--max needs a whole number"),
            ("unknown option", ("--jsn", "invoice"), 2, "unknown option --jsn"),
            ("no hits", ("nowhere",), 1, "no hits"),
            ("hit out of range", ("--open", "3", "invoice"), 5, "--open 3 is out of range: the search found 2 hits"),
            ("no index there", ("--index", missing_index, "invoice"), 3, "no index at " + missing_index),
        ]
        for name, args, exit_code, message in cases:
            with self.subTest(name):
                code, out, err = self.search(*args)
                self.assertEqual((code, out), (exit_code, b""), err)
                self.assertIn(message, err)

    def test_an_index_in_use_or_damaged_has_its_own_exit_code(self):
        index = str(self.plugins / INDEX_FOLDER)
        # A job of Corvidex writes the index: the program says so at once instead of waiting for the job's end.
        with index_holder.Held(self, index, index_holder.WRITER):
            code, out, err = self.search("invoice", timeout=30)
        self.assertEqual((code, out), (8, b""), err)
        self.assertIn("Corvidex is indexing right now", err)
        # Readers share the index.
        with index_holder.Held(self, index, index_holder.READER):
            self.assertEqual(len(self.uris("invoice")), 2)
        # A job that was killed leaves the index damaged until the next job repairs it.
        damaged = os.path.join(winenv.temporary_folder(self), "damaged")
        index_holder.kill_writer(damaged)
        code, out, err = self.search("--index", winenv.winpath(damaged), "invoice")
        self.assertEqual((code, out), (9, b""), err)
        self.assertIn(f"the index at {winenv.winpath(damaged)} is damaged", err)
        self.assertIn("the next index job of Corvidex repairs it", err)

    def test_pickwire_not_running(self):
        code, _, err = self.search("--open", "1", "お願い")
        self.assertEqual(code, 6, err)
        self.assertIn("Pickwire is not listening", err)

    def test_missing_pieces_beside_the_program(self):
        conf = f"index={winenv.winpath(str(self.plugins / INDEX_FOLDER))}\n".encode("cp932")
        cases = [
            ("no configuration", ["estraier.dll"], None, 3, "Corvidex.conf"),
            ("no library", [], conf, 4, "estraier.dll cannot be loaded"),
            ("incomplete library", ["novector/estraier.dll"], conf, 4, "estraier.dll lacks entry points"),
        ]
        for name, binaries, conf_bytes, exit_code, message in cases:
            with self.subTest(name):
                folder = winenv.temporary_folder(self, "corvidex-search-alone-")
                cw.copy_binaries(folder, [SEARCH, *binaries])
                if conf_bytes is not None:
                    pathlib.Path(folder, "Corvidex.conf").write_bytes(conf_bytes)
                code, out, err = self.search("invoice", folder=folder)
                self.assertEqual((code, out), (exit_code, b""), err)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
