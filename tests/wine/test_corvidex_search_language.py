"""The query language of corvidex-search under Wine, against an index that Corvidex built in the mail client
stand-in: each operator finds exactly the messages it should in a small store with Japanese senders, subjects,
folders, and dates written in several time zones.

The messages' dates are instants: "Sat, 15 Aug 2009 01:30:00 +0900" is the 14th in UTC and "Fri, 14 Aug 2009
20:00:00 -0800" the 15th. Which local day holds each depends on the time zone the program runs in (Wine takes the
machine's), so the date cases name their days and the messages expected are those whose instants lie within the
local days named, computed here from the Date fields by Python's own mail date reader.
"""
import datetime
import email.utils
import json
import os
import unittest

import corvidex_wine as cw
import winenv

SEARCH = "corvidex-search.exe"


def message(folder, name, headers, body):
    return folder, name, "".join(f"{field}: {value}\r\n" for field, value in headers) + "\r\n" + body


MULTIPART = 'multipart/mixed; boundary="b1"'


def with_attachment(text, file_name):
    return (f"--b1\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\n{text}\r\n"
            f"--b1\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
            f"filename=\"{file_name}\"\r\n\r\nAAAA\r\n--b1--\r\n")


MESSAGES = [
    message("taro/受信箱", "a.eml", [
        ("From", "山田 太郎 <yamada@example.jp>"), ("To", "佐藤 花子 <sato@example.jp>"),
        ("Cc", "鈴木 一郎 <suzuki@example.jp>"), ("Subject", "紅葉狩りのご案内"),
        ("Date", "Fri, 14 Aug 2009 23:30:00 +0900"), ("Content-Type", "text/plain; charset=Shift_JIS")],
        "紅葉狩りについて、温泉旅館の件です。\r\n"),
    message("taro/受信箱/2009", "b.eml", [
        ("From", "Tanaka Jiro <tanaka@example.com>"), ("To", "taro@example.jp"), ("Subject", "Meeting agenda"),
        ("Date", "Fri, 14 Aug 2009 10:30:00 -0700"), ("Content-Type", MULTIPART)],
        with_attachment("Agenda of the 温泉旅館 trip.", "agenda.pdf")),
    message("taro/送信済み", "c.eml", [
        ("From", "太郎 <taro@example.jp>"), ("To", "山田 太郎 <yamada@example.jp>"),
        ("Subject", "Re: 紅葉狩りのご案内"), ("Date", "Sat, 15 Aug 2009 01:30:00 +0900")],
        "紅葉狩りに参加します。広告は不要です。\r\n"),
    message("hanako/受信箱", "d.eml", [
        ("From", "温泉広告 <ads@example.net>"), ("To", "hanako@example.jp"), ("Subject", "温泉旅館 特売"),
        ("Date", "Fri, 14 Aug 2009 20:00:00 -0800")],
        "温泉旅館の広告です。紅葉狩りプラン。\r\n"),
    message("taro/受信箱", "e.eml", [
        ("From", "山田 花子 <hanako@example.jp>"), ("To", "taro@example.jp"), ("Subject", "旅行の写真"),
        ("Date", "Tue, 01 Sep 2009 00:10:00 +0900"), ("Content-Type", MULTIPART)],
        with_attachment("旅行の写真を送ります。", "photo.jpg")),
    message("taro/受信箱2", "f.eml", [
        ("From", "佐藤 <sato@example.jp>"), ("Subject", "請求書"), ("Date", "Mon, 10 Aug 2009 09:00:00 +0900")],
        "請求書を送ります。\r\n"),
]

INSTANTS = {name: email.utils.parsedate_to_datetime(dict(
    line.split(": ", 1) for line in text.split("\r\n\r\n")[0].split("\r\n"))["Date"]).timestamp()
    for _, name, text in MESSAGES}


def local_midnight(year, month, day):
    """The instant at which a day of the machine's local time zone begins."""
    return datetime.datetime(year, month, day).timestamp()


def within(start, end):
    """The messages whose dates lie from start (included) to end (excluded); None: open."""
    return {name for name, instant in INSTANTS.items()
            if (start is None or instant >= start) and (end is None or instant < end)}


class CorvidexSearchLanguage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cw.install_indexed(cls, "corvidex-search-language-", SEARCH, MESSAGES)
        cls.names = {"cvdx:" + path: name for name, path in cls.paths.items()}

    def search(self, *args):
        result = winenv.run(os.path.join(self.plugins, SEARCH), list(args), timeout=60)
        return result.returncode, result.stdout, result.stderr.decode("cp932", "replace")

    def found(self, *args):
        """The file names of the hits in their order; none when the program says there are no hits."""
        code, out, err = self.search("--json", *args)
        self.assertIn(code, (0, 1), err)
        _, *hits = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        return [self.names[hit["uri"]] for hit in hits]

    def check(self, cases):
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(sorted(self.found(*args)), sorted(expected))

    def test_words_phrases_exclusions_and_alternatives(self):
        self.check([
            (["紅葉狩り", "温泉旅館"], {"a.eml", "d.eml"}),                 # every word, anywhere
            (["紅葉狩り 温泉旅館"], set()),                                # one argument with a space: a phrase
            (['"紅葉狩り について"'], {"a.eml"}),                          # adjacent, in this order
            (["“紅葉狩り について”"], {"a.eml"}),                          # full-width quotes
            (["紅葉狩り", "-広告"], {"a.eml"}),
            (["請求書", "OR", "写真"], {"e.eml", "f.eml"}),
            (["請求書", "|", "写真", "送ります"], {"e.eml", "f.eml"}),
            (["-紅葉狩り", "-温泉旅館"], {"e.eml", "f.eml"}),              # only left out: of every message
        ])

    def test_fields_of_the_header(self):
        self.check([
            (["from:山田"], {"a.eml", "e.eml"}),
            (["from:YAMADA@example.jp"], {"a.eml"}),                      # letter case ignored
            (["from:山田 太郎"], {"a.eml"}),                               # the console took the quotes away
            (['from:"山田 太郎"'], {"a.eml"}),
            (["ｆｒｏｍ：山田\u3000紅葉狩り"], {"a.eml"}),                  # full width, ideographic space
            (["差出人:tanaka"], {"b.eml"}),
            (["to:山田"], {"c.eml"}),
            (["cc:鈴木"], {"a.eml"}),
            (["subject:紅葉狩り"], {"a.eml", "c.eml"}),
            (["件名:re:"], {"c.eml"}),
            (["紅葉狩り", "-from:山田"], {"c.eml", "d.eml"}),
        ])

    def test_folders_as_the_window_shows_them_with_their_subfolders(self):
        self.check([
            (["folder:taro/受信箱/2009"], {"b.eml"}),
            (["folder:送信済み"], {"c.eml"}),
            (["フォルダ：taro¥送信済み"], {"c.eml"}),
            (["in:hanako"], {"d.eml"}),
            (["folder:受信箱", "温泉旅館"], {"a.eml", "b.eml", "d.eml"}),
            (["-folder:taro"], {"d.eml"}),
            # A folder whose name begins with the one asked for is found too ("受信箱2"): without an OR of
            # attribute conditions the library cannot tell "受信箱:" and "受信箱\" from "受信箱2".
            (["folder:taro/受信箱"], {"a.eml", "b.eml", "e.eml", "f.eml"}),
        ])

    def test_dates_are_compared_as_instants_in_local_days(self):
        aug14, aug15 = local_midnight(2009, 8, 14), local_midnight(2009, 8, 15)
        august, september = local_midnight(2009, 8, 1), local_midnight(2009, 9, 1)
        self.check([
            (["date:2009-08-14"], within(aug14, aug15)),
            (["date:2009年8月14日"], within(aug14, aug15)),
            (["after:2009/08/15"], within(aug15, None)),
            (["before:2009-08-15"], within(None, aug15)),
            (["-after:2009-08-15"], within(None, aug15)),
            (["after:2009-08-14", "before:2009-08-15", "紅葉狩り"], within(aug14, aug15) & {"a.eml", "c.eml", "d.eml"}),
            (["date:2009-08"], within(august, september)),
            (["date:２００９－０９"], within(september, local_midnight(2009, 10, 1))),
            (["date:2009"], within(None, None)),
            (["date:2008"], set()),
            (["after:7d"], set()),                                        # counted back from today
            (["before:7d"], within(None, None)),
        ])
        # The store holds what a comparison of the written days would get wrong, in UTC ({a, b, c}) as in Japan
        # ({a}): the 14th is written in a, b and d.
        self.assertNotEqual(within(aug14, aug15), {"a.eml", "b.eml", "d.eml"})

    def test_attachments_are_multipart_mixed_messages(self):
        self.check([
            (["has:attachment"], {"b.eml", "e.eml"}),
            (["has:添付", "写真"], {"e.eml"}),
            # Left out: every other message, those without a Content-Type too (the library reads a missing field
            # as an empty one, which a negated filter matches).
            (["-has:attachment"], {"a.eml", "c.eml", "d.eml", "f.eml"}),
        ])

    def test_without_words_the_newest_come_first(self):
        self.assertEqual(self.found("from:山田"), ["e.eml", "a.eml"])
        self.assertEqual(self.found("folder:taro", "-紅葉狩り"), ["e.eml", "b.eml", "f.eml"])

    def test_json_gives_the_query_as_understood(self):
        code, out, err = self.search("--json", "ｆｒｏｍ：山田", "date:2009", "-広告")
        self.assertEqual(code, 0, err)
        query = json.loads(out.decode("utf-8").splitlines()[0])
        self.assertEqual(query["reading"], "from:山田 after:2009-01-01 before:2010-01-01 -広告")
        self.assertEqual(query["phrase"], "[UVSET] ANDNOT 広告")
        self.assertEqual(query["attributes"][0], "@author ISTRINC 山田")
        self.assertEqual(query["order"], "@cdate NUMD")
        self.assertEqual(query["notUnderstood"], [])

    def test_what_is_not_understood_is_said_and_searched_as_words(self):
        code, out, err = self.search("OR", "請求書", "after:2009-13")
        self.assertEqual((code, out), (1, b""), err)                        # "after:2009-13" is in no message
        self.assertIn('read as: 請求書 "after:2009-13"', err)
        self.assertIn("OR, after:2009-13", err)
        code, out, err = self.search("OR", "請求書")
        self.assertEqual(code, 0, err)
        self.assertIn("f.eml", out.decode("cp932"))
        code, out, err = self.search("-", "OR")
        self.assertEqual((code, out), (2, b""), err)
        self.assertIn("nothing to search for", err)


if __name__ == "__main__":
    unittest.main()
