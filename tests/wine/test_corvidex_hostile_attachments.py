"""Messages made to make their attached files costly (hostile_mail.py), indexed by the menu job with the package's
sample Corvidex.conf (attachments=text, the document filters on) and the real full-text library where the build has
it: every message is stored with its own text, its body is found, and no copy of an attachment is left in the
temporary folder. What they cost the client in memory and time is measured by bench/jobs/hostile_attachments.py."""
import pathlib
import re
import shutil
import tempfile
import unittest

import corvidex_wine
import hostile_mail
import standin
import winenv

FOLDER = "taro/受信箱"
SEARCH = "corvidex-search.exe"
HELPER = "corvidex-attachment-reader.exe"


def sample_conf():
    text = pathlib.Path(winenv.SOURCE, "corvidex", "Corvidex.conf").read_bytes().decode("cp932")
    return re.sub(r"^index=.*$", "index=cascket", text, count=1, flags=re.M).encode("cp932")


def temporary_copies():
    """The folders in which attachments are handed to the helper, wherever Wine keeps the user's temporary
    folder."""
    return {str(path) for path in pathlib.Path(winenv.PREFIX, "drive_c").glob("users/*/**/Temp/cvx-*")}


class HostileAttachments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = pathlib.Path(tempfile.mkdtemp(prefix="corvidex-hostile-"))
        cls.addClassCleanup(shutil.rmtree, root, True)
        cls.store = standin.Store(root / "store")
        cls.messages = hostile_mail.hostile_messages()
        for name, data, _ in cls.messages:
            cls.store.add_message(FOLDER, name, data)
        cls.plugins = root / "plugins"
        cls.plugins.mkdir()
        corvidex_wine.copy_binaries(cls.plugins, [corvidex_wine.PLUGIN, "estraier.dll", SEARCH, HELPER])
        (cls.plugins / "Corvidex.conf").write_bytes(sample_conf())
        winenv.ensure_prefix()
        cls.copies_before = temporary_copies()
        cls.journal = standin.run_standin(cls.store, plugins=[cls.plugins / corvidex_wine.PLUGIN],
                                          script=["select ", f"command {corvidex_wine.PLUGIN} "
                                                             f"{corvidex_wine.INDEX_SUBFOLDERS}"], timeout=600)

    def search(self, *query):
        result = winenv.run(str(self.plugins / SEARCH), list(query), timeout=120)
        hits = [line.split("\t") for line in result.stdout.decode("cp932").split("\r\n") if line]
        return result.returncode, sorted(hit[4].rsplit(":", 1)[1] for hit in hits)

    def test_every_message_is_stored_and_found_by_its_own_word(self):
        boxes = self.journal.msgboxes()
        self.assertEqual(len(boxes), 1, self.journal.text)
        self.assertIn(f"doc num: {len(self.messages)}", boxes[0].text)
        for name, _, word in self.messages:
            with self.subTest(message=name):
                self.assertEqual(self.search(word), (0, [name]))

    def test_the_files_are_named_whatever_became_of_their_text(self):
        self.assertEqual(self.search("filename:a.xlsx"), (0, ["4-empty-strings.eml"]))
        self.assertEqual(self.search("filename:c1999.docx"), (0, ["5-bad-crc.eml"]))

    def test_no_copy_of_an_attachment_is_left_behind(self):
        self.assertEqual(temporary_copies() - self.copies_before, set())


if __name__ == "__main__":
    unittest.main()
