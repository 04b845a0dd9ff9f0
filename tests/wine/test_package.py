"""The package as a user has it once unzipped next to the mail client, and nothing else.

scripts/lay-out-package.sh lays out the package's files (those that scripts/package.sh zips) from the flavour under
test, with the real full-text library of that flavour, in a folder; the mail client stand-in is copied into the same
folder, as Edmax.exe stands beside them on a user's machine. Every program there loads estraier.dll from its own
folder, and the build's folders are on no path. Corvidex indexes a store through the stand-in with the package's own
Corvidex.conf, then corvidex-search and the search window find the mail; what the package's estraier.dll leaves out
(regular expressions) is refused before the library sees it.
"""
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

import corvidex_wine as cw
from finder_window import FinderWindow
import standin
import winenv

SEARCH_BOX, READING = 101, 116
ESTIMATE = ("taro/受信箱", "0001.eml",
            "From: 山田 <yamada@example.jp>\r\nSubject: 見積のお願い\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n"
            "\r\n先日の件で見積書を添付します。\r\n")
MEETING = ("taro/送信済み", "0002.eml",
           "From: tanaka@example.com\r\nSubject: Meeting\r\nDate: Tue, 2 Jan 2024 10:00:00 +0900\r\n"
           "\r\nAgenda of the meeting.\r\n")


@unittest.skipUnless(winenv.REAL_ESTRAIER_DLL, "the package ships the real full-text library, not built here")
class UnzippedPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = pathlib.Path(tempfile.mkdtemp(prefix="package-"))
        cls.addClassCleanup(shutil.rmtree, root, True)
        cls.client = root / "Edmax"
        build = os.path.abspath(winenv.BUILD)
        env = dict(os.environ, BUILD_ROOT=os.path.dirname(build), ESTRAIER_DLL=winenv.REAL_ESTRAIER_DLL)
        laid_out = subprocess.run([os.path.join(winenv.SOURCE, "scripts", "lay-out-package.sh"),
                                   os.path.basename(build), str(cls.client)],
                                  env=env, capture_output=True, text=True, timeout=300)
        assert laid_out.returncode == 0, laid_out.stderr
        cls.files = laid_out.stdout.split()
        shutil.copy(winenv.standin_binary(standin.STANDIN), cls.client)

        cls.store = standin.Store(root / "store")
        cls.paths = {name: cls.store.add_message(folder, name, text) for folder, name, text in [ESTIMATE, MEETING]}
        # The stand-in started from the package's folder, so that the plug-ins find estraier.dll where users have it.
        client_copy = str(cls.client / standin.STANDIN)
        with mock.patch.object(winenv, "binary", lambda name: client_copy if name == standin.STANDIN else None):
            journal = standin.run_standin(cls.store, plugins=[cls.client / "Pickwire.dll", cls.client / cw.PLUGIN],
                                          script=["select taro", f"command {cw.PLUGIN} {cw.INDEX_SUBFOLDERS}"])
        cls.journal = journal

    def search(self, *args):
        """corvidex-search of the package; returns (exit code, stdout as text, stderr as text)."""
        result = winenv.run(str(self.client / "corvidex-search.exe"), list(args), env={"WINEPATH": ""})
        return result.returncode, result.stdout.decode("cp932"), result.stderr.decode("cp932", "replace")

    def test_the_package_holds_the_library_with_its_licences_and_sources(self):
        for name in ("estraier.dll", "README.txt", "estraier-licenses/LICENSE-zlib.txt",
                     "estraier-sources/hyperestraier-1.4.13.tar.gz", "estraier-sources/qdbm-1.8.75.tar.gz"):
            self.assertIn(name, self.files)
        with open(winenv.REAL_ESTRAIER_DLL, "rb") as built:
            self.assertEqual((self.client / "estraier.dll").read_bytes(), built.read())

    def test_corvidex_indexes_with_the_packages_library_and_configuration(self):
        self.assertEqual(self.journal.loads(), {"Pickwire.dll": ("ok",), cw.PLUGIN: ("ok",)}, self.journal.text)
        boxes = self.journal.msgboxes()
        self.assertEqual(len(boxes), 1, self.journal.text)
        self.assertIn("doc num: 2", boxes[0].text)
        # The package's Corvidex.conf keeps the index in "cascket" beside Corvidex.dll.
        self.assertTrue((self.client / "cascket").is_dir())

    def test_corvidex_search_finds_the_mail(self):
        code, out, err = self.search("見積")
        self.assertEqual(code, 0, err)
        self.assertEqual([line.split("\t")[4] for line in out.splitlines()], ["cvdx:" + self.paths["0001.eml"]])
        code, out, err = self.search("--attr", "@author ISTRINC TANAKA")
        self.assertEqual((code, out.split("\t")[3]), (0, "Meeting"), err)

    def test_corvidex_search_refuses_regular_expressions_naming_them(self):
        cases = [
            (("--attr", "@title ISTRRX ^見積"), "the operator ISTRRX"),
            (("--attr", "@author !strrx tanaka", "meeting"), "the operator !strrx"),
            (("見積", "[RX]", "^見"), "the wildcard [RX] (\"[RX] ^見\")"),
        ]
        for args, named in cases:
            with self.subTest(args=args):
                code, out, err = self.search(*args)
                self.assertEqual((code, out), (10, ""), err)
                self.assertIn(named, err)
                self.assertIn("regular expressions are not available", err)

    def test_search_window_finds_the_mail_and_leaves_the_regular_expression_out(self):
        finder = FinderWindow(self.client / "corvidex-finder.exe", env={"WINEPATH": ""})
        self.addCleanup(finder.close)
        self.assertIn("1～1 件目 / 1 件", finder.search("見積", "件目"))
        self.assertEqual([row[3] for row in finder.rows()], ["見積のお願い"])
        # The words beside a [RX] wildcard are searched; the wildcard and its pattern are left out, and said so.
        finder.probe("set", str(SEARCH_BOX), "", "wait-status", "入力してください", "30",
                     "set", str(SEARCH_BOX), "meeting [RX] ^a", "wait-text", str(READING), "除外", "30",
                     "wait-status", "件目", "30")
        reading = finder.probe("wait-text", str(READING), "", "5")[0][1]
        self.assertIn("検索条件: meeting", reading)
        self.assertIn("正規表現は使えないため除外: [RX] ^a", reading)
        self.assertEqual([row[3] for row in finder.rows()], ["Meeting"])


if __name__ == "__main__":
    unittest.main()
