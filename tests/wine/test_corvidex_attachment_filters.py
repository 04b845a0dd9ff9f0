"""Attachments that no built-in reader knows, read outside the reading process: by the system's document filters
(the test filters of cvx-test-filter.dll, registered here for extensions of their own: Wine has no filters) and by
a converter named in Corvidex.conf, through corvidex-attachment-reader.exe in a job object.

attachment-reader-probe.exe reads files as the document builder reads such attachments, one reader for all the
files of a run as one serves a job, and prints a line of JSON for each."""
import json
import os
import unittest

import winenv

FILTER_INTERFACE = "{89BCB740-6119-101A-BCB7-00DD010655AF}"


def filter_class(mode):
    return "{C0B1D2E3-0000-4C56-8A17-00000000000%d}" % (1 + mode)


def handler_class(mode):
    return "{C0B1D2E3-1111-4C56-8A17-00000000000%d}" % (1 + mode)


def registration(filter_dll):
    """The registry of a system with the test filters installed. .cvxt, .cvxhang and .cvxmem name their persistent
    handler themselves; .cvxcrash names it through its file type (ProgID), as some installers register theirs."""
    classes = r"HKEY_LOCAL_MACHINE\Software\Classes"
    server = winenv.winpath(filter_dll).replace("\\", "\\\\")
    lines = ["REGEDIT4", ""]
    for mode, extension in enumerate(["cvxt", "cvxcrash", "cvxhang", "cvxmem"]):
        if extension == "cvxcrash":
            lines += [rf"[{classes}\.{extension}]", '@="CvxCrashFile"', "",
                      rf"[{classes}\CvxCrashFile\CLSID]", f'@="{filter_class(mode)}"', "",
                      rf"[{classes}\CLSID\{filter_class(mode)}\PersistentHandler]", f'@="{handler_class(mode)}"', ""]
        else:
            lines += [rf"[{classes}\.{extension}\PersistentHandler]", f'@="{handler_class(mode)}"', ""]
        lines += [rf"[{classes}\CLSID\{handler_class(mode)}\PersistentAddinsRegistered\{FILTER_INTERFACE}]",
                  f'@="{filter_class(mode)}"', "",
                  rf"[{classes}\CLSID\{filter_class(mode)}\InprocServer32]", f'@="{server}"',
                  '"ThreadingModel"="Both"', ""]
    return "\r\n".join(lines) + "\r\n"


class AttachmentFilters(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = os.path.join(winenv.BUILD, "attachment-filters-registry")
        os.makedirs(folder, exist_ok=True)
        reg = os.path.join(folder, "test-filters.reg")
        with open(reg, "w", encoding="ascii", newline="") as f:
            f.write(registration(winenv.binary("cvx-test-filter.dll")))
        imported = winenv.run("reg", ["import", winenv.winpath(reg)], timeout=120)
        if imported.returncode != 0:
            raise RuntimeError(f"reg import failed: {imported.stderr!r}")

    def setUp(self):
        self.folder = winenv.temporary_folder(self, "cvx-filters-")

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        return path

    def read(self, conf, *files, options=(), timeout=120):
        """Reads the files with the reader of a run configured by conf (lines of Corvidex.conf)."""
        conf_path = self.write("Corvidex.conf", "\r\n".join(conf) + "\r\n")
        done = winenv.run(winenv.binary("attachment-reader-probe.exe"),
                          [*options, winenv.winpath(conf_path)] + [winenv.winpath(f) for f in files], timeout=timeout)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines() if line.strip()]
        self.assertFalse([line for line in lines if "problem" in line])
        return [line for line in lines if "file" in line]

    def test_filter_text_comes_back_in_document_order_without_value_chunks(self):
        document = self.write("report.cvxt", "第一の行 first line\nsecond line 紅葉狩り\n三行目\n")
        [result] = self.read([], document)
        self.assertEqual((result["outcome"], result["reason"]), ("text", ""))
        self.assertEqual(result["text"], "第一の行 first line\nsecond line 紅葉狩り\n三行目")

    def test_crashing_hanging_and_greedy_filters_are_ended_and_the_reads_go_on(self):
        # One reader, as in a job: every bad filter gives a reason and no text, and the good file after them is read.
        files = [self.write("broken.cvxcrash", "a\n"), self.write("stuck.cvxhang", "a\n"),
                 self.write("greedy.cvxmem", "a\n"), self.write("after.cvxt", "still read\n")]
        results = self.read(["attachmenttimelimit=3", "attachmentmemorylimit=64"], *files)
        cases = [("broken.cvxcrash", "reader crashed (exit code 0xC0000005)"),
                 ("stuck.cvxhang", "timed out after 3 s (filter killed)"),
                 ("greedy.cvxmem", "memory limit of 64 MiB reached (killed)")]
        for (name, reason), result in zip(cases, results):
            with self.subTest(file=name):
                self.assertEqual(result["file"], name)
                self.assertEqual((result["outcome"], result["reason"], result["text"]), ("failed", reason, ""))
        # The waits for the hanging filter gave the thread back to the caller over and over.
        self.assertGreater(results[1]["yields"], 10)
        self.assertEqual((results[3]["outcome"], results[3]["text"]), ("text", "still read"))

    def test_a_caller_that_stops_waiting_ends_the_hanging_filter_at_once(self):
        # As a job that the user aborts: its yield says stop, long before the time limit of 600 s.
        [result] = self.read(["attachmenttimelimit=600"], self.write("stuck.cvxhang", "a\n"),
                             options=["--stop-after-yields=3"])
        self.assertEqual((result["outcome"], result["reason"], result["yields"]),
                         ("failed", "cancelled (reader killed)", 3))

    def test_converter_setting_gives_its_output_and_a_failing_converter_its_reason(self):
        converter = winenv.winpath(winenv.binary("cvx-test-converter.exe"))
        files = [self.write("notes.cvxconv", "変換された text\r\nline two\r\n"),
                 self.write("notes.cvxbad", "x"),
                 self.write("plain.cvxt", "filter text\n")]
        results = self.read([f'converter.cvxconv="{converter}" "%1"',
                             f"converter.CVXBAD={converter} --fail %1",
                             # A converter takes the place of the filter for its extension.
                             "converter.cvxt=cmd /c echo converted& rem %1"], *files)
        self.assertEqual((results[0]["outcome"], results[0]["text"]), ("text", "変換された text\nline two\n"))
        self.assertEqual((results[1]["outcome"], results[1]["text"]), ("failed", ""))
        self.assertEqual(results[1]["reason"],
                         "converter cvx-test-converter.exe failed (exit code 3): cannot read this file: not a document")
        self.assertEqual((results[2]["outcome"], results[2]["text"]), ("text", "converted\n"))

    def test_extensions_without_a_reader_start_one_helper_and_are_then_known(self):
        files = [self.write(f"scan{i}.cvxnone", "x") for i in range(3)] + [self.write("noname", "x")]
        results = self.read([], *files)
        self.assertEqual([(r["outcome"], r["starts"]) for r in results],
                         [("no-reader", 1), ("no-reader", 1), ("no-reader", 1), ("no-reader", 1)])
        self.assertEqual(results[0]["reason"], "no document filter for .cvxnone")
        # With the filters off, an extension without a converter starts no helper at all.
        off = self.read(["attachmentfilters=off"], self.write("report2.cvxt", "x\n"))
        self.assertEqual([(r["outcome"], r["starts"]) for r in off], [("no-reader", 0)])


if __name__ == "__main__":
    unittest.main()
