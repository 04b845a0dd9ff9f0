"""What the programs ask of the full-text library: nothing that the package's estraier.dll leaves out.

That DLL is built with stub headers in place of iconv and of the regular-expression library (../shared/estraier/
stubs): est_iconv and est_enc_name convert and detect nothing, and est_regex_* match nothing. The binding loads
them with every other entry point, but no code of the plug-ins or programs may call them: a call would quietly give
nothing on users' machines. (The regular expressions that users can type are refused in tools/index-search.)"""
import os
import re
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The code that ships: the plug-ins, the programs and what they share.
SHIPPED = ["common", "corvidex", "pickwire", "tools"]
LEFT_OUT = re.compile(r"\b(est_iconv|est_enc_name|est_regex_\w+)\s*\(")


class LibraryUse(unittest.TestCase):
    def test_no_shipped_code_calls_what_the_packages_library_leaves_out(self):
        calls = []
        for top in SHIPPED:
            for folder, _, names in os.walk(os.path.join(SOURCE, top)):
                for name in names:
                    if not name.endswith((".cpp", ".h")):
                        continue
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as source:
                        for number, line in enumerate(source, 1):
                            if LEFT_OUT.search(line):
                                calls.append(f"{os.path.relpath(path, SOURCE)}:{number}: {line.strip()}")
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
