"""Corvidex.conf's decode setting end to end: the index job in the mail client stand-in over the sample store, then
corvidex-search over the index. With decode=mime the words of encoded messages can be found and their subjects read;
without it (or with a value the plug-in does not know) the documents keep the message's text undecoded, while
corvidex-search still shows subjects and senders decoded."""
import json
import os
import pathlib
import shutil
import tempfile
import unittest

import corvidex_wine
import standin
import winenv

SAMPLE = os.path.join(winenv.SOURCE, "samples", "store")
SEARCH = "corvidex-search.exe"

# The sample's ISO-2022-JP message: its subject is an encoded word, its body JIS; 紅葉狩り is only in that body.
TRIP_FOLDER, TRIP_FILE = "taro/仕事", "0003.eml"
TRIP_SUBJECT = "社員旅行のご案内"
TRIP_SENDER = "田中 健二 <kenji.tanaka@example.co.jp>"


class Indexed:
    """The sample store indexed by the stand-in with a given Corvidex.conf, and corvidex-search beside the plug-in."""

    def __init__(self, root, conf, j_drive=None):
        self.store = standin.Store(shutil.copytree(SAMPLE, root / "store"))
        self.plugins = root / "plugins"
        self.plugins.mkdir()
        for name in ["Corvidex.dll", "estraier.dll", SEARCH]:
            shutil.copy(winenv.binary(name), self.plugins / name)
        (self.plugins / "Corvidex.conf").write_bytes(conf.encode("cp932"))
        self.journal = standin.run_standin(self.store, plugins=[self.plugins / "Corvidex.dll"],
                                           script=["select ", f"command Corvidex.dll {corvidex_wine.INDEX_SUBFOLDERS}"],
                                           timeout=300)
        self.index = corvidex_wine.dump(self.plugins / "cascket")

    def search(self, *args):
        """(exit code, hits as lists of fields) of corvidex-search with args."""
        result = winenv.run(str(self.plugins / SEARCH), list(args), timeout=120)
        lines = [line.split("\t") for line in result.stdout.decode("cp932").split("\r\n") if line]
        return result.returncode, lines

    def search_json(self, *args):
        result = winenv.run(str(self.plugins / SEARCH), ["--json", *args], timeout=120)
        query, *hits = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        if "reading" not in query:  # the first line is the query as the program understood it
            raise AssertionError(f"no query line first: {query}")
        return hits

    def uri(self, folder, file_name):
        return "cvdx:" + self.store.message_path(folder, file_name)

    def documents(self):
        """{URI below the store: attributes and text}, without what depends on where the store lies."""
        prefix = "cvdx:" + standin.winpath(self.store.root)
        return {uri[len(prefix):]: {name: value for name, value in document.items() if name != "@uri"}
                for uri, document in self.index.by_uri.items()}


def temporary_root(test_class):
    root = tempfile.mkdtemp(prefix="corvidex-decode-")
    test_class.addClassCleanup(shutil.rmtree, root, True)
    return pathlib.Path(root)


class DecodedIndex(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The shipped sample configuration, which has decode=mime on.
        conf = pathlib.Path(winenv.SOURCE, "corvidex", "Corvidex.conf").read_text(encoding="ascii")
        assert "\ndecode=mime\n" in conf, conf
        cls.indexed = Indexed(temporary_root(cls), conf)

    def test_finds_an_iso_2022_jp_message_by_a_word_of_its_body_and_of_its_subject(self):
        trip = self.indexed.uri(TRIP_FOLDER, TRIP_FILE)
        for word in ["紅葉狩り", "ご案内"]:
            with self.subTest(word=word):
                code, hits = self.indexed.search(word)
                self.assertEqual(code, 0)
                self.assertEqual([hit[4] for hit in hits], [trip])
                self.assertEqual(hits[0][2:4], [TRIP_SENDER, TRIP_SUBJECT])
        [hit] = self.indexed.search_json("紅葉狩り")
        self.assertEqual((hit["uri"], hit["from"], hit["subject"]), (trip, TRIP_SENDER, TRIP_SUBJECT))

    def test_finds_words_only_decoding_reveals(self):
        cases = [  # (word, folder, file): bodies in base64 and quoted-printable, a multipart text and file name
            ("天橋立", "hanako/受信箱", "0006.eml"),
            ("自動判定", "hanako/Mailing Lists", "0004.eml"),
            ("定例会議", "taro/仕事/プロジェクト", "0005.eml"),
            ("議事録.pdf", "taro/仕事/プロジェクト", "0005.eml"),
        ]
        for word, folder, file_name in cases:
            with self.subTest(word=word):
                code, hits = self.indexed.search(word)
                self.assertEqual(code, 0)
                self.assertIn(self.indexed.uri(folder, file_name), [hit[4] for hit in hits])

    def test_decoded_document_attributes(self):
        trip = self.indexed.index.by_uri[self.indexed.uri(TRIP_FOLDER, TRIP_FILE)]
        size = (self.indexed.store.folder_dir(TRIP_FOLDER) / TRIP_FILE).stat().st_size
        self.assertEqual((trip["@title"], trip["@author"], trip["@type"], trip["@size"]),
                         (TRIP_SUBJECT, TRIP_SENDER, "message/rfc822", str(size)))
        self.assertEqual(trip["@cdate"], "Thu, 13 Aug 2009 09:40:00 +0900")
        # Every message with a body is a document, as without decoding: the sample's empty file and its message of
        # header lines only are not.
        with_body = [path for path in pathlib.Path(self.indexed.store.root).rglob("*.eml")
                     if b"\r\n\r\n" in path.read_bytes()]
        self.assertEqual(self.indexed.index.documents, len(with_body))


class UndecodedIndex(unittest.TestCase):
    """Without the setting, or with a value the plug-in does not know, the index is what it always was."""

    @classmethod
    def setUpClass(cls):
        root = temporary_root(cls)
        cls.log_folder = root / "j-drive"
        cls.log_folder.mkdir()
        # The diagnostic log lies on drive J:; map it to a folder of the test for the runs.
        drive = pathlib.Path(winenv.PREFIX, "dosdevices", "j:")
        if drive.exists() or drive.is_symlink():
            raise unittest.SkipTest(f"{drive} exists already; not replacing it")
        drive.symlink_to(cls.log_folder)
        try:
            (root / "off").mkdir()
            cls.off = Indexed(root / "off", "index=cascket\n")
            (root / "unknown").mkdir()
            cls.unknown = Indexed(root / "unknown", "index=cascket\ndecode=yes\n")
        finally:
            drive.unlink()

    def test_subjects_and_senders_are_shown_decoded(self):
        trip = self.off.uri(TRIP_FOLDER, TRIP_FILE)
        stored = self.off.index.by_uri[trip]
        self.assertTrue(stored["@title"].startswith("=?ISO-2022-JP?B?"), stored["@title"])
        code, hits = self.off.search("--attr", "@message-id STRINC .00040@")
        self.assertEqual(code, 0)
        self.assertEqual([hit[2:] for hit in hits], [[TRIP_SENDER, TRIP_SUBJECT, trip]])
        [hit] = self.off.search_json("--attr", "@message-id STRINC .00040@")
        self.assertEqual((hit["from"], hit["subject"]), (TRIP_SENDER, TRIP_SUBJECT))

    def test_words_of_encoded_bodies_are_not_found(self):
        for indexed in [self.off, self.unknown]:
            code, hits = indexed.search("紅葉狩り")
            self.assertEqual((code, hits), (1, []))

    def test_an_unknown_value_keeps_the_undecoded_documents_and_says_why(self):
        self.assertEqual(len(self.unknown.journal.msgboxes()), 1, "the plug-in loaded and ran the job")
        self.assertEqual(self.unknown.documents(), self.off.documents())
        log = (self.log_folder / "Corvidex.log").read_bytes().decode("utf-8")
        self.assertIn("decode=yes", log)
        self.assertEqual(log.count("decode="), 1, "the run without the key logs nothing about it")


if __name__ == "__main__":
    unittest.main()
