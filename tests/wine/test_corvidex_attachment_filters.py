"""Attachments that no built-in reader knows, read outside the reading process: by the system's document filters
(the test filters of cvx-test-filter.dll, registered here for extensions of their own: Wine has no filters) and by
a converter named in Corvidex.conf, through corvidex-attachment-reader.exe in a job object.

attachment-reader-probe.exe reads files as the document builder reads such attachments, one reader for all the
files of a run as one serves a job, and prints a line of JSON for each."""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

import corvidex_wine
import standin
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


def register_test_filters():
    folder = os.path.join(winenv.BUILD, "attachment-filters-registry")
    os.makedirs(folder, exist_ok=True)
    reg = os.path.join(folder, "test-filters.reg")
    with open(reg, "w", encoding="ascii", newline="") as f:
        f.write(registration(winenv.binary("cvx-test-filter.dll")))
    imported = winenv.run("reg", ["import", winenv.winpath(reg)], timeout=120)
    if imported.returncode != 0:
        raise RuntimeError(f"reg import failed: {imported.stderr!r}")


class AttachmentFilters(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        register_test_filters()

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

    def test_messages_of_many_files_whose_reader_hangs_or_fails_cost_a_few_helpers(self):
        # Messages of twelve files each, as a crafted message has thousands: a kind whose filter hung once, or whose
        # converter failed three times in a row, is not run again in the job; a message starts eight helpers at
        # most.
        converter = winenv.winpath(winenv.binary("cvx-test-converter.exe"))
        hanging = [self.write(f"x{i}.cvxhang", "a\n") for i in range(12)]
        failing = [self.write(f"x{i}.cvxbad", "x") for i in range(12)]
        good = [self.write(f"r{i}.cvxt", f"text {i}\n") for i in range(12)]
        results = self.read(["attachmenttimelimit=2", f"converter.cvxbad={converter} --fail %1"],
                            *hanging, *failing, *good, options=["--files-per-message=12"], timeout=300)
        self.assertEqual(len(results), 36)
        self.assertEqual(results[0]["reason"], "timed out after 2 s (filter killed)")
        self.assertEqual({r["reason"] for r in results[1:12]}, {"not read: .cvxhang timed out earlier in this job"})
        self.assertEqual([r["reason"].split(":")[0] for r in results[12:15]],
                         ["converter cvx-test-converter.exe failed (exit code 3)"] * 3)
        self.assertEqual({r["reason"] for r in results[15:24]},
                         {"not read: .cvxbad failed 3 times in a row earlier in this job"})
        self.assertEqual([r["text"] for r in results[24:32]], [f"text {i}" for i in range(8)])
        self.assertEqual({(r["outcome"], r["reason"]) for r in results[32:]},
                         {("failed", "not read: the message's files started 8 helper programs already")})
        self.assertEqual([r["starts"] for r in results[::12]] + [results[-1]["starts"]], [1, 2, 5, 12])

    def test_private_folders_go_whole_and_those_of_clients_that_no_longer_run_are_swept(self):
        temp = os.path.join(self.folder, "temp")
        os.mkdir(temp)
        # A process that runs meanwhile: its folders are its own.
        pid_file = pathlib.Path(self.folder, "pid.txt")
        with open(pid_file, "wb") as out:
            live = winenv.popen(winenv.binary("cvx-test-converter.exe"), ["--hang"], stdout=out,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(live.wait)
        self.addCleanup(live.kill)
        deadline = time.monotonic() + winenv.scaled(60)
        while not pid_file.read_bytes().endswith(b"\n") and time.monotonic() < deadline:
            time.sleep(0.1)
        live_pid = int(pid_file.read_bytes())
        # A client that died while a helper read a file left its folder; no process has its id.
        left_over, kept, other = "cvx-7ffffff0-00000003-0012abcd", f"cvx-{live_pid:08x}-00000000-00000001", "cvx-other"
        for name in (left_over, kept, other):
            os.makedirs(os.path.join(temp, name, "unpacked"))
            for file in ("attachment.doc", os.path.join("unpacked", "content.xml")):
                path = os.path.join(temp, name, file)
                with open(path, "w") as f:
                    f.write("copy of an attachment")
                os.chmod(path, 0o444)  # read-only to Windows
        converter = winenv.winpath(winenv.binary("cvx-test-converter.exe"))
        [result] = self.read([f"converter.cvxlit={converter} --litter %1"], self.write("doc.cvxlit", "unpacked text"),
                             options=[f"--temp={winenv.winpath(temp)}"])
        self.assertEqual((result["outcome"], result["text"]), ("text", "unpacked text"))
        # The read's own folder went with what the converter left in it.
        self.assertEqual(sorted(os.listdir(temp)), sorted([kept, other]))
        self.assertTrue(os.path.exists(os.path.join(temp, kept, "unpacked", "content.xml")))


def mail_with_file(subject, file_name, data):
    """A message as mail programs send a file: multipart/mixed, the file in base64."""
    encoded = base64.encodebytes(data).decode("ascii").replace("\n", "\r\n")
    return ("From: sender@example.jp\r\n"
            f"Subject: {subject}\r\n"
            "MIME-Version: 1.0\r\n"
            'Content-Type: multipart/mixed; boundary="b"\r\n\r\n'
            "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nsee the file\r\n"
            f'--b\r\nContent-Type: application/octet-stream; name="{file_name}"\r\n'
            f'Content-Disposition: attachment; filename="{file_name}"\r\n'
            "Content-Transfer-Encoding: base64\r\n\r\n"
            f"{encoded}--b--\r\n")


class FiltersInAnIndexJob(unittest.TestCase):
    """The index job of Corvidex.dll with attachments=text reads files of kinds it has no reader for through the
    helper program beside it: a filter's text is found, and a filter that crashes or hangs costs its file's text
    only; the job stores every message and the diagnostic log names the file."""

    def test_a_crashing_and_a_hanging_filter_leave_the_job_whole_and_the_log_names_their_files(self):
        register_test_filters()
        root = pathlib.Path(tempfile.mkdtemp(prefix="corvidex-filter-job-"))
        self.addCleanup(shutil.rmtree, root, True)
        store = standin.Store(root / "store")
        files = {"1.eml": ("report.cvxt", "四半期の売上は紅葉狩り計画に\n"),
                 "2.eml": ("broken.cvxcrash", "never read\n"), "3.eml": ("stuck.cvxhang", "never read\n")}
        for name, (file_name, text) in files.items():
            store.add_message("taro/受信箱", name, mail_with_file(f"mail {name}", file_name, text.encode("utf-8")))
        plugins = root / "plugins"
        plugins.mkdir()
        corvidex_wine.copy_binaries(plugins, [corvidex_wine.PLUGIN, "estraier.dll", "corvidex-attachment-reader.exe",
                                              "corvidex-search.exe"])
        (plugins / "Corvidex.conf").write_bytes(
            b"index=cascket\r\ndecode=mime\r\nattachments=text\r\nattachmenttimelimit=3\r\n")
        log_folder = root / "j-drive"
        log_folder.mkdir()
        winenv.ensure_prefix()
        drive = pathlib.Path(winenv.PREFIX, "dosdevices", "j:")
        if drive.exists() or drive.is_symlink():
            self.skipTest(f"{drive} exists already; not replacing it")
        drive.symlink_to(log_folder)
        try:
            journal = standin.run_standin(store, plugins=[plugins / corvidex_wine.PLUGIN],
                                          script=["select taro/受信箱", f"command {corvidex_wine.PLUGIN} "
                                                                       f"{corvidex_wine.INDEX_FOLDER}"], timeout=300)
        finally:
            drive.unlink()
        # The client went on and the job summed up every message.
        self.assertTrue(journal.finished)
        [box] = journal.msgboxes()
        self.assertIn("doc num: 3\n", box.text)
        found = winenv.run(str(plugins / "corvidex-search.exe"), ["--index", winenv.winpath(plugins / "cascket"),
                                                                  "紅葉狩り"], timeout=120)
        self.assertEqual(found.returncode, 0, found.stderr)
        [hit] = [line for line in found.stdout.decode("cp932").split("\r\n") if line]
        self.assertTrue(hit.split("\t")[4].endswith(":1.eml"), hit)
        log = (log_folder / "Corvidex.log").read_bytes().decode("utf-8")
        for name, reason in [("2.eml", 'attachment "broken.cvxcrash": reader crashed'),
                             ("3.eml", 'attachment "stuck.cvxhang": timed out after 3 s')]:
            self.assertIn(store.message_path("taro/受信箱", name) + ": " + reason, log)


if __name__ == "__main__":
    unittest.main()
