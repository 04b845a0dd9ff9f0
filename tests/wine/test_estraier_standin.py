"""The stand-in full-text library under Wine: the behaviour table, its binary interface, its storage across
processes and after a killed job, a full volume, and est-dump."""
import os
import re
import subprocess
import unittest
import unittest.mock

import winenv
from small_volume import small_volume

# Every test here is of the stand-in itself, whichever library the other Wine tests run against.
_standin = winenv.standin_library()


def setUpModule():
    _standin.__enter__()


def tearDownModule():
    _standin.__exit__(None, None, None)


NOVECTOR = os.path.join(winenv.STANDIN_BIN, "novector", "estraier.dll")
# Room for a new database of the real library (which needs several MiB) and little enough to fill quickly.
SMALL_VOLUME_BYTES = 32 << 20
FULL_VOLUME_CASES = ["AFullVolumeFailsPutsAndLeavesTheUriBeingWrittenStuck",
                     "AVolumeWithoutRoomForANewDatabaseFailsItsCreation"]


def entry_point_names():
    """The 153 names in binding order, from the plug-in's own list of entry points."""
    with open(os.path.join(winenv.SOURCE, "corvidex", "index", "estraier_api.h"), encoding="utf-8") as header:
        return re.findall(r"^\s*X\((est_\w+),", header.read(), re.M)


def objdump(path):
    tool = "x86_64-w64-mingw32-objdump" if winenv.BUILD.rstrip("/").endswith("win64") else "i686-w64-mingw32-objdump"
    # objdump's headings are translated in other locales.
    return subprocess.run([tool, "-p", path], check=True, capture_output=True, text=True, errors="replace",
                          env=dict(os.environ, LC_ALL="C")).stdout


def exported_names(dump):
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M) if len(table) == 2 else []


def imported_from(dump, dll):
    """The names that the binary imports from dll (case ignored)."""
    names = set()
    for block in re.split(r"\n\s*DLL Name: ", dump)[1:]:
        if block.split("\n", 1)[0].strip().lower() == dll.lower():
            names.update(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", block, re.M))
    return names


class BinaryInterface(unittest.TestCase):
    def test_exports_every_entry_point_undecorated_and_allocates_with_msvcrt(self):
        names = entry_point_names()
        self.assertEqual(len(names), 153)
        dump = objdump(winenv.binary("estraier.dll"))
        # And the stand-in's own mark, by which the behaviour table tells it from the real library.
        self.assertEqual(sorted(exported_names(dump)), sorted(names + ["est_standin_identity"]))
        msvcrt = imported_from(dump, "msvcrt.dll")
        self.assertIn("malloc", msvcrt)
        self.assertIn("free", msvcrt)

    def test_variant_lacks_only_the_last_entry_point(self):
        self.assertTrue(os.path.exists(NOVECTOR), NOVECTOR)
        exported = set(exported_names(objdump(NOVECTOR)))
        self.assertEqual(set(entry_point_names()) - exported, {"est_vector_cosine"})


def small_volume_env(volume):
    """What the table's programs are given to find a small volume: its folder, and the knob when it is pretend."""
    return {"ESTRAIER_SMALL_VOLUME": winenv.winpath(volume.path), **volume.env}


class BehaviourTable(unittest.TestCase):
    def run_table(self, env=None, case=None):
        scratch = winenv.temporary_folder(self)
        args = [winenv.winpath(scratch)] + ([case] if case else [])
        result = winenv.run(winenv.binary("estraier-behaviour.exe"), args, env=env, timeout=600)
        return result.returncode, result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def test_every_case_passes_against_the_stand_in(self):
        # On a tmpfs that this test mounts, or on the stand-in's pretend volume where mounting is refused.
        with small_volume(SMALL_VOLUME_BYTES) as volume:
            code, output = self.run_table(small_volume_env(volume))
        self.assertEqual(code, 0, output)
        self.assertRegex(output, r"(?m)^\d+ passed, 0 failed, 0 skipped$")

    def test_the_full_volume_cases_pass_on_the_pretend_volume_too(self):
        for case in FULL_VOLUME_CASES:
            with self.subTest(case=case), unittest.mock.patch.dict(os.environ, {"SMALL_VOLUME_NO_MOUNT": "1"}), \
                    small_volume(SMALL_VOLUME_BYTES) as volume:
                self.assertFalse(volume.mounted)
                code, output = self.run_table(small_volume_env(volume), case)
                self.assertEqual(code, 0, output)
                self.assertIn("1 passed, 0 failed, 0 skipped\n", output)

    def test_without_a_small_volume_the_full_volume_cases_are_skipped_and_say_why(self):
        code, output = self.run_table(case=FULL_VOLUME_CASES[1])
        self.assertEqual(code, 0, output)
        self.assertIn(f"[ SKIP ] {FULL_VOLUME_CASES[1]}: ESTRAIER_SMALL_VOLUME names no small volume", output)

    def test_a_library_without_vector_cosine_fails_the_export_case_only(self):
        code, output = self.run_table({"ESTRAIER_LIBRARY": winenv.winpath(NOVECTOR)})
        self.assertEqual(code, 1, output)
        self.assertEqual(re.findall(r"(?m)^\[FAILED\] (\S+)", output), ["ExportsEveryEntryPoint"], output)
        self.assertIn("est_vector_cosine", output)


class SmallVolumeSeenFromWindows(unittest.TestCase):
    def test_get_disk_free_space_reports_the_free_space_of_the_tmpfs(self):
        with small_volume(8 << 20) as volume:
            if not volume.mounted:
                self.skipTest("no tmpfs could be mounted: " + volume.describe())
            with open(os.path.join(volume.path, "taken"), "wb") as taken:
                taken.write(b"t" * (3 << 20))
            result = winenv.run(winenv.binary("free-space.exe"), [winenv.winpath(volume.path)])
            self.assertEqual(result.returncode, 0, result.stderr)
            free, total = map(int, re.fullmatch(rb"free (\d+) total (\d+)\s*", result.stdout).groups())
            stat = os.statvfs(volume.path)
            self.assertEqual(total, 8 << 20)
            self.assertEqual(free, stat.f_bavail * stat.f_frsize)
            self.assertEqual(free, 5 << 20)


class StorageAcrossProcesses(unittest.TestCase):
    def fill(self, database, *args, env=None):
        return winenv.run(winenv.binary("estraier-fill.exe"), [winenv.winpath(database), *args], env=env)

    def dump(self, database):
        result = winenv.run(winenv.binary("est-dump.exe"), [winenv.winpath(database)])
        return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8", "replace")

    def test_est_dump_lists_what_another_process_stored(self):
        # A Japanese folder name reaches the library in the system's code page, as the plug-in's index path does.
        database = os.path.join(winenv.temporary_folder(self), "索引", "cascket")
        os.mkdir(os.path.dirname(database))
        self.assertEqual(self.fill(database).returncode, 0)
        code, output, errors = self.dump(database)
        self.assertEqual(code, 0, errors)
        self.assertIn(f"# database: {winenv.winpath(database)}\n", output)
        self.assertIn("# documents: 2\n", output)
        blocks = output.split("\n\n")[1:]
        self.assertEqual(len(blocks), 2, output)
        first = blocks[0].splitlines()
        self.assertEqual(first[0], "[document 1]")
        attributes = [line for line in first[1:] if "=" in line and not line.startswith(("text:", "hidden:"))]
        self.assertEqual(attributes, sorted(attributes))
        self.assertIn("@uri=cvdx:Z:\\store\\受信箱:0001.eml", first)
        self.assertIn("@title=会議の件", first)
        self.assertIn("hidden: 会議の件", first)
        self.assertIn("text: 明日の会議は10時からです。", first)  # full-width digits folded
        self.assertRegex(blocks[0], r"(?m)^@digest=[0-9a-f]{32}$")
        self.assertTrue(blocks[1].startswith("[document 2]\n"))

    def test_a_killed_job_leaves_a_database_to_repair_with_everything_flushed(self):
        database = os.path.join(winenv.temporary_folder(self), "cascket")
        self.assertEqual(self.fill(database, "--abandon").returncode, 3)
        # Unusable for readers and writers alike until it is repaired.
        code, output, errors = self.dump(database)
        self.assertEqual(code, 2)
        self.assertIn("database problem", errors)
        failed = self.fill(database)
        self.assertEqual(failed.returncode, 2)
        self.assertIn(b"database problem", failed.stderr)
        # Wine's own errors too: one run in a full suite ended with 1 and nothing on its standard error.
        repaired = self.fill(database, "--repair", env={"WINEDEBUG": "err+all"})
        self.assertEqual(repaired.returncode, 0, repaired.stderr)
        code, output, errors = self.dump(database)
        self.assertEqual(code, 0, errors)
        self.assertNotIn("受信箱:0003.eml", output)
        self.assertIn("受信箱:0001.eml", output)
        self.assertIn("受信箱:0002.eml", output)
        # The next job opens it as a writer and puts the two messages again: the same texts, so the library keeps
        # their ids.
        self.assertEqual(self.fill(database).returncode, 0)
        code, output, errors = self.dump(database)
        self.assertEqual(code, 0, errors)
        self.assertIn("# documents: 2\n", output)
        self.assertEqual(re.findall(r"(?m)^\[document (\d+)\]$", output), ["1", "2"])

    def test_est_dump_refuses_a_folder_without_a_database(self):
        code, output, errors = self.dump(winenv.temporary_folder(self))
        self.assertEqual(code, 2)
        self.assertIn("database problem", errors)  # as the library says of a folder that holds no database


if __name__ == "__main__":
    unittest.main()
