"""The shipped Windows binaries: their format, that they import only system DLLs, and their undecorated exports; and
the full-text library that the package ships (estraier.dll built from its release sources)."""
import os
import re
import subprocess
import unittest

BUILD = os.environ.get("MAILINDEX_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win32"))
BIN = os.path.join(BUILD, "bin")
ARCH = os.environ.get("MAILINDEX_OBJDUMP", "i686")
OBJDUMP = f"{'x86_64' if ARCH == 'x86_64' else 'i686'}-w64-mingw32-objdump"
PE_FORMAT = "PE32+" if ARCH == "x86_64" else "PE32 "

PLUGINS = ["Corvidex.dll", "Pickwire.dll"]
PROGRAMS = ["pickwire-send.exe", "corvidex-search.exe", "corvidex-finder.exe", "corvidex-attachment-reader.exe"]
# Programs with a window of their own and no console.
GUI_PROGRAMS = {"corvidex-finder.exe", "corvidex-attachment-reader.exe"}

# The real full-text library's build (scripts/real-estraier.sh), whose estraier.dll of this flavour the package ships.
REAL_ESTRAIER = os.environ.get("MAILINDEX_REAL_ESTRAIER") or ""
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# What the package's estraier.dll may import: nothing but the two DLLs of every Windows.
LIBRARY_DLLS = {"kernel32.dll", "msvcrt.dll"}

# DLLs that every Windows installation has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll",
               "shell32.dll", "ole32.dll", "oleaut32.dll", "shlwapi.dll", "version.dll", "ws2_32.dll"}


def objdump(path):
    return subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True,
                          errors="replace").stdout


def imports(dump):
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}


def bound_entry_points():
    """The names that the programs bind in estraier.dll: the X-macro list of corvidex/index/estraier_api.h, each of
    them required (CEstraierApi::Bind fails at the first one missing)."""
    with open(os.path.join(SOURCE, "corvidex", "index", "estraier_api.h"), encoding="utf-8") as header:
        text = header.read()
    entries = text.split("#define ESTRAIER_ENTRY_POINTS(X)", 1)[1].split("// clang-format on", 1)[0]
    names = re.findall(r"^\s*X\((est_\w+),", entries, re.M)
    count = int(re.search(r"kEntryPointCount = (\d+);", text).group(1))
    assert len(names) == count == len(set(names)), (len(names), count)
    return names


def library_dll(flavour):
    """The real library's estraier.dll of a flavour (win32 or win64), or None where the build has none."""
    path = os.path.join(REAL_ESTRAIER, flavour, "estraier.dll") if REAL_ESTRAIER else ""
    return path if path and os.path.exists(path) else None


def exports(dump):
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) < 2:
        return set()
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M))


class ShippedBinaries(unittest.TestCase):
    def existing(self, names):
        missing = [n for n in names if not os.path.exists(os.path.join(BIN, n))]
        self.assertFalse(missing, f"not built in {BIN}")
        return names

    def test_format_and_imports(self):
        for name in self.existing(PLUGINS + PROGRAMS):
            path = os.path.join(BIN, name)
            with self.subTest(binary=name):
                kind = subprocess.run(["file", "-b", path], check=True, capture_output=True, text=True).stdout
                self.assertTrue(kind.startswith(PE_FORMAT), kind)
                if name.endswith(".dll"):
                    self.assertIn("(DLL)", kind)
                else:
                    self.assertIn("(GUI)" if name in GUI_PROGRAMS else "(console)", kind)
                self.assertIn("Intel 80386" if ARCH != "x86_64" else "x86-64", kind)
                foreign = imports(objdump(path)) - SYSTEM_DLLS
                self.assertFalse(foreign, f"{name} imports non-system DLLs: {sorted(foreign)}")

    def test_plugin_exports_are_undecorated(self):
        for name in self.existing(PLUGINS):
            with self.subTest(plugin=name):
                self.assertTrue({"EDH_OnHandleEvent", "EDH_OnCmdProc"} <= exports(objdump(os.path.join(BIN, name))))


def library_problems(path):
    """What is wrong with an estraier.dll to ship for this flavour: its format, imports beyond LIBRARY_DLLS, entry
    points that the programs bind and it lacks. Empty when nothing is."""
    kind = subprocess.run(["file", "-b", path], check=True, capture_output=True, text=True).stdout
    if not kind.startswith(PE_FORMAT) or "(DLL)" not in kind or \
            ("Intel 80386" if ARCH != "x86_64" else "x86-64") not in kind:
        return [f"not a {PE_FORMAT.strip()} DLL of this flavour: {kind.strip()}"]
    dump = objdump(path)
    imported = imports(dump)
    problems = []
    if not imported or not imported <= LIBRARY_DLLS:
        problems.append(f"imports {sorted(imported)}")
    missing = [name for name in bound_entry_points() if name not in exports(dump)]
    if missing:
        problems.append(f"lacks entry points that the programs bind: {missing}")
    return problems


class ShippedLibrary(unittest.TestCase):
    def test_format_imports_and_the_entry_points_bound(self):
        path = library_dll("win64" if ARCH == "x86_64" else "win32")
        if path is None:
            self.skipTest("no real full-text library in this build (its sources are absent)")
        self.assertEqual(library_problems(path), [])


if __name__ == "__main__":
    unittest.main()
