"""Messages as mail programs send them, for the tests' stores: base64 bodies, encoded-word and RFC 2231 names,
multipart entities, a header in code page 932 as the mail client keeps it."""
import base64
import urllib.parse


def b64(data):
    text = base64.b64encode(data).decode("ascii")
    return "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))


def encoded_word(text, charset="UTF-8"):
    return f"=?{charset}?B?{base64.b64encode(text.encode(charset)).decode('ascii')}?="


def rfc2231(text):
    return "UTF-8''" + urllib.parse.quote(text.encode("utf-8"))


def part(headers, body):
    return "".join(f"{header}\r\n" for header in headers) + "\r\n" + body + "\r\n"


def multipart(subtype, boundary, parts):
    return (f"Content-Type: multipart/{subtype}; boundary=\"{boundary}\"\r\n\r\n"
            + "".join(f"--{boundary}\r\n{p}" for p in parts) + f"--{boundary}--\r\n")


def message(subject, body_entity, extra_headers=()):
    """A whole message: its header (the subject an encoded word, other fields in code page 932 as the mail client
    keeps them) and the entity that is its body."""
    head = ["From: Tanaka <tanaka@example.jp>", "To: taro@example.jp", f"Subject: {encoded_word(subject)}",
            "Date: Mon, 15 Apr 2024 10:00:00 +0900", "MIME-Version: 1.0", *extra_headers]
    return ("\r\n".join(head) + "\r\n").encode("cp932") + body_entity.encode("utf-8")


def plain_body(text):
    return part(["Content-Type: text/plain; charset=ISO-2022-JP", "Content-Transfer-Encoding: 7bit"],
                text.encode("iso-2022-jp").decode("ascii"))
