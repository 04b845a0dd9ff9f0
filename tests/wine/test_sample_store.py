"""The bundled sample store and the store generator (tools/make-store): the committed store is what the generator
writes, it holds the kinds of messages the plug-ins must cope with, and generated corpora have the promised shape."""
import os
import subprocess
import sys
import tempfile
import unittest

import winenv

GENERATOR = os.path.join(winenv.SOURCE, "tools", "make-store", "make_store.py")
SAMPLE = os.path.join(winenv.SOURCE, "samples", "store")


def generate(test, *args):
    out = os.path.join(winenv.temporary_folder(test, "make-store-"), "store")
    subprocess.run([sys.executable, GENERATOR, *args, "--out", out], check=True)
    return out


def files(root):
    """{relative path: bytes} of every file below root."""
    result = {}
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "rb") as file:
                result[os.path.relpath(path, root)] = file.read()
    return result


def reply_links(text):
    """The fields of text's header that link it to the message it answers, in the order In-Reply-To, References."""
    header = text.split("\r\n\r\n", 1)[0].split("\r\n")
    return tuple(field for field in ("In-Reply-To", "References")
                 if any(line.startswith(field + ": ") for line in header))


# Messages as mail programs send them, each known by what its text holds.
MIME_KINDS = {
    "an ISO-2022-JP body": ["charset=ISO-2022-JP", "\r\n\r\n\x1b$B"],
    "UTF-8 in base64": ["charset=UTF-8", "Content-Transfer-Encoding: base64"],
    "UTF-8 in quoted-printable": ["charset=UTF-8", "Content-Transfer-Encoding: quoted-printable"],
    "multipart with an attachment whose name is an encoded word":
        ["Content-Type: multipart/mixed; boundary=", 'filename="=?ISO-2022-JP?B?'],
}


class SampleStoreTest(unittest.TestCase):
    def test_committed_sample_is_what_the_generator_writes(self):
        self.assertEqual(files(generate(self, "--sample")), files(SAMPLE))

    def test_sample_holds_the_messages_plugins_must_cope_with(self):
        messages = {path: data for path, data in files(SAMPLE).items() if path.endswith(".eml")}
        self.assertGreaterEqual(len(messages), 35)
        accounts = {path.split(os.sep)[1] for path in messages}
        self.assertEqual(accounts, {"taro", "hanako"})
        texts = {path: data.decode("cp932") for path, data in messages.items()}  # every file is code page 932
        self.assertEqual(sum(1 for data in messages.values() if not data), 1, "one empty file")
        self.assertEqual(sum(1 for text in texts.values() if text and "\r\n\r\n" not in text), 1,
                         "one message of header lines only")
        self.assertTrue(any("ﾊﾝｶｸ ｶﾀｶﾅ" in text for text in texts.values()), "half-width katakana")
        self.assertTrue(any("Subject: =?ISO-2022-JP?B?" in text for text in texts.values()))
        self.assertTrue(any(line.startswith("Subject: ") and not line.isascii()
                            for text in texts.values() for line in text.split("\r\n")), "a raw Japanese subject")
        for field in ["From:", "To:", "Cc:", "Date:", "Subject:", "Message-ID:", "X-Mailer:"]:
            self.assertTrue(any(f"\r\n{field} " in "\r\n" + text for text in texts.values()), field)
        nested = {os.path.dirname(path) for path in messages if path.count(os.sep) >= 4}
        self.assertTrue(nested, "folders below folders")
        for what, marks in MIME_KINDS.items():
            self.assertTrue(any(all(mark in text for mark in marks) for text in texts.values()), what)
        links = [reply_links(text) for text in texts.values()]
        for kind in [("In-Reply-To",), ("References",), ("In-Reply-To", "References")]:
            self.assertIn(kind, links, "replies linked in each way mail programs link them")
        ids = [text.split("Message-ID: ", 1)[1].split("\r\n", 1)[0]
               for text in texts.values() if "Message-ID: " in text]
        copies = {i for i in ids if ids.count(i) > 1}
        self.assertTrue(copies, "a message kept in two folders")
        named = {i for text in texts.values() for line in text.split("\r\n\r\n")[0].split("\r\n")
                 if line.startswith(("In-Reply-To: ", "References: ", " <")) for i in line.split() if i.startswith("<")}
        self.assertTrue(named - set(ids), "a message that replies name and the store lacks")

    def test_generated_corpus(self):
        first = generate(self, "--messages", "400")
        self.assertEqual(files(first), files(generate(self, "--messages", "400")), "same arguments, same store")
        counts = {}
        for path in files(first):
            counts[os.path.dirname(path)] = counts.get(os.path.dirname(path), 0) + 1
        self.assertEqual(sum(counts.values()), 400)
        self.assertGreater(max(counts.values()), 250)
        self.assertTrue(any(folder.count(os.sep) >= 4 for folder in counts), "nested folders")
        links = [reply_links(data.decode("cp932")) for data in files(first).values()]
        self.assertGreater(sum(1 for kind in links if kind), 400 // 5, "replies")
        for kind in [("In-Reply-To",), ("References",), ("In-Reply-To", "References")]:
            self.assertIn(kind, links)

    def test_generated_corpus_of_mime_messages(self):
        first = files(generate(self, "--messages", "200", "--mime"))
        self.assertEqual(first, files(generate(self, "--messages", "200", "--mime")), "same arguments, same store")
        self.assertEqual(len(first), 200)
        texts = [data.decode("cp932") for data in first.values()]
        for what, marks in MIME_KINDS.items():
            self.assertTrue(any(all(mark in text for mark in marks) for text in texts), what)
        self.assertTrue(any("Content-Transfer-Encoding: 8bit" in text for text in texts), "8bit code page 932 too")


if __name__ == "__main__":
    unittest.main()
