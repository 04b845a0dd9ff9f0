"""Messages made to make their attached files costly to read, and the same messages with one ordinary document
each, for the test and the benchmark of what one such message costs the mail client.

Each kind is small as mail goes (the largest is the HTML file, 32 MiB decoded) and aims at one thing a reader might
do without bound: keep a copy of a long part name per relationship, look relationships up by scanning, keep one
string per shared-string element, inflate archives whose check fails and count nothing, start a helper per file,
decode a whole text file before cutting its text. Each message's body holds a word of its own, which the index must
find whatever became of the files."""
import random
import struct
import zlib

from mime_builder import b64, message, multipart, part, plain_body
from ooxml_builder import DOCX, PPTX, RELATIONSHIP, XLSX, package, rels

LONG_FOLDER = "n" * 60000  # a ZIP entry name may be 65,535 bytes


def word_document(text):
    return ('<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/'
            f'main"><w:body><w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:body></w:document>')


def ordinary_docx(text):
    return package({"_rels/.rels": rels([("rId1", "officeDocument", "word/document.xml")]),
                    "word/document.xml": word_document(text)})


def long_name_docx():
    """The main part in a folder of a 60 KB name, whose .rels holds 10,000 relationships."""
    main = f"word/{LONG_FOLDER}/document.xml"
    return package({
        "_rels/.rels": rels([("rId1", "officeDocument", main)]),
        main: word_document("長い名前の文書"),
        f"word/{LONG_FOLDER}/_rels/document.xml.rels": rels([(f"r{n}", "footnotes", f"f{n}.xml")
                                                            for n in range(10000)]),
    })


def presentation(slide_ids, relationships, extra=None):
    parts = {
        "_rels/.rels": rels([("rId1", "officeDocument", "ppt/presentation.xml")]),
        "ppt/presentation.xml": '<?xml version="1.0"?><p:presentation xmlns:p="http://schemas.openxmlformats.org/'
                                f'presentationml/2006/main" xmlns:r="{RELATIONSHIP}"><p:sldIdLst>'
                                + "".join(f'<p:sldId id="{256 + n}" r:id="{rid}"/>' for n, rid in enumerate(slide_ids))
                                + "</p:sldIdLst></p:presentation>",
        "ppt/_rels/presentation.xml.rels": rels(relationships),
    }
    parts.update(extra or {})
    return package(parts)


def repeated_slide_pptx():
    """20 slide entries that all name one slide in a folder of a 60 KB name, whose .rels holds 10,000
    relationships."""
    slide = f"slides/{LONG_FOLDER}/slide1.xml"
    return presentation([f"rId{n}" for n in range(20)], [(f"rId{n}", "slide", slide) for n in range(20)], {
        f"ppt/{slide}": '<?xml version="1.0"?><p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/'
                        'main" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:p><a:r>'
                        '<a:t>同じスライド</a:t></a:r></a:p></p:sld>',
        f"ppt/slides/{LONG_FOLDER}/_rels/slide1.xml.rels": rels([(f"r{n}", "image", f"i{n}.png")
                                                                 for n in range(10000)]),
    })


def unmatched_slides_pptx():
    """80,000 slide entries whose ids match none of 10,000 relationships."""
    return presentation([f"x{n}" for n in range(80000)], [(f"rId{n}", "slide", f"slides/s{n}.xml")
                                                          for n in range(10000)])


def empty_strings_xlsx():
    """32 MiB of empty shared strings, runs of them parted by a blank at random so that the part compresses about
    100 times (within the readers' ratio for a large part) and not 1,000 times."""
    noise = random.Random(37)
    runs, size = [], 0
    while size < 32 << 20:
        runs.append("<si/>" * (1 + noise.getrandbits(5)) + " \t\r\n"[noise.getrandbits(2)])
        size += len(runs[-1])
    strings = "".join(runs)
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    return package({
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml": f'<?xml version="1.0"?><workbook xmlns="{main}" xmlns:r="{RELATIONSHIP}"><sheets>'
                           '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": rels([("rId1", "worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", "sharedStrings", "sharedStrings.xml")]),
        "xl/sharedStrings.xml": f'<?xml version="1.0"?><sst xmlns="{main}">{strings}</sst>',
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0"?><worksheet xmlns="{main}"><sheetData><row r="1">'
                                    '<c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>',
    })


def bad_crc_docx():
    """A small document whose package relationships inflate to 1 MiB and then fail their CRC-32."""
    relationships = rels([("rId1", "officeDocument", "word/document.xml")])
    padded = relationships[:-len("</Relationships>")] + " " * ((1 << 20) - len(relationships)) + "</Relationships>"
    data = bytearray(package({"_rels/.rels": padded, "word/document.xml": word_document("壊れた関係")}))
    good = struct.pack("<I", zlib.crc32(padded.encode("ascii")))
    bad = struct.pack("<I", zlib.crc32(padded.encode("ascii")) ^ 1)
    assert data.count(good) == 2, "the CRC-32 stands in the local and the central header"
    return bytes(data.replace(good, bad))


def attachment(name, media_type, data):
    return part([f"Content-Type: {media_type}; name=\"{name}\"", "Content-Transfer-Encoding: base64",
                 f"Content-Disposition: attachment; filename=\"{name}\""], b64(data))


def with_files(subject, word, files):
    return message(subject, multipart("mixed", "hostile", [plain_body(f"この便の目印は{word}です")] + files))


# (file name, subject, the body's own word, its files (name, media type, data), the ordinary file instead)
KINDS = [
    ("1-long-name.eml", "長い部品名", "山茶花", lambda: [attachment("a.docx", DOCX, long_name_docx())]),
    ("2-repeated-slide.eml", "同じスライド", "金木犀", lambda: [attachment("a.pptx", PPTX, repeated_slide_pptx())]),
    ("3-unmatched-slides.eml", "合わないスライド", "紫陽花",
     lambda: [attachment("a.pptx", PPTX, unmatched_slides_pptx())]),
    ("4-empty-strings.eml", "空の文字列", "向日葵", lambda: [attachment("a.xlsx", XLSX, empty_strings_xlsx())]),
    ("5-bad-crc.eml", "壊れた書類二千通", "蒲公英",
     lambda: [attachment(f"c{n}.docx", DOCX, data) for n, data in enumerate([bad_crc_docx()] * 2000)]),
    ("6-many-helpers.eml", "一万の添付", "鈴蘭",
     lambda: [part(["Content-Type: application/msword", "Content-Disposition: attachment; filename=\"x.doc\""], "x")
              for _ in range(10000)]),
    ("7-large-html.eml", "大きなHTML", "撫子",
     lambda: [attachment("a.html", "text/html", b"\xb1" * (32 << 20))]),
    ("8-plain.eml", "普通の便", "桔梗", lambda: []),
]


def hostile_messages():
    """[(file name, bytes, the body's word)] of the messages made to hurt."""
    return [(name, with_files(subject, word, files()), word) for name, subject, word, files in KINDS]


def ordinary_messages():
    """The same messages, each with one ordinary Word document where the other has files."""
    return [(name, with_files(subject, word, [attachment("a.docx", DOCX, ordinary_docx(f"{subject}の資料"))]
                              if name != "8-plain.eml" else []), word)
            for name, subject, word, _ in KINDS]
