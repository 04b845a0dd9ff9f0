"""Corvidex.conf's attachments=text end to end, with the real full-text library where the build has it: mail with the
documents of tests/attachments attached as mail programs send them (base64, RFC 2231 and encoded-word names,
multipart/mixed and multipart/related), a file the mail client took out of its message and a damaged document, is
indexed first without the setting and then with it; corvidex-search then finds each document's words, filename:
finds the files by name and has:attachment every message with files. Turning the setting on stores again only the
messages with files."""
import json
import os
import pathlib
import shutil
import tempfile
import unittest

import corvidex_wine
from mime_builder import b64, encoded_word, message, multipart, part, plain_body, rfc2231
import standin
import winenv
from finder_window import FinderWindow

DOCUMENTS = pathlib.Path(winenv.SOURCE, "tests", "attachments")
FOLDER = "taro/受信箱"
SEARCH = "corvidex-search.exe"
FINDER = "corvidex-finder.exe"
BASE_CONF = "index=cascket\ndecode=mime\nreindex=changed\n"
XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation"


def document(name):
    return (DOCUMENTS / name).read_bytes()


def messages():
    """(file name, bytes) of the store's messages, as mail programs send them."""
    minutes = document("minutes.docx")
    return [
        ("0001.eml", message("見積書の送付", multipart("mixed", "b1", [
            plain_body("ご確認のほど"),
            part([f"Content-Type: {XLSX}", "Content-Transfer-Encoding: base64",
                  f"Content-Disposition: attachment;\r\n filename*={rfc2231('見積書.xlsx')}"],
                 b64(document("estimate-libreoffice.xlsx")))]))),
        ("0002.eml", message("会議のまとめ", multipart("mixed", "b2", [
            part(["Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: base64"],
                 b64("先日はありがとうございました".encode("utf-8"))),
            part([f"Content-Type: {DOCX};\r\n name=\"{encoded_word('議事録.docx')}\"",
                  "Content-Transfer-Encoding: base64",
                  f"Content-Disposition: attachment;\r\n filename=\"{encoded_word('議事録.docx')}\""],
                 b64(minutes))]))),
        ("0003.eml", message("ご提案", multipart("related", "b3", [
            part(["Content-Type: text/html; charset=UTF-8"], "<html><body><p>ご提案です</p></body></html>"),
            part([f"Content-Type: {PPTX}", "Content-Transfer-Encoding: base64",
                  "Content-Disposition: inline;\r\n filename*0*=UTF-8''%E6%8F%90%E6%A1%88;\r\n"
                  " filename*1*=%E6%9B%B8.pptx"],
                 b64(document("proposal.pptx"))),
            part(["Content-Type: image/png", "Content-ID: <logo@example.jp>", "Content-Transfer-Encoding: base64"],
                 b64(b"\x89PNG\r\n\x1a\n"))]))),
        ("0004.eml", message("オープン形式の資料", multipart("mixed", "b4", [plain_body("三つお送りします")] + [
            part([f"Content-Type: application/octet-stream; name=\"{encoded_word(name, 'ISO-2022-JP')}\"",
                  "Content-Transfer-Encoding: base64", "Content-Disposition: attachment"],
                 b64(document(file)))
            for name, file in [("議事録.odt", "minutes.odt"), ("見積.ods", "estimate.ods"),
                               ("提案.odp", "proposal.odp")]]))),
        ("0005.eml", message("請求と明細", multipart("mixed", "b5", [
            plain_body("請求書ほかです"),
            part(["Content-Type: text/csv; charset=Shift_JIS; name=\"meisai.csv\"",
                  "Content-Transfer-Encoding: base64"], b64(document("estimate-sjis.csv"))),
            part(["Content-Type: text/html; charset=UTF-8", "Content-Transfer-Encoding: base64",
                  "Content-Disposition: attachment; filename=\"minutes.html\""], b64(document("minutes.html"))),
            part([f"Content-Type: {XLSX}; name=\"invoice.xlsx\"", "Content-Transfer-Encoding: base64"],
                 b64(document("invoice-inline.xlsx")))]))),
        ("0006.eml", message("壊れた添付", multipart("mixed", "b6", [
            plain_body("開けないかもしれません"),
            part([f"Content-Type: {DOCX}", "Content-Transfer-Encoding: base64",
                  f"Content-Disposition: attachment; filename*={rfc2231('壊れた議事録.docx')}"],
                 b64(minutes[:len(minutes) // 2]))]))),
        # The mail client took the file out of this message and named it in its own field, in code page 932.
        ("0007.eml", message("注文書", plain_body("注文書は保存しました"),
                             extra_headers=["X-Edmax-Attachment-File: C:\\Edmax\\attach\\注文書.pdf"])),
        ("0008.eml", message("お知らせ", plain_body("添付はありません"))),
    ]


# Words only the attached documents hold, and the messages whose documents hold them.
DOCUMENT_WORDS = {
    "ボールペン": ["0001.eml", "0004.eml", "0005.eml"],    # the spreadsheets and the CSV
    "ノートパソコン": ["0002.eml", "0004.eml", "0005.eml"],  # the minutes as Word, OpenDocument and HTML
    "料金プラン": ["0003.eml", "0004.eml"],                 # the presentations
    "お支払期限": ["0005.eml"],                              # the spreadsheet written with inline strings
}


def dump_with_ids(database):
    """{URI: (id, {attribute: value}, [texts])} of the documents of the database."""
    result = winenv.run(winenv.binary("est-dump.exe"), [winenv.winpath(database)], timeout=300)
    assert result.returncode == 0, result.stderr
    documents, current = {}, None
    for line in result.stdout.decode("utf-8").split("\n"):
        if line.startswith("[document "):
            current = [int(line[len("[document "):-1]), {}, []]
        elif current is not None and line.startswith("text: "):
            current[2].append(line[len("text: "):])
        elif current is not None and "=" in line and not line.startswith("hidden: "):
            name, value = line.split("=", 1)
            current[1][name] = value
            if name == "@uri":
                documents[value] = current
    return documents


class AttachedDocuments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = pathlib.Path(tempfile.mkdtemp(prefix="corvidex-attachments-"))
        cls.addClassCleanup(shutil.rmtree, root, True)
        cls.store = standin.Store(root / "store")
        for name, data in messages():
            cls.store.add_message(FOLDER, name, data)
        cls.plugins = root / "plugins"
        cls.plugins.mkdir()
        corvidex_wine.copy_binaries(cls.plugins, [corvidex_wine.PLUGIN, "estraier.dll", SEARCH, FINDER])
        log_folder = root / "j-drive"
        log_folder.mkdir()
        winenv.ensure_prefix()  # the log's drive is made in it
        drive = pathlib.Path(winenv.PREFIX, "dosdevices", "j:")
        if drive.exists() or drive.is_symlink():
            raise unittest.SkipTest(f"{drive} exists already; not replacing it")
        drive.symlink_to(log_folder)
        try:
            cls.before = cls.index_with(BASE_CONF)
            cls.before_hits = cls.search("料金プラン")
            cls.before_with_files = cls.search("has:attachment")
            cls.after = cls.index_with(BASE_CONF + "attachments=text\n")
        finally:
            drive.unlink()
        cls.log = (log_folder / "Corvidex.log").read_bytes().decode("utf-8")

    @classmethod
    def index_with(cls, conf):
        (cls.plugins / "Corvidex.conf").write_bytes(conf.encode("ascii"))
        journal = standin.run_standin(cls.store, plugins=[cls.plugins / corvidex_wine.PLUGIN],
                                      script=["select ", f"command {corvidex_wine.PLUGIN} "
                                                         f"{corvidex_wine.INDEX_SUBFOLDERS}"], timeout=300)
        boxes = journal.msgboxes()
        assert len(boxes) == 1 and "doc num: 8" in boxes[0].text, journal.text
        return dump_with_ids(cls.plugins / "cascket")

    @classmethod
    def search(cls, *query):
        """(exit code, hits as their fields) of corvidex-search beside the plug-in."""
        result = winenv.run(str(cls.plugins / SEARCH), list(query), timeout=120)
        return result.returncode, [line.split("\t") for line in result.stdout.decode("cp932").split("\r\n") if line]

    def uri(self, file_name):
        return "cvdx:" + self.store.message_path(FOLDER, file_name)

    def found(self, *query):
        code, hits = self.search(*query)
        self.assertIn(code, (0, 1), hits)
        return sorted(hit[4].rsplit(":", 1)[1] for hit in hits)

    def test_each_documents_words_are_found(self):
        for word, files in DOCUMENT_WORDS.items():
            with self.subTest(word=word):
                self.assertEqual(self.found(word), files)
        self.assertEqual(self.before_hits, (1, []), "without the setting no document's words are stored")

    def test_files_are_found_by_name_and_every_message_with_files_by_has_attachment(self):
        cases = [
            (["filename:見積書"], ["0001.eml"]),
            (["ファイル名:議事録.docx"], ["0002.eml", "0006.eml"]),
            (["file:PPTX"], ["0003.eml"]),
            (["filename:注文書"], ["0007.eml"]),
            (["has:attachment"], [f"000{n}.eml" for n in range(1, 8)]),
            (["-has:添付"], ["0008.eml"]),
            (["ノートパソコン", "-filename:docx"], ["0004.eml", "0005.eml"]),
        ]
        for query, files in cases:
            with self.subTest(query=query):
                self.assertEqual(self.found(*query), files)
        # Documents made without the names: the messages sent as multipart/mixed.
        code, hits = self.before_with_files
        self.assertEqual((code, sorted(hit[4].rsplit(":", 1)[1] for hit in hits)),
                         (0, ["0001.eml", "0002.eml", "0004.eml", "0005.eml", "0006.eml"]))

    def test_hits_name_their_files(self):
        code, hits = self.search("filename:見積書")
        self.assertEqual((code, hits[0][5:]), (0, ["見積書.xlsx"]))
        result = winenv.run(str(self.plugins / SEARCH), ["--json", "ボールペン", "filename:csv"], timeout=120)
        _, hit = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(hit["attachments"], ["meisai.csv", "minutes.html", "invoice.xlsx"])

    def test_the_search_window_names_the_files_and_the_file_a_passage_is_from(self):
        finder = FinderWindow(self.plugins / FINDER)
        self.addCleanup(finder.close)
        finder.search("料金プラン", "件目")
        rows = finder.rows()
        self.assertEqual(sorted(row[3] for row in rows), sorted(["オープン形式の資料　[添付: 議事録.odt, 見積.ods, 提案.odp]",
                                                                "ご提案　[添付: 提案書.pptx, (image/png)]"]))
        # The selected hit's preview lists its files, and its passage, from a file's text, names the file.
        names = rows[0][3].split("[添付: ")[1].rstrip("]").split(", ")
        preview = finder.probe("preview")[0][1]
        self.assertIn("添付: " + ", ".join(names), preview)
        self.assertTrue(any(f"添付ファイル「{name}」より: " in preview for name in names), preview)
        self.assertIn("[[料金プラン]]", preview)

    def test_documents_hold_the_texts_after_the_body_and_name_the_files(self):
        _, attributes, texts = self.after[self.uri("0003.eml")]
        self.assertEqual(attributes["cvdx-attachments"], "提案書.pptx | (image/png)")
        self.assertEqual(attributes["cvdx-attachment-texts"], "提案書.pptx")
        self.assertEqual(texts[0], "ご提案です")
        self.assertTrue(texts[1].startswith("新サービス提案書 株式会社サンプル 営業部"), texts[1])
        self.assertTrue(attributes["cvdx-source"].startswith("mime1+attachments1:"), attributes["cvdx-source"])

    def test_a_damaged_document_gives_a_log_line_and_its_message_is_stored(self):
        _, attributes, texts = self.after[self.uri("0006.eml")]
        self.assertEqual(texts, ["開けないかもしれません"])
        self.assertEqual(attributes["cvdx-attachments"], "壊れた議事録.docx")
        line = self.store.message_path(FOLDER, "0006.eml") + ': attachment "壊れた議事録.docx": '
        self.assertIn(line, self.log)
        self.assertEqual(self.log.count("attachment \""), 1, self.log)

    def test_turning_the_setting_on_stores_again_only_the_messages_with_files(self):
        for file_name, _ in messages():
            with self.subTest(message=file_name):
                before_id, before_attributes, before_texts = self.before[self.uri(file_name)]
                after_id, after_attributes, after_texts = self.after[self.uri(file_name)]
                self.assertTrue(before_attributes["cvdx-source"].startswith("mime1:"))
                self.assertNotIn("cvdx-attachments", before_attributes)
                if file_name == "0008.eml":
                    self.assertEqual((after_id, after_attributes, after_texts),
                                     (before_id, before_attributes, before_texts))
                else:
                    # Stored again: its stamp names the files read (the library may keep the id of a document
                    # put again with the same texts).
                    self.assertEqual(after_attributes["cvdx-source"],
                                     "mime1+attachments1:" + before_attributes["cvdx-source"][len("mime1:"):])
                    self.assertIn("cvdx-attachments", after_attributes)
        # Without the setting a message's text is its own: a named text part (the CSV) was part of it.
        self.assertEqual(self.before[self.uri("0001.eml")][2], ["ご確認のほど"])
        self.assertIn("ボールペン", self.before[self.uri("0005.eml")][2][0])
        self.assertEqual(self.after[self.uri("0005.eml")][2][0], "請求書ほかです")


if __name__ == "__main__":
    unittest.main()
