"""The full-text libraries a native benchmark measures: the real one first, where scripts/real-estraier.sh built it
for this build (the native build's CMake cache names it), then the stand-in of the native build."""
import pathlib
import re


def native_libraries(native_build):
    """[(label, folder of libestraier.so)]: ("real", ...) when built, then ("stand-in", <native build>/bin)."""
    native_build = pathlib.Path(native_build)
    libraries = []
    cache = native_build / "CMakeCache.txt"
    found = re.search(r"^MAILINDEX_REAL_ESTRAIER:\w+=(.+)$", cache.read_text(), re.M) if cache.exists() else None
    if found and (pathlib.Path(found.group(1)) / "native" / "lib" / "libestraier.so").exists():
        libraries.append(("real", pathlib.Path(found.group(1)) / "native" / "lib"))
    else:
        print("No real full-text library was built (its sources are absent): the stand-in alone is measured.")
    libraries.append(("stand-in", native_build / "bin"))
    return libraries
