"""corvidex-finder's conversation pane under Wine and Xvfb, on an index that Corvidex built with conversations=on.

A trip's conversation runs over two folders: the question, an answer kept in the sent folder and (a copy to oneself)
in a subfolder of the inbox, and a late answer to a message that the store no longer holds. finder-probe opens the
pane with Ctrl+T as the keyboard would, reads its rows and presses Enter on one; the mail client stand-in must be
asked to show exactly that message; while Corvidex writes the index, the pane waits for it. With
CORVIDEX_FINDER_SHOT set to a PNG path, the window with its conversation is photographed there (import of
ImageMagick) for the README.
"""
import os
import subprocess
import time
import unittest

import corvidex_wine as cw
from finder_window import FinderWindow
import index_holder
import standin
import winenv

FINDER = "corvidex-finder.exe"
SEARCH_BOX, HIT_LIST, CONVERSATION_BUTTON, CONVERSATION_NOTICE, CONVERSATION = 101, 114, 118, 119, 120
VK_RETURN, VK_ESCAPE, VK_UP, VK_CONTROL = 13, 27, 38, 17
SUBJECT = "社員旅行の行き先"


def message(sender, subject, date, message_id, body, in_reply_to=None, references=()):
    head = f"From: {sender}\r\nSubject: {subject}\r\nDate: {date}\r\nMessage-ID: {message_id}\r\n"
    if in_reply_to:
        head += f"In-Reply-To: {in_reply_to}\r\n"
    if references:
        head += f"References: {' '.join(references)}\r\n"
    return head + "\r\n" + body + "\r\n"


QUESTION = ("taro/受信箱", "0001.eml",
            message("山田 <yamada@example.jp>", SUBJECT, "Mon, 1 Apr 2024 09:00:00 +0900", "<trip@example.jp>",
                    "今年の行き先の候補を募集します。"))
ANSWER = message("太郎 <taro@example.jp>", "Re: " + SUBJECT, "Tue, 2 Apr 2024 10:00:00 +0900",
                 "<taro-1@example.jp>", "箱根はどうでしょう。", "<trip@example.jp>", ["<trip@example.jp>"])
ANSWER_SENT = ("taro/送信済み", "0002.eml", ANSWER)
ANSWER_COPY = ("taro/受信箱/旅行", "0003.eml", ANSWER)
# Answers 佐藤's first answer, which the store does not hold: it stands in the conversation as a placeholder.
LATE = ("taro/受信箱/旅行", "0004.eml",
        message("佐藤 <sato@example.jp>", "Re: " + SUBJECT, "Thu, 4 Apr 2024 18:00:00 +0900", "<sato-2@example.jp>",
                "温泉宿の候補を三つ挙げます。", "<sato-1@example.jp>",
                ["<trip@example.jp>", "<taro-1@example.jp>", "<sato-1@example.jp>"]))
UNRELATED = ("taro/受信箱", "0005.eml",
             message("鈴木 <suzuki@example.jp>", "会議室の予約", "Wed, 3 Apr 2024 12:00:00 +0900", "<room@example.jp>",
                     "温泉宿の話ではありません。"))


class FinderConversation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cw.install_indexed(cls, "corvidex-finder-conversation-", FINDER,
                           [QUESTION, ANSWER_SENT, ANSWER_COPY, LATE, UNRELATED], settings="conversations=on\n")

    def test_the_conversation_of_a_hit_and_enter_on_one_of_its_messages(self):
        with standin.start_standin(self.store, plugins=[self.plugins / "Pickwire.dll"]) as client:
            client.wait_ready()
            finder = FinderWindow(self.plugins / FINDER)
            self.addCleanup(finder.close)
            finder.probe("type", "温泉宿 from:佐藤", "wait-status", "1～1 件目", "30")
            if not winenv.EMULATED:  # the hit list says how many messages the hit's conversation holds
                self.assertEqual(finder.rows()[0][4], "3")
            finder.probe("chord", str(VK_CONTROL), str(ord("T")),
                         "wait-text", str(CONVERSATION_NOTICE), "会話: 3 通", "30")
            lines = finder.probe("list-rows", str(CONVERSATION))
            self.assertEqual(finder.probe("focus"), [["focus", str(CONVERSATION)]])
            if winenv.EMULATED:
                return  # the probe cannot read the list's texts out of the window's process there
            rows = [line[1:] for line in lines if line[0] == "row"]
            # Subject indented by the reply tree, sender, date, the folders of every copy; the hit's row selected.
            answer_folders = rows[1][3].split(", ")
            self.assertEqual(sorted(answer_folders), ["taro/受信箱/旅行", "taro/送信済み"])
            self.assertEqual(rows, [
                [SUBJECT, "山田 <yamada@example.jp>", "2024/04/01 09:00", "taro/受信箱"],
                ["└ Re: " + SUBJECT, "太郎 <taro@example.jp>", "2024/04/02 10:00", rows[1][3]],
                ["\u3000└ （インデックスにないメール）<sato-1@example.jp>", "", "", ""],
                ["\u3000\u3000└ Re: " + SUBJECT, "佐藤 <sato@example.jp>", "2024/04/04 18:00", "taro/受信箱/旅行"]])
            self.assertEqual(lines[-1], ["selected", "3"])
            self.assertIn("温泉宿", finder.probe("preview")[0][1])

            shot = os.environ.get("CORVIDEX_FINDER_SHOT")
            if shot:
                left, top, width, height = finder.probe("placement")[0][1:5]
                subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                                shot], env=winenv.environment(), check=False)

            # Enter on the placeholder asks for nothing; two rows up, on the answer, it shows its first copy.
            finder.probe("key", str(CONVERSATION), str(VK_UP), "key", str(CONVERSATION), str(VK_RETURN))
            self.assertFalse(client.journal_so_far().calls("EDA_SelectMessage"))
            finder.probe("key", str(CONVERSATION), str(VK_UP), "key", str(CONVERSATION), str(VK_RETURN),
                         "wait-status", "メーラーに表示を依頼しました: Re: " + SUBJECT, "30")
            deadline = time.monotonic() + 20
            while not client.journal_so_far().calls("EDA_SelectMessage") and time.monotonic() < deadline:
                time.sleep(0.2)
            journal = client.stop()
        first_copy = ANSWER_SENT if answer_folders[0] == "taro/送信済み" else ANSWER_COPY
        self.assertEqual([call.args for call in journal.calls("EDA_SelectMessage")],
                         [[self.store.message_path(first_copy[0], first_copy[1]), "1"]])

        # Esc goes back to the hits; the button opens the pane again and Ctrl+T closes it.
        finder.probe("key", str(CONVERSATION), str(VK_ESCAPE))
        self.assertEqual(finder.probe("focus"), [["focus", str(HIT_LIST)]])
        self.assertEqual(finder.probe("list-rows", str(CONVERSATION)), [["selected", "-1"]])
        finder.probe("click", str(CONVERSATION_BUTTON), "wait-text", str(CONVERSATION_NOTICE), "会話: 3 通", "30")
        self.assertEqual(finder.probe("list-rows", str(CONVERSATION))[-1], ["selected", "3"])
        finder.probe("chord", str(VK_CONTROL), str(ord("T")))
        self.assertEqual(finder.probe("focus"), [["focus", str(HIT_LIST)]])
        self.assertEqual(finder.probe("list-rows", str(CONVERSATION)), [["selected", "-1"]])

        # While Corvidex writes the index the pane says so, and reads the conversation by itself once it is free.
        with index_holder.Held(self, str(self.plugins / cw.INDEX_FOLDER_NAME), index_holder.WRITER):
            finder.probe("click", str(CONVERSATION_BUTTON), "wait-text", str(CONVERSATION_NOTICE), "更新中", "30")
        finder.probe("wait-text", str(CONVERSATION_NOTICE), "会話: 3 通", "30")
        self.assertEqual(finder.probe("list-rows", str(CONVERSATION))[-1], ["selected", "3"])


if __name__ == "__main__":
    unittest.main()
