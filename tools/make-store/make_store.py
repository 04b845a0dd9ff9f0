#!/usr/bin/env python3
"""Writes mail stores for the mail client stand-in: DIR/Account/<account>/<folder>/.../NNNN.eml, each file one
message in code page 932 with CR-LF line ends. The output depends on the arguments only.

    make_store.py --sample --out samples/store        the bundled sample store (about 60 messages, two
                                                       conversations among them: conversations.py)
    make_store.py --messages 50000 --out /tmp/corpus   a corpus of that many messages for benchmarks
                                                       (nested folders, one of them with more than 250 messages;
                                                       a third of the messages are replies, linked as mail
                                                       programs link them)
    make_store.py --messages 50000 --mime --out DIR    the same with bodies as mail programs send them: a mix of
                                                       ISO-2022-JP, base64 and quoted-printable UTF-8, multipart
                                                       mail with attachments, and 8bit code page 932
    make_store.py --messages 10000 --heavy --out DIR   text-heavy mail for the full-text library's benchmarks:
                                                       bodies of 100 to 600 words of a large vocabulary, half of
                                                       the messages Japanese

The client returns 8bit mail in its code page (932) and 7bit mail as it was sent, so MIME-encoded messages are
written as they travel: ISO-2022-JP and transfer encodings are plain ASCII.
"""
import argparse
import base64
import datetime
import itertools
import quopri
import os
import random
import shutil
import sys

from conversations import SAMPLE_CONVERSATIONS, CorpusReplies, link_headers
from sample_messages import SAMPLE_MESSAGES, SAMPLE_MIME_MESSAGES

CRLF = "\r\n"

PEOPLE = {
    "taro": ("山田 太郎", "taro@example.jp"),
    "hanako": ("佐藤 花子", "hanako@example.jp"),
    "ichiro": ("鈴木 一郎", "ichiro.suzuki@example.co.jp"),
    "yuki": ("高橋 由紀", "yuki@example.ne.jp"),
    "kenji": ("田中 健二", "kenji.tanaka@example.co.jp"),
    "alice": ("Alice Walker", "alice@example.org"),
    "bob": ("Bob Stone", "bob.stone@example.com"),
    "list": ("Hyper Estraier Users", "users@lists.example.org"),
}

MAILERS = ["Edmax Ver2.86.2F", "Kitsune Mailer 3.02", "Hoshi Mail 1.4.0 (Windows)", "Tsubame 2.0.0.22",
           "Corvid Works Mail Gateway 0.9"]

JAPANESE_SENTENCES = [
    "いつもお世話になっております。", "先日の打ち合わせの件でご連絡いたします。", "資料を添付いたしましたのでご確認ください。",
    "来週の月曜日までにお返事をいただけますと幸いです。", "ご不明な点がございましたらお気軽にお問い合わせください。",
    "全文検索のインデックスを作り直したところ、検索がかなり速くなりました。", "会議室は三階の第二会議室を予約してあります。",
    "見積書の金額に誤りがありましたので、訂正版をお送りします。", "今年の夏は例年より暑くなるそうです。",
    "プロジェクトの進捗は予定どおりです。", "テスト環境でメールの取り込みを確認しました。", "ファイルサーバーの容量が残り少なくなっています。",
    "よろしくお願いいたします。", "表示が文字化けする場合はご連絡ください。", "～①②③　ソフト　表示　能力　予定",
]

ENGLISH_SENTENCES = [
    "Thanks for the quick reply.", "I have attached the minutes of yesterday's meeting.",
    "The index rebuild finished overnight without errors.", "Could you check whether the search results look right?",
    "Let me know if the new build works for you.", "The release is planned for the end of the month.",
    "I could not reproduce the crash on my machine.", "Please find the updated schedule below.",
]


def mime_words(text, charset):
    """An encoded word for a header (RFC 2047, B encoding)."""
    codec = {"ISO-2022-JP": "iso2022_jp", "Shift_JIS": "cp932", "UTF-8": "utf-8"}[charset]
    try:
        text.encode(codec)
    except UnicodeEncodeError:  # vendor characters such as ① exist in Shift_JIS only
        charset, codec = "Shift_JIS", "cp932"
    return f"=?{charset}?B?{base64.b64encode(text.encode(codec)).decode('ascii')}?="


def address(key, encode):
    name, mail = PEOPLE[key]
    if name.isascii():
        return f"{name} <{mail}>"
    return f"{mime_words(name, 'ISO-2022-JP') if encode else name} <{mail}>"


def subject_header(subject, style):
    if subject.isascii() or style == "raw":
        return subject
    if style == "sjis":
        return mime_words(subject, "Shift_JIS")
    if style == "utf8":
        return mime_words(subject, "UTF-8")
    return mime_words(subject, "ISO-2022-JP")


def message_id(number, when, domain="example.jp"):
    return f"<{when:%Y%m%d%H%M%S}.{number:05d}@{domain}>"


def message_text(number, when, sender, to, subject, body, cc=(), style="jis", mailer=0, headers_only=False,
                 domain="example.jp", links=()):
    """One message: header fields (links: In-Reply-To and References lines after the subject), an empty line, the
    body (CR-LF line ends)."""
    lines = [
        f"Message-ID: {message_id(number, when, domain)}",
        f"Date: {when:%a, %d %b %Y %H:%M:%S} +0900",
        f"From: {address(sender, style != 'raw')}",
        "To: " + ", ".join(address(key, style != "raw") for key in to),
    ]
    if cc:
        lines.append("Cc: " + ", ".join(address(key, style != "raw") for key in cc))
    lines += [f"Subject: {subject_header(subject, style)}", *links, f"X-Mailer: {MAILERS[mailer % len(MAILERS)]}",
              "MIME-Version: 1.0"]
    if headers_only:
        return CRLF.join(lines) + CRLF
    japanese = not (subject.isascii() and body.isascii())
    lines += [f"Content-Type: text/plain; charset={'Shift_JIS' if japanese else 'us-ascii'}",
              "Content-Transfer-Encoding: 8bit"]
    return CRLF.join(lines) + CRLF + CRLF + body.replace("\n", CRLF)


def transfer_encoded(body, charset, encoding):
    """The body in charset with CR-LF line ends, in a 7bit transfer encoding (ASCII text)."""
    data = body.replace("\n", CRLF).encode({"ISO-2022-JP": "iso2022_jp", "UTF-8": "utf-8"}[charset])
    if encoding == "base64":
        encoded = base64.encodebytes(data).decode("ascii")  # lines of 76 characters
        return encoded.replace("\n", CRLF)
    if encoding == "quoted-printable":
        # The encoder keeps CR LF as soft text; encode the body line by line so that each line end stays a hard one.
        lines = body.split("\n")
        return CRLF.join(quopri.encodestring(line.encode("utf-8")).decode("ascii").replace("\n", CRLF)
                         for line in lines)
    return data.decode("ascii")  # 7bit ISO-2022-JP


def mime_message_text(number, when, sender, to, subject, body, kind, mailer=0, attachment=None,
                      domain="example.jp", links=()):
    """One message as a mail program sends it, 7bit from end to end: kind "jis" (ISO-2022-JP), "base64" or "qp"
    (UTF-8 in that transfer encoding), or "multipart" (multipart/mixed: an ISO-2022-JP text part and the attachment
    (file name, bytes) in base64, its name in an encoded word as Japanese mail programs write it)."""
    charset = "UTF-8" if kind in ("base64", "qp") else "ISO-2022-JP"

    def person(key):
        name, mail = PEOPLE[key]
        return f"{name} <{mail}>" if name.isascii() else f"{mime_words(name, charset)} <{mail}>"

    lines = [
        f"Message-ID: {message_id(number, when, domain)}",
        f"Date: {when:%a, %d %b %Y %H:%M:%S} +0900",
        f"From: {person(sender)}",
        "To: " + ", ".join(person(key) for key in to),
        f"Subject: {subject if subject.isascii() else mime_words(subject, charset)}",
        *links,
        f"X-Mailer: {MAILERS[mailer % len(MAILERS)]}",
        "MIME-Version: 1.0",
    ]
    encoding = {"jis": "7bit", "base64": "base64", "qp": "quoted-printable", "multipart": "7bit"}[kind]
    text_part = [f"Content-Type: text/plain; charset={charset}", f"Content-Transfer-Encoding: {encoding}"]
    if kind != "multipart":
        return CRLF.join(lines + text_part) + CRLF + CRLF + transfer_encoded(body, charset, encoding)
    name, data = attachment
    boundary = f"----=_Part_{number:05d}_{when:%Y%m%d%H%M%S}"
    encoded_name = mime_words(name, "ISO-2022-JP")
    lines += [f'Content-Type: multipart/mixed; boundary="{boundary}"']
    parts = [
        CRLF.join(text_part) + CRLF + CRLF + transfer_encoded(body, charset, encoding),
        CRLF.join([f'Content-Type: application/octet-stream; name="{encoded_name}"',
                   "Content-Transfer-Encoding: base64",
                   f'Content-Disposition: attachment; filename="{encoded_name}"']) + CRLF + CRLF
        + base64.encodebytes(data).decode("ascii").replace("\n", CRLF),
    ]
    return (CRLF.join(lines) + CRLF + CRLF + "This is a multi-part message in MIME format." + CRLF + CRLF
            + "".join(f"--{boundary}{CRLF}{part}{CRLF}" for part in parts) + f"--{boundary}--{CRLF}")


def write_message(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = text.encode("cp932") if isinstance(text, str) else text
    with open(path, "wb") as file:
        file.write(data)


def write_sample(out):
    start = datetime.datetime(2009, 8, 1, 9, 0, 0)
    counters = {}
    for number, (folder, sender, to, cc, subject, body, style) in enumerate(SAMPLE_MESSAGES, 1):
        counters[folder] = counters.get(folder, 0) + 1
        when = start + datetime.timedelta(hours=7 * number, minutes=13 * number)
        text = message_text(number, when, sender, to, subject, body, cc, style, mailer=number,
                            headers_only=not body)
        write_message(os.path.join(out, "Account", *folder.split("/"), f"{counters[folder]:04d}.eml"), text)
    for number, (folder, sender, to, subject, body, kind, attachment) in enumerate(SAMPLE_MIME_MESSAGES,
                                                                                  len(SAMPLE_MESSAGES) + 1):
        counters[folder] = counters.get(folder, 0) + 1
        when = start + datetime.timedelta(hours=7 * number, minutes=13 * number)
        text = mime_message_text(number, when, sender, to, subject, body, kind, mailer=number, attachment=attachment)
        write_message(os.path.join(out, "Account", *folder.split("/"), f"{counters[folder]:04d}.eml"), text)
    # An empty file, and a folder without messages.
    write_message(os.path.join(out, "Account", "taro", "受信箱", f"{counters['taro/受信箱'] + 1:04d}.eml"), b"")
    counters["taro/受信箱"] += 1
    write_sample_conversations(out, counters, start, len(SAMPLE_MESSAGES) + len(SAMPLE_MIME_MESSAGES) + 1)
    os.makedirs(os.path.join(out, "Account", "taro", "ゴミ箱"), exist_ok=True)
    with open(os.path.join(out, "Account", "taro", "ゴミ箱", ".keep"), "wb"):
        pass  # keeps the empty folder in the repository; not a message


def write_sample_conversations(out, counters, start, first_number):
    """The sample's conversations (conversations.SAMPLE_CONVERSATIONS), numbered and dated after its other
    messages; a message in several folders is the same file in each."""
    ids = {}
    for number, (key, folders, sender, to, cc, subject, body, domain, mailer, links) in enumerate(
            SAMPLE_CONVERSATIONS, first_number):
        when = start + datetime.timedelta(hours=7 * number, minutes=13 * number)
        ids[key] = message_id(number, when, domain)
        lines = link_headers(links[0], ids[links[1]], [ids[k] for k in links[2]]) if links else []
        text = message_text(number, when, sender, to, subject, body, cc, "jis", mailer=mailer, domain=domain,
                            links=lines)
        for folder in folders:
            counters[folder] = counters.get(folder, 0) + 1
            write_message(os.path.join(out, "Account", *folder.split("/"), f"{counters[folder]:04d}.eml"), text)


CORPUS_FOLDERS = ["taro/受信箱", "taro/受信箱/2008", "taro/受信箱/2009", "taro/送信済み", "taro/仕事",
                  "taro/仕事/プロジェクト", "taro/仕事/プロジェクト/設計", "taro/仕事/プロジェクト/試験",
                  "taro/Archive (2009)", "hanako/受信箱", "hanako/Mailing Lists", "hanako/Mailing Lists/dev",
                  "hanako/送信済み"]


def corpus_body(rng, japanese):
    sentences = JAPANESE_SENTENCES if japanese else ENGLISH_SENTENCES
    paragraphs = []
    for _ in range(rng.randint(1, 12)):
        paragraphs.append(("" if japanese else " ").join(rng.choice(sentences) for _ in range(rng.randint(1, 6))))
    if rng.random() < 0.2:
        paragraphs.append("\n".join("> " + rng.choice(sentences) for _ in range(rng.randint(2, 8))))
    return "\n\n".join(paragraphs) + "\n"


def _heavy_vocabularies():
    """Words of running text for --heavy bodies, most frequent first: made-up English words of two to four
    syllables, and Japanese words of two or three kanji of JIS level 1 (every one of them in code page 932 and in
    ISO-2022-JP) or of katakana."""
    rng = random.Random(26)
    syllables = [c + v for c in "bdfghklmnprstvwz" for v in "aeiou"] + ["ch" + v for v in "aeiou"]
    english = sorted({"".join(rng.choice(syllables) for _ in range(rng.randint(2, 4))) for _ in range(6000)})
    kanji = [bytes([lead, trail]).decode("cp932") for lead in range(0x88, 0x98)
             for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)) if (lead, trail) >= (0x88, 0x9F)]
    katakana = [chr(c) for c in range(ord("ア"), ord("ン") + 1)]
    japanese = sorted({"".join(rng.choice(kanji) for _ in range(rng.randint(2, 3))) for _ in range(5000)}
                      | {"".join(rng.choice(katakana) for _ in range(rng.randint(3, 5))) + "ー" for _ in range(1000)})
    rng.shuffle(english)
    rng.shuffle(japanese)
    return english, japanese


HEAVY_ENGLISH, HEAVY_JAPANESE = _heavy_vocabularies()


def _zipf(size):
    """Cumulative weights of words whose frequency falls with their rank, as in running text."""
    return list(itertools.accumulate(1 / rank for rank in range(1, size + 1)))


HEAVY_WEIGHTS = {id(HEAVY_ENGLISH): _zipf(len(HEAVY_ENGLISH)), id(HEAVY_JAPANESE): _zipf(len(HEAVY_JAPANESE))}
PARTICLES = ["は", "が", "を", "に", "の", "と", "で", "から", "まで", "について"]


def heavy_body(rng, japanese):
    """100 to 600 words in sentences of 5 to 15 words, paragraphs of 2 to 6 sentences."""
    vocabulary = HEAVY_JAPANESE if japanese else HEAVY_ENGLISH
    words = rng.choices(vocabulary, cum_weights=HEAVY_WEIGHTS[id(vocabulary)], k=rng.randint(100, 600))
    sentences = []
    while words:
        length = rng.randint(5, 15)
        sentence, words = words[:length], words[length:]
        if japanese:
            sentences.append("".join(word + rng.choice(PARTICLES) for word in sentence[:-1]) + sentence[-1] + "。")
        else:
            sentences.append(" ".join(sentence).capitalize() + ".")
    paragraphs = []
    while sentences:
        count = rng.randint(2, 6)
        paragraphs.append(("" if japanese else " ").join(sentences[:count]))
        sentences = sentences[count:]
    return "\n\n".join(paragraphs) + "\n"


# The share of each kind of message in a --mime corpus; the rest are 8bit code page 932 as without --mime.
MIME_MIX = [("jis", 0.40), ("base64", 0.12), ("qp", 0.08), ("multipart", 0.10)]


def mime_kind(rng, body):
    """The kind of a --mime corpus message, or None for 8bit; a body that ISO-2022-JP cannot carry (vendor
    characters such as ①) goes as UTF-8 in base64, as mail programs send it."""
    draw = rng.random()
    for kind, share in MIME_MIX:
        if draw < share:
            if kind in ("jis", "multipart"):
                try:
                    body.encode("iso2022_jp")
                except UnicodeEncodeError:
                    return "base64"
            return kind
        draw -= share
    return None


def write_corpus(out, count, seed, mime=False, heavy=False, attachments=True):
    rng = random.Random(seed)
    mime_rng = random.Random(seed + 1)  # its own draws, so that the messages are those of the corpus without --mime
    # The first folder holds a third of the messages, and never fewer than 260 when there are that many.
    big = min(count, max(count // 3, 260))
    folders = [CORPUS_FOLDERS[0]] * big + [CORPUS_FOLDERS[1 + i % (len(CORPUS_FOLDERS) - 1)]
                                           for i in range(count - big)]
    counters = {}
    start = datetime.datetime(2008, 1, 1, 0, 0, 0)
    people = list(PEOPLE)
    styles = ["jis", "jis", "sjis", "utf8", "raw"]
    replies = CorpusReplies(seed + 2)
    for number, folder in enumerate(folders, 1):
        counters[folder] = counters.get(folder, 0) + 1
        japanese = rng.random() < (0.5 if heavy else 0.7)
        sender, recipient = rng.sample(people, 2)
        subject_sentences = JAPANESE_SENTENCES if japanese else ENGLISH_SENTENCES
        subject = rng.choice(subject_sentences).rstrip("。.")[:30] + f" ({number})"
        when = start + datetime.timedelta(minutes=17 * number + rng.randint(0, 16))
        subject, links = replies.plan(number, subject)
        replies.written(number, message_id(number, when))
        body = heavy_body(rng, japanese) if heavy else corpus_body(rng, japanese)
        text = message_text(number, when, sender, [recipient], subject, body, style=rng.choice(styles),
                            mailer=rng.randrange(len(MAILERS)), links=links)
        kind = mime_kind(mime_rng, body) if mime else None
        if kind:
            attachment = None
            if kind == "multipart":
                attachment = (f"資料{number}.pdf", mime_rng.randbytes(mime_rng.randint(1024, 24 * 1024)))
                if not attachments:
                    kind, attachment = "jis", None  # the same text sent without its file; later draws unchanged
            text = mime_message_text(number, when, sender, [recipient], subject, body, kind,
                                     mailer=number, attachment=attachment, links=links)
        write_message(os.path.join(out, "Account", *folder.split("/"), f"{counters[folder]:05d}.eml"), text)
    for folder in CORPUS_FOLDERS:  # folders that got no message still exist
        os.makedirs(os.path.join(out, "Account", *folder.split("/")), exist_ok=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    kind = parser.add_mutually_exclusive_group(required=True)
    kind.add_argument("--sample", action="store_true", help="the bundled sample store")
    kind.add_argument("--messages", type=int, metavar="N", help="a generated corpus of N messages")
    parser.add_argument("--out", required=True, help="the store folder to write (replaced when it exists)")
    parser.add_argument("--seed", type=int, default=2009, help="seed of a generated corpus")
    parser.add_argument("--mime", action="store_true",
                        help="a generated corpus with messages as mail programs send them (ISO-2022-JP, base64 and "
                             "quoted-printable UTF-8, multipart with attachments) beside 8bit ones")
    parser.add_argument("--without-attachments", action="store_true",
                        help="with --mime: the messages that would carry a file carry none (ISO-2022-JP text)")
    parser.add_argument("--heavy", action="store_true",
                        help="a generated corpus of text-heavy messages (100 to 600 words, half of them Japanese)")
    args = parser.parse_args()
    if args.messages is not None and args.messages < 0:
        parser.error("--messages must not be negative")
    if args.mime and args.sample:
        parser.error("--mime is for a generated corpus; the sample store has its MIME messages already")
    if args.without_attachments and not args.mime:
        parser.error("--without-attachments is for a --mime corpus")
    if args.heavy and args.sample:
        parser.error("--heavy is for a generated corpus")
    if os.path.exists(args.out):
        if not os.path.isdir(os.path.join(args.out, "Account")) and os.listdir(args.out):
            parser.error(f"{args.out} exists and is no mail store; not replacing it")
        shutil.rmtree(args.out)
    os.makedirs(os.path.join(args.out, "Account"))
    if args.sample:
        write_sample(args.out)
    else:
        write_corpus(args.out, args.messages, args.seed, args.mime, args.heavy, not args.without_attachments)
    return 0


if __name__ == "__main__":
    sys.exit(main())
