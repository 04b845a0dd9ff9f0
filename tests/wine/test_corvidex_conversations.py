"""Conversations end to end under Wine with the real full-text library: a store holding each way mail programs link
replies, indexed by the menu job of the mail client stand-in, first without Corvidex.conf's conversations=on and
then with it; corvidex-search --thread N then lists the exact conversation of a hit of each kind (lines, depth,
copies of one message, placeholders for ids that no message holds), and mail that the quiet updates store joins
the conversation it answers.

Every message holds a word of its own ("zq" + its name + "x") to find it by, and is dated a minute after the one
written before it, so that the order of answers is known."""
import datetime
import email.utils
import json
import pathlib
import random
import shutil
import tempfile
import time
import unittest

import corvidex_wine as cw
import standin
import winenv

SEARCH = "corvidex-search.exe"
INDEX_FOLDER = cw.INDEX_FOLDER_NAME
INBOX, SENT, LIST, BIG_LIST = "taro/受信箱", "taro/送信済み", "taro/Mailing Lists", "taro/Mailing Lists/dev"
CONF = f"index={INDEX_FOLDER}\nreindex=changed\ndecode=mime\n"
ODD_ID = '<"odd+1=x/y%z"@[192.0.2.1]>'
BUSY = 8  # corvidex-search's exit code while a writer holds a database
BIG = 1200  # the messages of one list's conversation
START = datetime.datetime(2024, 1, 1, 9, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=9)))


def word(name):
    return f"zq{name}x"


def id_of(name):
    return ODD_ID if name == "odd1" else f"<{name}@example.jp>"


class ConversationStore:
    """Writes the messages: each a name, the folders that hold it (the same file in each) and its link fields."""

    def __init__(self, store):
        self.store = store
        self.minute = 0
        self.uris = {}  # name: the URIs of its copies, sorted as corvidex-search lists them

    def add(self, name, folders, *links, subject=None, message_id=True):
        self.minute += 1
        when = START + datetime.timedelta(minutes=self.minute)
        header = [f"Message-ID: {id_of(name)}"] if message_id else []
        header += ["From: 山田 <yamada@example.jp>", f"Subject: {subject or 'Re: 件名 ' + name}",
                   f"Date: {email.utils.format_datetime(when)}", *links]
        text = "\r\n".join(header) + f"\r\n\r\n本文です。 {word(name)}\r\n"
        self.uris[name] = sorted("cvdx:" + self.store.add_message(folder, f"{name}.eml", text) for folder in folders)


def references(names):
    """A References field of the names' ids, folded one id a line as mail programs fold long ones."""
    return "References: " + "\r\n ".join(id_of(name) for name in names)


def big_list(messages):
    """A list's conversation of BIG messages, each answering one of the 30 before it, linked by In-Reply-To alone,
    by References alone (the first id and the last nine) or by both; returns [(name, parent name)]."""
    rng = random.Random(7)
    chain, result = {}, []
    for k in range(BIG):
        name = f"big{k:04}"
        parent = f"big{k - 1 - rng.randrange(min(k, 30)):04}" if k else None
        chain[name] = chain[parent] + [parent] if parent else []
        links = []
        if parent and k % 3 != 1:
            links.append(f"In-Reply-To: {id_of(parent)}")
        if parent and k % 3 != 0:
            kept = chain[name] if len(chain[name]) <= 10 else chain[name][:1] + chain[name][-9:]
            links.append(references(kept))
        messages.add(name, [BIG_LIST], *links, subject="[dev 100] 大きな会話")
        result.append((name, parent))
    return result


def tree_lines(pairs):
    """[(depth, name)] of (name, parent) pairs written oldest first: a message before its answers, answers oldest
    first (each message is older than its answers, so the oldest of a subtree is its first message)."""
    children = {}
    for name, parent in pairs:
        children.setdefault(parent, []).append(name)
    lines, stack = [], [(0, name) for name in reversed(children[None])]
    while stack:
        depth, name = stack.pop()
        lines.append((depth, name))
        stack.extend((depth + 1, child) for child in reversed(children.get(name, [])))
    return lines


def write_store(messages):
    """Every kind of link; returns {case: (the name of the hit, its conversation as [(depth, name or the id of a
    placeholder)])}."""
    add = messages.add
    cases = {}
    add("irt1", [INBOX])
    add("irt2", [SENT], f"In-Reply-To: {id_of('irt1')}")
    cases["In-Reply-To alone, the answer in the sent folder"] = ("irt2", [(0, "irt1"), (1, "irt2")])
    add("cmt1", [INBOX])
    add("cmt2", [INBOX], f"In-Reply-To: {id_of('cmt1')} (your message of Monday)")
    cases["In-Reply-To with a comment"] = ("cmt1", [(0, "cmt1"), (1, "cmt2")])
    add("old1", [INBOX])
    add("old2", [SENT], f'In-Reply-To: Your message of "Mon, 1 Jan 2024 09:03:00 +0900"\r\n {id_of("old1")}')
    cases["In-Reply-To in the old form"] = ("old2", [(0, "old1"), (1, "old2")])
    add("ref1", [INBOX])
    add("ref2", [INBOX], references(["ref1"]))
    add("ref3", [SENT], references(["ref1", "ref2"]))
    cases["References alone"] = ("ref2", [(0, "ref1"), (1, "ref2"), (2, "ref3")])
    folded = [f"fold{k:02}" for k in range(41)]
    for k, name in enumerate(folded):
        add(name, [INBOX], *([references(folded[:k])] if k else []))
    cases["References of tens of ids folded over as many lines"] = ("fold20", list(enumerate(folded)))
    # trimx names <gone-a> only in the middle of its trimmed References; trimy answers <gone-a> alone.
    add("trim1", [LIST])
    add("trimy", [INBOX], f"In-Reply-To: {id_of('gone-a')}")
    add("trimx", [LIST], references(["trim1", "gone-a", "gone-b"]))
    cases["trimmed References linked through an id in its middle"] = (
        "trimy", [(0, "trim1"), (1, id_of("gone-a")), (2, "trimy"), (2, id_of("gone-b")), (3, "trimx")])
    add("copy1", [INBOX, LIST])
    add("copy2", [LIST], f"In-Reply-To: {id_of('copy1')}", f"References: {id_of('copy1')}")
    cases["one message in two folders"] = ("copy2", [(0, "copy1"), (1, "copy2")])
    add("loop1", [INBOX], f"In-Reply-To: {id_of('loop2')}")
    add("loop2", [INBOX], f"In-Reply-To: {id_of('loop1')}")
    cases["two messages that answer each other"] = ("loop2", [(0, "loop1"), (1, "loop2")])
    add("odd1", [INBOX])
    add("odd2", [INBOX], f"In-Reply-To: {ODD_ID}")
    add("odd3", [SENT], references(["odd1", "odd2"]))
    cases["ids with + = / % quotes and an address literal"] = ("odd3", [(0, "odd1"), (1, "odd2"), (2, "odd3")])
    add("noid1", [INBOX])
    add("noid2", [INBOX], f"In-Reply-To: {id_of('noid1')}", message_id=False)
    cases["an answer without Message-ID"] = ("noid2", [(0, "noid1"), (1, "noid2")])
    add("same1", [INBOX], subject="Re: 同じ件名")
    add("same2", [INBOX], subject="Re: 同じ件名")
    cases["the same subject without links"] = ("same1", [(0, "same1")])
    add("late1", [INBOX])  # answered by mail that the quiet updates store
    pairs = big_list(messages)
    cases[f"a list's conversation of {BIG} messages"] = ("big0600", tree_lines(pairs))
    return cases


class Conversations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = pathlib.Path(tempfile.mkdtemp(prefix="corvidex-conversations-"))
        cls.addClassCleanup(shutil.rmtree, root, True)
        cls.store = standin.Store(root / "store")
        cls.messages = ConversationStore(cls.store)
        cls.cases = write_store(cls.messages)
        cls.plugins = root / "plugins"
        cls.plugins.mkdir()
        cw.copy_binaries(cls.plugins, [cw.PLUGIN, "estraier.dll", SEARCH])
        (cls.plugins / "Corvidex.conf").write_bytes(CONF.encode("cp932"))
        cls.index = cls.plugins / INDEX_FOLDER
        cls.job()
        cls.before = {uri: doc for uri, doc in cw.dump(str(cls.index)).by_uri.items()}
        cls.without_links = cls.run_search("--thread", "1", word("irt2"))
        (cls.plugins / "Corvidex.conf").write_bytes((CONF + "conversations=on\n").encode("cp932"))
        cls.job()

    @classmethod
    def job(cls):
        journal = standin.run_standin(cls.store, plugins=[cls.plugins / cw.PLUGIN],
                                      script=["select ", f"command {cw.PLUGIN} {cw.INDEX_SUBFOLDERS}"], timeout=600)
        assert len(journal.msgboxes()) == 1, journal.text

    @classmethod
    def run_search(cls, *args):
        """(exit code, stdout, stderr) of corvidex-search; asked again while the quiet updates hold a database."""
        deadline = time.monotonic() + 60
        while True:
            result = winenv.run(str(cls.plugins / SEARCH), list(args), timeout=120)
            if result.returncode != BUSY or time.monotonic() > deadline:
                return result.returncode, result.stdout, result.stderr.decode("cp932", "replace")
            time.sleep(0.2)

    def conversation(self, hit_name):
        """[(depth, name or placeholder id)] of corvidex-search --thread 1 for the hit's word."""
        code, out, err = self.run_search("--thread", "1", word(hit_name))
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        names = {" | ".join(uris): name for name, uris in self.messages.uris.items()}
        lines = []
        for number, line in enumerate(out.decode("cp932").split("\r\n")[:-1], 1):
            depth, rank, _, _, subject, uris = line.split("\t")
            self.assertEqual(int(rank), number)
            placeholder = subject.removeprefix("(not in the index) ")
            lines.append((int(depth), names.get(uris, uris) if uris else placeholder))
        return lines

    def test_the_conversation_of_a_hit_of_each_kind(self):
        for case, (hit, expected) in self.cases.items():
            with self.subTest(case):
                self.assertEqual(self.conversation(hit), expected)

    def test_json_names_copies_parents_ids_and_placeholders(self):
        code, out, err = self.run_search("--json", "--thread", "1", word("copy2"))
        self.assertEqual(code, 0, err)
        _, first, second = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        copies = self.messages.uris["copy1"]
        self.assertEqual((first["rank"], first["uri"], first["copies"], first["messageId"], first["depth"]),
                         (1, copies[0], copies, id_of("copy1"), 0))
        self.assertNotIn("parent", first)
        self.assertEqual((second["uri"], second["depth"], second["parent"], second["messageId"]),
                         (self.messages.uris["copy2"][0], 1, copies[0], id_of("copy2")))
        self.assertNotIn("copies", second)
        code, out, err = self.run_search("--json", "--thread", "1", word("trimy"))
        lines = [json.loads(line) for line in out.decode("utf-8").splitlines()[1:]]
        self.assertEqual(lines[1],
                         {"rank": 2, "messageId": id_of("gone-a"), "depth": 1, "parent": self.messages.uris["trim1"][0]})
        self.assertEqual(lines[2]["parentId"], id_of("gone-a"))
        code, out, err = self.run_search("--json", "--thread", "1", word("odd2"))
        self.assertEqual([json.loads(line).get("messageId") for line in out.decode("utf-8").splitlines()[1:]],
                         [ODD_ID, id_of("odd2"), id_of("odd3")])

    def test_an_index_made_without_the_setting_says_so_and_the_next_job_stores_every_message_again(self):
        code, out, err = self.without_links
        self.assertEqual(code, 0, err)
        self.assertIn("conversations=on", err)
        self.assertIn("index job", err)
        self.assertTrue(all("cvdx-thread" not in doc for doc in self.before.values()))
        after = cw.dump(str(self.index)).by_uri
        self.assertEqual(set(after), set(self.before))
        self.assertEqual([uri for uri, doc in after.items() if doc.get("cvdx-thread") != "1"], [])
        self.assertEqual([uri for uri, doc in after.items() if "+threads1:" not in doc["cvdx-source"]], [])

    def test_mail_stored_by_the_quiet_updates_joins_its_conversation(self):
        conf = CONF + "conversations=on\nautoindex=on\n"
        self.addCleanup((self.plugins / "Corvidex.conf").write_bytes, (CONF + "conversations=on\n").encode("cp932"))
        (self.plugins / "Corvidex.conf").write_bytes(conf.encode("cp932"))
        answer = ("Message-ID: <late2@example.jp>\r\nFrom: 佐藤 <sato@example.jp>\r\nSubject: Re: 件名 late1\r\n"
                  f"Date: Tue, 2 Jan 2024 09:00:00 +0900\r\nIn-Reply-To: {id_of('late1')}\r\n\r\n返事です。 "
                  f"{word('late2')}\r\n")
        incoming = standin.incoming_folder(self, {"late2.eml": answer})
        plugins = [self.plugins / cw.PLUGIN]
        with standin.start_standin(self.store, plugins=plugins, script=[f"select {INBOX}"]) as client:
            client.wait_ready()
            client.run([f"deliver {INBOX} late2.eml {incoming}\\late2.eml"])
            self.messages.uris["late2"] = ["cvdx:" + self.store.message_path(INBOX, "late2.eml")]
            deadline = time.monotonic() + 60
            while self.run_search(word("late2"))[0] != 0:
                self.assertLess(time.monotonic(), deadline, "the delivered answer was not found")
                time.sleep(0.2)
            self.assertTrue((self.plugins / (INDEX_FOLDER + ".recent")).exists())
            for hit in ["late1", "late2"]:
                with self.subTest(hit=hit):
                    self.assertEqual(self.conversation(hit), [(0, "late1"), (1, "late2")])
            client.stop()


if __name__ == "__main__":
    unittest.main()
