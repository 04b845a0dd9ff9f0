"""The Windows package: the zip that users unpack next to the mail client, with everything they need."""
import os
import subprocess
import tarfile
import tempfile
import unittest
import zipfile

import check_binaries

SOURCE = check_binaries.SOURCE
ESTRAIER_SOURCE = os.environ.get("ESTRAIER_SOURCE") or os.path.join(SOURCE, "..", "shared", "estraier")
PROGRAMS = {"Corvidex.dll", "Corvidex.conf", "Pickwire.dll", "Pickwire.conf", "corvidex-finder.exe",
            "corvidex-search.exe", "pickwire-send.exe", "corvidex-attachment-reader.exe"}
LICENSES = {"estraier-licenses/COPYING-hyperestraier-1.4.13.txt", "estraier-licenses/COPYING-qdbm-1.8.75.txt",
            "estraier-licenses/LICENSE-zlib.txt"}
ARCHIVES = {"hyperestraier-1.4.13.tar.gz", "qdbm-1.8.75.tar.gz"}
SOURCES = {f"estraier-sources/{name}" for name in ARCHIVES | {"build.sh", "stubs/iconv.h", "stubs/regex.h",
                                                               "BUILD.txt"}}
EXPECTED = PROGRAMS | {"README.txt", "estraier.dll"} | LICENSES | SOURCES


def package_env():
    return dict(os.environ, BUILD_ROOT=os.path.dirname(os.path.abspath(check_binaries.BUILD)))


@unittest.skipIf(check_binaries.ARCH == "x86_64", "the package holds the 32-bit binaries")
class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(ESTRAIER_SOURCE, "build.sh")):
            raise unittest.SkipTest(f"no sources of the full-text library at {ESTRAIER_SOURCE}")
        work = tempfile.mkdtemp(prefix="package-")
        cls.addClassCleanup(subprocess.run, ["rm", "-rf", work])
        cls.work = work
        output = os.path.join(work, "package.zip")
        subprocess.run([os.path.join(SOURCE, "scripts", "package.sh"), output], env=package_env(), check=True,
                       stdout=subprocess.DEVNULL)
        with zipfile.ZipFile(output) as package:
            cls.names = set(package.namelist())
            package.extractall(os.path.join(work, "unzipped"))
        cls.unzipped = os.path.join(work, "unzipped")

    def read(self, name):
        with open(os.path.join(self.unzipped, name), "rb") as f:
            return f.read()

    def test_zip_holds_the_programs_the_library_its_licences_and_sources(self):
        self.assertEqual(self.names, EXPECTED)
        for name in PROGRAMS | {"estraier.dll"}:
            if name.endswith((".dll", ".exe")):
                with self.subTest(binary=name):
                    imported = check_binaries.imports(check_binaries.objdump(os.path.join(self.unzipped, name)))
                    self.assertLessEqual(imported, check_binaries.SYSTEM_DLLS)

    def test_the_library_is_the_one_built_from_its_sources(self):
        library = check_binaries.library_dll("win32")
        self.assertIsNotNone(library, "scripts/package.sh builds the real library")
        with open(library, "rb") as built:
            self.assertEqual(self.read("estraier.dll"), built.read())
        self.assertEqual(check_binaries.library_problems(os.path.join(self.unzipped, "estraier.dll")), [])

    def test_sources_are_the_release_archives_and_licences_their_own(self):
        for name in ARCHIVES:
            with open(os.path.join(ESTRAIER_SOURCE, name), "rb") as archive:
                self.assertEqual(self.read(f"estraier-sources/{name}"), archive.read(), name)
        for archive, licence in [("hyperestraier-1.4.13", "estraier-licenses/COPYING-hyperestraier-1.4.13.txt"),
                                 ("qdbm-1.8.75", "estraier-licenses/COPYING-qdbm-1.8.75.txt")]:
            with tarfile.open(os.path.join(ESTRAIER_SOURCE, archive + ".tar.gz")) as tar:
                copying = tar.extractfile(f"{archive}/COPYING").read()
            self.assertEqual(self.read(licence).replace(b"\r\n", b"\n"), copying, licence)
            self.assertIn(b"LESSER GENERAL PUBLIC LICENSE", copying)
        zlib = self.read("estraier-licenses/LICENSE-zlib.txt").decode("ascii")
        self.assertIn("Jean-loup Gailly and Mark Adler", zlib)
        self.assertIn("Permission is granted to anyone to use this software for any purpose", zlib)
        self.assertIn("3. This notice may not be removed or altered", zlib)
        build = self.read("estraier-sources/BUILD.txt").decode("utf-8-sig")
        with open(os.path.join(ESTRAIER_SOURCE, "build.sh"), encoding="utf-8") as script:
            flags = script.read().split('flags="', 1)[1].split(" -I", 1)[0]
        self.assertIn(flags, build)  # the flags that build.sh uses, as it uses them
        self.assertNotIn("@", build)  # every placeholder filled in

    def test_readme_says_how_to_install_and_what_the_library_leaves_out(self):
        readme = self.read("README.txt").decode("utf-8-sig")
        self.assertNotIn("\n", readme.replace("\r\n", ""))
        japanese, english = readme.split("Corvidex / Pickwire")[1:3]
        for language in (japanese, english):
            # The search window comes first, before the command-line programs.
            self.assertLess(language.index("corvidex-finder"), language.index("corvidex-search"))
            for text in ("estraier.dll", "Hyper Estraier 1.4.13", "QDBM 1.8.75", "STRRX", "[RX]", "estraier-sources"):
                self.assertIn(text, language)
        self.assertIn("インストール", japanese)
        self.assertIn("Installing", english)

    def test_package_refuses_without_the_librarys_sources(self):
        missing = os.path.join(self.work, "no-sources")
        result = subprocess.run([os.path.join(SOURCE, "scripts", "package.sh"), os.path.join(self.work, "x.zip")],
                                env=dict(package_env(), ESTRAIER_SOURCE=missing), capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(f"no sources of the full-text library at {missing}", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, "x.zip")))


if __name__ == "__main__":
    unittest.main()
