"""Conversations of the generated stores: the reply links (In-Reply-To, References) that mail programs write, for
the sample store's conversations and for the replies of a generated corpus.

Mail programs link a reply in three ways, and all three are common: In-Reply-To alone (as many Japanese mail
programs write it), References alone, or both. References lists the ids from the conversation's first message to
the parent; long lists are trimmed to the first id and the last few, as mail programs trim them.
"""
import random

CRLF = "\r\n"
# A reply names at most the conversation's first id and this many of the last (the trimming of mail programs).
REFERENCES_KEPT_AT_END = 9


def link_headers(style, parent_id, chain_ids):
    """Header lines linking a reply: style "in-reply-to", "references" or "both"; chain_ids the ids from the
    conversation's first message to the parent, trimmed as they should be written. References is folded, one id a
    line, as mail programs fold it."""
    lines = []
    if style in ("in-reply-to", "both"):
        lines.append(f"In-Reply-To: {parent_id}")
    if style in ("references", "both"):
        lines.append("References: " + (CRLF + " ").join(chain_ids))
    return lines


def trimmed(chain_ids):
    """The first id and the last REFERENCES_KEPT_AT_END of a References chain."""
    if len(chain_ids) <= REFERENCES_KEPT_AT_END + 1:
        return list(chain_ids)
    return [chain_ids[0]] + list(chain_ids[-REFERENCES_KEPT_AT_END:])


class CorpusReplies:
    """Which messages of a generated corpus answer which: about a third of the messages answer one of the 40 before
    them, keep the subject of the conversation with "Re: ", and link in one of the three ways. Its own random draws,
    so that the corpus's other draws (and so its bodies) are those of a corpus without replies."""

    SHARE = 0.35
    RECENT = 40
    STYLES = ["in-reply-to", "references", "both"]

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.ids = {}  # message number: its Message-ID
        self.parent = {}  # message number: the number it answers
        self.subject = {}  # message number: the subject of its conversation's first message

    def plan(self, number, subject):
        """(subject, extra header lines) of message number, whose own subject would be subject."""
        if number > 1 and self.rng.random() < self.SHARE:
            parent = number - 1 - self.rng.randrange(min(number - 1, self.RECENT))
            self.parent[number] = parent
            self.subject[number] = self.subject[parent]
            style = self.STYLES[self.rng.randrange(len(self.STYLES))]
            return "Re: " + self.subject[number], link_headers(style, self.ids[parent], trimmed(self.chain(parent)))
        self.subject[number] = subject
        return subject, []

    def chain(self, number):
        """The ids from the first message of number's conversation down to number."""
        numbers = [number]
        while numbers[-1] in self.parent:
            numbers.append(self.parent[numbers[-1]])
        return [self.ids[n] for n in reversed(numbers)]

    def written(self, number, message_id):
        self.ids[number] = message_id


# The sample store's conversations, in the order written (a message after those it answers): (key, folders, sender,
# recipients, cc, subject, body, domain, X-Mailer index, links). folders: every folder that holds a copy (the same
# message, same Message-ID: a sent copy and the one received, a list's copy filed twice); none for a message that
# was never received here, whose id replies still name. links: (style, parent key, References keys) with the keys
# written as the References would name them (trimmed where mail programs trim them), or None.
# The first conversation is that of 屋形船 (only its first message holds the word), which the demo shows.
SAMPLE_CONVERSATIONS = [
    ("party", ["taro/受信箱", "hanako/受信箱"], "kenji", ["taro", "hanako"], [], "新年会の会場について",
     "各位\n\n新年会の会場の候補は、屋形船と駅前の居酒屋の二つです。\nご希望を今週中にお知らせください。\n\n田中\n",
     "example.co.jp", 4, None),
    ("party-taro", ["taro/送信済み", "hanako/受信箱"], "taro", ["kenji"], ["hanako"], "Re: 新年会の会場について",
     "田中さん\n\n船の方が楽しそうなので、そちらに一票です。\n\n> ご希望を今週中にお知らせください。\n\n山田\n",
     "example.jp", 0, ("in-reply-to", "party", [])),
    ("party-hanako", ["hanako/送信済み", "taro/受信箱"], "hanako", ["kenji"], ["taro"], "Re: 新年会の会場について",
     "田中さん\n\n私も船に賛成です。寒い時期なので、暖房があるか確認していただけますか。\n\n佐藤\n",
     "example.jp", 2, ("references", "party", ["party"])),
    ("party-booked", ["taro/受信箱"], "kenji", ["taro", "hanako"], [], "Re: 新年会の会場について",
     "各位\n\n暖房付きの船を予約しました。一月九日の十八時に桟橋に集合です。\n\n田中\n",
     "example.co.jp", 4, ("both", "party-hanako", ["party", "party-hanako"])),
    ("party-ichiro", [], "ichiro", ["kenji"], [], "Re: 新年会の会場について", "", "example.co.jp", 1,
     ("in-reply-to", "party", [])),
    ("party-count", ["taro/受信箱"], "kenji", ["taro"], [], "Re: 新年会の会場について",
     "山田さん\n\n鈴木さんから、営業部は二十名参加との連絡がありました。\n\n田中\n",
     "example.co.jp", 4, ("both", "party-ichiro", ["party", "party-ichiro"])),
    ("optimize", ["hanako/Mailing Lists", "hanako/受信箱"], "list", ["hanako"], [],
     "[estraier-users 1210] est_db_optimize にかかる時間",
     "百万件の索引では est_db_optimize に三十分かかります。\n短くする方法はありますか？\n", "example.net", 1, None),
    ("optimize-cache", ["hanako/Mailing Lists"], "list", ["hanako"], [],
     "[estraier-users 1211] Re: est_db_optimize にかかる時間",
     "est_db_set_cache_size でキャッシュを大きくすると速くなります。\n", "example.org", 3,
     ("both", "optimize", ["optimize"])),
    ("optimize-merge", [], "list", ["hanako"], [], "[estraier-users 1212] Re: est_db_optimize にかかる時間", "",
     "example.com", 1, ("both", "optimize-cache", ["optimize", "optimize-cache"])),
    ("optimize-split", [], "list", ["hanako"], [], "[estraier-users 1213] Re: est_db_optimize にかかる時間", "",
     "example.org", 3, ("both", "optimize-merge", ["optimize", "optimize-cache", "optimize-merge"])),
    # Trimmed: the first id and the last two; optimize-merge, in the middle, links the next reply alone.
    ("optimize-night", ["hanako/Mailing Lists"], "list", ["hanako"], [],
     "[estraier-users 1214] Re: est_db_optimize にかかる時間",
     "夜間に est_db_optimize を動かすようにしたので、昼間は気になりません。\n", "example.net", 1,
     ("references", "optimize-split", ["optimize", "optimize-merge", "optimize-split"])),
    # An answer sent to hanako alone, to the list message she never received.
    ("optimize-private", ["hanako/受信箱"], "alice", ["hanako"], [], "Re: [estraier-users 1212] Re: est_db_optimize",
     "Hanako,\n\nMerging the small databases first helped us too; I can send you the script.\n\nAlice\n",
     "example.org", 3, ("in-reply-to", "optimize-merge", [])),
]
