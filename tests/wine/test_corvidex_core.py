"""The search-index core under Wine: the full-text library bound by name, a database stored, searched and pruned,
and the diagnostic log on drive J:."""
import os
import unittest

import winenv


def probe(*args):
    result = winenv.run(winenv.binary("corvidex_core_probe.exe"), args)
    return result.returncode, result.stdout.decode("utf-8").replace("\r\n", "\n"), result.stderr


@unittest.skipUnless(os.path.exists(os.path.join(winenv.BIN, "estraier.dll")), "stand-in estraier.dll not built")
class IndexDatabase(unittest.TestCase):
    def test_stores_finds_removes_and_counts(self):
        folder = winenv.temporary_folder(self)
        code, out, _ = probe("index", winenv.winpath(folder))
        self.assertEqual(code, 0, out)
        # The library lists the hits of a search without an order in an order of its own.
        lines = [" ".join(line.split()[:3] + sorted(line.split()[3:])) if line.startswith("search ") else line
                 for line in out.splitlines()]
        self.assertEqual(lines, [
            "loaded 1",
            "open 1",
            "put Inbox\\1 1",
            "put inbox2\\1 1",
            "put Outbox\\1 1",
            "put no-body 0",
            "search INBOX 2 cvdx:Inbox\\1 cvdx:inbox2\\1",
            "search Outbox 0",
            "docs 2",
            "words 1",
            "close 1",
            "stages 1 1",
            "closed docs 0",
        ])
        self.assertTrue(os.path.isdir(os.path.join(folder, "index")))


class CodePageConversion(unittest.TestCase):
    def test_texts_convert_alike_whether_copied_or_converted(self):
        """7-bit texts are copied, others go through the system's conversion: both fill a buffer of the exact size and
        refuse one byte less, leaving the empty text."""
        code, out, _ = probe("convert")
        self.assertEqual(code, 0, out)

        def hex_of(text):
            return " ".join(f"{b:02X}" for b in text)

        expected = []
        for name, source, target in [
                ("ascii-932", b"Z:\\Account\\~a\t\x7F:1.eml", b"Z:\\Account\\~a\t\x7F:1.eml"),
                ("ascii-utf8", b"Account\\inbox:2", b"Account\\inbox:2"),
                ("kana-932", b"\x8E\xF3\x90\x4D\xB1", "受信ｱ".encode("utf-8")),
                ("kana-utf8", "受ｱ".encode("utf-8"), "受ｱ".encode("cp932"))]:
            size = len(target) + 1
            expected += [f"{name} {size} {hex_of(target)}".rstrip(), f"  exact {size} {hex_of(target)}".rstrip(),
                         "  short 0", f"  grown 0 {hex_of(target)}".rstrip()]
        expected += ["empty 1", "  exact 1", "  short 1", "  grown 0"]  # a size of 0 asks for the size
        long_kana = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ".encode("utf-8")
        expected += [f"kana-long {len(long_kana) + 1} {hex_of(long_kana)}",
                     f"  exact {len(long_kana) + 1} {hex_of(long_kana)}", "  short 0", f"  grown 0 {hex_of(long_kana)}"]
        self.assertEqual(out.splitlines(), expected)


class DiagnosticLog(unittest.TestCase):
    """Drive J: is a symbolic link in the prefix's dosdevices, made for the test and removed after it."""

    def map_drive_j(self, target):
        drive = os.path.join(winenv.PREFIX, "dosdevices", "j:")
        winenv.ensure_prefix()
        self.assertFalse(os.path.lexists(drive), "drive J: is already mapped in the test prefix")
        if target is not None:
            os.symlink(target, drive)
            self.addCleanup(os.remove, drive)

    def test_creates_the_file_empty_or_keeps_its_text(self):
        folder = winenv.temporary_folder(self)
        self.map_drive_j(folder)
        log = os.path.join(folder, "Corvidex.log")
        self.assertEqual(probe("log")[:2], (0, "log 1\n"))
        self.assertEqual(os.path.getsize(log), 0)
        with open(log, "wb") as f:
            f.write(b"earlier text\r\n")
        self.assertEqual(probe("log")[:2], (0, "log 1\n"))
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"earlier text\r\n")

    def test_without_drive_j_starts_quietly(self):
        self.map_drive_j(None)
        self.assertEqual(probe("log")[:2], (0, "log 1\n"))


if __name__ == "__main__":
    unittest.main()
