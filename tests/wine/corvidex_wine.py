"""What the Corvidex Wine tests share: a folder holding the plug-in (and the stand-in client when the full-text
library beside the client matters), runs of the stand-in, and the index read back with est-dump."""
import collections
import pathlib
import shutil
import tempfile
from unittest import mock

import standin
import winenv

PLUGIN = "Corvidex.dll"
INDEX_FOLDER, INDEX_SUBFOLDERS, PURGE_FOLDER, PURGE_SUBFOLDERS = 35000, 35001, 35002, 35003
# The most messages an index job reads ahead of the one it stores: a job that stops has read at most these beyond
# the last message it stored, and stored none of them.
READ_AHEAD = 512
INDEX_FOLDER_NAME = "索引"  # where the programs' tests keep the index, beside the plug-in

# documents and words: the library's counts; by_uri: the documents read back, by URI; uris: the URI of every
# document read back, in the order read (a URI twice where two lead to one document).
Index = collections.namedtuple("Index", "documents words by_uri uris")


def copy_binaries(folder, names):
    """Copies programs and DLLs of this build into folder (by their file names)."""
    for name in names:
        shutil.copy(winenv.binary(name), pathlib.Path(folder) / pathlib.Path(name).name)


def install_indexed(cls, prefix, program, messages, more_messages=(), select="select ", settings=""):
    """For a test class of a program that reads the index: a store of messages (folder, file name, text) and of
    more_messages, and a plug-in folder laid out as on a user's machine (Corvidex.dll with its index in a
    Japanese-named folder beside it and settings, lines of Corvidex.conf, estraier.dll, Pickwire.dll polling every
    100 ms, and program), the store indexed there by the index job with subfolders from the folder that select
    opens. Sets cls.root, cls.store, cls.paths (each of messages' file names to its message path) and cls.plugins;
    all are removed after the class."""
    root = tempfile.mkdtemp(prefix=prefix)
    cls.addClassCleanup(shutil.rmtree, root, True)
    cls.root = pathlib.Path(root)
    cls.store = standin.Store(cls.root / "store")
    cls.paths = {name: cls.store.add_message(folder, name, text) for folder, name, text in messages}
    for folder, name, text in more_messages:
        cls.store.add_message(folder, name, text)
    cls.plugins = cls.root / "plugins"
    cls.plugins.mkdir()
    copy_binaries(cls.plugins, [PLUGIN, "estraier.dll", "Pickwire.dll", program])
    (cls.plugins / "Corvidex.conf").write_bytes(f"index={INDEX_FOLDER_NAME}\n{settings}".encode("cp932"))
    (cls.plugins / "Pickwire.conf").write_bytes(b"PollingTime=100\n")
    journal = standin.run_standin(cls.store, plugins=[cls.plugins / PLUGIN],
                                  script=[select, f"command {PLUGIN} {INDEX_SUBFOLDERS}"])
    boxes = journal.msgboxes()
    documents = len(messages) + len(more_messages)
    assert len(boxes) == 1 and f"doc num: {documents}" in boxes[0].text, journal.text
    assert (cls.plugins / INDEX_FOLDER_NAME).is_dir(), journal.text


def plugin_folder(test, conf="index=\n", extra_dlls=()):
    """A temporary folder with Corvidex.dll, its configuration (None: no Corvidex.conf) and extra DLLs."""
    return standin.plugin_folder(test, [PLUGIN, *extra_dlls], {"Corvidex.conf": conf})


def run(store, folder, script, extra_plugins=(), env=None, timeout=300):
    """Runs the stand-in with the Corvidex.dll of folder (loaded last, after extra_plugins) and returns its Journal.
    env: variables for the client's process."""
    plugins = [folder / name for name in extra_plugins] + [folder / PLUGIN]
    winenv.environment()  # starts the display first, so that restoring the environment keeps it
    with mock.patch.dict("os.environ", env or {}):
        return standin.run_standin(store, plugins=plugins, script=script, timeout=timeout)


def run_client_from(folder, store, script, full_text_library):
    """Runs a copy of the stand-in that lies in folder beside Corvidex.dll, so that the full-text library the
    plug-in finds is the one given: 'standard', 'novector' (lacks est_vector_cosine) or None (none at all)."""
    shutil.copy(winenv.binary(standin.STANDIN), folder)
    if full_text_library == "standard":
        shutil.copy(winenv.binary("estraier.dll"), folder)
    elif full_text_library == "novector":
        shutil.copy(winenv.binary("novector/estraier.dll"), folder)
    original = winenv.binary
    own_copy = lambda name: str(folder / name) if name == standin.STANDIN else original(name)  # noqa: E731
    with mock.patch.object(winenv, "binary", own_copy):
        return standin.run_standin(store, plugins=[folder / PLUGIN], script=script)


def dump(database):
    """The documents of the database (a Unix path) as Index(documents, words, {uri: {attribute: value}}, [uri])."""
    result = winenv.run(winenv.binary("est-dump.exe"), [winenv.winpath(database)], timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"est-dump failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    documents = words = None
    by_uri = {}
    uris = []
    current = None
    for line in result.stdout.decode("utf-8").split("\n"):
        if line.startswith("# documents: "):
            documents = int(line.split(": ")[1])
        elif line.startswith("# words: "):
            words = int(line.split(": ")[1])
        elif line.startswith("[document "):
            current = {}
        elif current is not None and line.startswith("text: "):
            current.setdefault("text", []).append(line[len("text: "):])
        elif current is not None and "=" in line and not line.startswith("hidden: "):
            name, value = line.split("=", 1)
            current[name] = value
            if name == "@uri":
                by_uri[value] = current
                uris.append(value)
    return Index(documents, words, by_uri, uris)


def seed(test, database, uris):
    """Puts documents with the given URIs (and the text "seeded") into the database."""
    uri_file = pathlib.Path(winenv.temporary_folder(test)) / "uris.txt"
    uri_file.write_bytes("".join(uri + "\n" for uri in uris).encode("utf-8"))
    result = winenv.run(winenv.binary("corvidex-seed.exe"), [winenv.winpath(database), winenv.winpath(uri_file)])
    test.assertEqual(result.returncode, 0, result.stderr)


def summary(count_text):
    """(documents, words) from the text of a summary box."""
    lines = count_text.split("\n")
    return int(lines[1].split(": ")[1]), int(lines[2].split(": ")[1])
