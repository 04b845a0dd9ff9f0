#!/usr/bin/env python3
"""Benchmark of what Corvidex.conf's attachments=text costs the index job under Wine (figures, not a test).

Two stores, each indexed by the mail client stand-in with Corvidex.dll built with CORVIDEX_TICK_STATS (run.py builds
it) and the real full-text library (the stand-in's where the build has none), with decode=mime and reindex=changed,
without and with attachments=text, alternately, --repeat times each into a new index; the best run of each is shown.

1. Mail without attachments (make_store.py --mime --without-attachments: ISO-2022-JP, base64 and quoted-printable
   UTF-8 and 8bit mail, as in the --decode benchmark, with no file in any message): wall time and the client
   process's processor seconds, and what the setting adds to them. What it can add: a look at each message's
   structure for files, for its source stamp.
2. Mail with large attached documents (generated here: Word documents of --paragraphs paragraphs and spreadsheets of
   as many rows of shared strings and numbers, one a message, base64): the job's time with and without reading them,
   the attached documents read a second and the MB/s of their text (text over the time the setting adds, which holds
   reading, decoding and the library's put of the text), and the longest the job kept the thread from the progress
   dialog between two of its turns ("longest run" of the summary box: how long the dialog could not answer).
3. The costliest mail to read within the limits (--costliest messages, each with two Word documents of about 30 MB of
   markup without a word, as much as the bound on one message's files lets be read): the time a message and the
   longest run.

Usage: MAILINDEX_BUILD=build/win64 bench/jobs/attachments.py [--repeat N] [--paragraphs N] [--documents N]
       [--costliest N] [sizes]
"""
import argparse
import base64
import shutil
import sys
import urllib.parse

import run  # the job benchmark's helpers: the stores, the tick-stats plug-in, the client runs

import winenv  # noqa: E402  (run.py put tests/wine on the path)
from ooxml_builder import DOCX, RELATIONSHIP, XLSX, package, rels  # noqa: E402

CONF = "index={index}\ndecode=mime\nreindex=changed\n"


def docx(paragraphs):
    """A Word document of paragraphs of runs with properties, as word processors write them."""
    body = "".join(f'<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>第{n}項</w:t></w:r>'
                   f'<w:r><w:t xml:space="preserve"> 見積金額は{n * 100}円、納期は{n % 28 + 1}日です。</w:t></w:r></w:p>'
                   for n in range(paragraphs))
    return package({
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Override PartName="/word/document.xml" ContentType="application/'
                               'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
        "_rels/.rels": rels([("rId1", "officeDocument", "word/document.xml")]),
        "word/document.xml": '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
                             f'wordprocessingml/2006/main"><w:body>{body}</w:body></w:document>',
    })


def xlsx(rows):
    """A spreadsheet of rows of a shared string and two numbers."""
    strings = "".join(f"<si><t>品目{n} 見積</t></si>" for n in range(rows))
    cells = "".join(f'<row r="{n + 1}"><c r="A{n + 1}" t="s"><v>{n}</v></c><c r="B{n + 1}"><v>{n * 120}</v></c>'
                    f'<c r="C{n + 1}"><v>{n % 50}</v></c></row>' for n in range(rows))
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    return package({
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"/>',
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml": f'<?xml version="1.0"?><workbook xmlns="{main}" xmlns:r="{RELATIONSHIP}"><sheets>'
                           '<sheet name="見積" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": rels([("rId1", "worksheet", "worksheets/sheet1.xml"),
                                            ("rId2", "sharedStrings", "sharedStrings.xml")]),
        "xl/sharedStrings.xml": f'<?xml version="1.0"?><sst xmlns="{main}" count="{rows}">{strings}</sst>',
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0"?><worksheet xmlns="{main}"><sheetData>{cells}</sheetData>'
                                    '</worksheet>',
    })


def markup_docx(size):
    """A Word document whose main part is about size bytes of markup without a word: the costliest to read within
    the readers' limits (no text limit stops the reading early), varied enough not to pass as a ZIP bomb."""
    paragraphs, length, n = [], 0, 0
    while length < size:
        paragraph = (f'<w:p><w:pPr><w:spacing w:before="{n * 7919 % 1000003}"/></w:pPr>'
                     f'<w:bookmarkStart w:id="{n}" w:name="b"/></w:p>')
        paragraphs.append(paragraph)
        length += len(paragraph)
        n += 1
    return package({
        "_rels/.rels": rels([("rId1", "officeDocument", "word/document.xml")]),
        "word/document.xml": '<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/'
                             f'wordprocessingml/2006/main"><w:body>{"".join(paragraphs)}</w:body></w:document>',
    })


def text_bytes(paragraphs):
    """The bytes of text the readers give of the Word document and of the spreadsheet, each cut at 1 MiB."""
    words = sum(len(f"第{n}項 見積金額は{n * 100}円、納期は{n % 28 + 1}日です。\n".encode()) for n in range(paragraphs))
    cells = len("見積\n".encode()) + sum(len(f"品目{n} 見積\t{n * 120}\t{n % 50}\n".encode()) for n in range(paragraphs))
    return min(words, 1 << 20), min(cells, 1 << 20)


def file_store(name, count, files_of):
    """A store of count messages; files_of(n) gives message n's files as (name, media type, bytes)."""
    store = run.WORK / name
    if store.exists():
        return store
    folder = store / "Account" / "taro" / "受信箱"
    folder.mkdir(parents=True)
    for n in range(count):
        text = ("Subject: =?UTF-8?B?6KaL56mN?=\r\nMIME-Version: 1.0\r\n"
                "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                f"Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\nmessage {n}\r\n")
        for file_name, media_type, data in files_of(n):
            encoded = base64.encodebytes(data).decode("ascii").replace("\n", "\r\n")
            text += (f"--b\r\nContent-Type: {media_type}\r\nContent-Transfer-Encoding: base64\r\n"
                     f"Content-Disposition: attachment; filename*=UTF-8''{urllib.parse.quote(file_name)}\r\n\r\n"
                     + encoded)
        (folder / f"{n:05d}.eml").write_bytes((text + "--b--\r\n").encode("ascii"))
    return store


def document_store(count, paragraphs):
    """A store of count messages, each with a large Word document or spreadsheet (alternately)."""
    files = [("見積明細.docx", DOCX, docx(paragraphs)), ("見積明細.xlsx", XLSX, xlsx(paragraphs))]
    return file_store(f"store-documents-{count}-{paragraphs}", count, lambda n: [files[n % 2]])


def costliest_store(count):
    """A store of count messages, each with as much markup as the bound on one message's files lets be read."""
    files = [(f"markup{i}.docx", DOCX, markup_docx(30 << 20)) for i in range(2)]
    return file_store(f"store-costliest-{count}", count, lambda n: files)


def best_runs(programs, plugin_dll, store, repeat):
    """{setting: the figures of its fastest run} for attachments absent ("") and "text"."""
    best = {}
    for _ in range(repeat):
        for setting in ["", "text"]:
            def conf_of(database, setting=setting):
                text = CONF.format(index=winenv.winpath(database))
                return (text + (f"attachments={setting}\n" if setting else "")).encode("cp932")
            figures, plugins = run.index_job(programs, plugin_dll, store, conf_of)
            if setting not in best or figures["time"] < best[setting]["time"]:
                best[setting] = figures
            shutil.rmtree(plugins, ignore_errors=True)
    return best


def without_attachments(programs, plugin_dll, sizes, repeat):
    print("Mail without attachments: the index job without and with attachments=text")
    print(f"{'attachments':11} {'messages':>9} {'job s':>8} {'cpu s':>8} {'library s':>9} {'documents':>9}")
    for size in sizes:
        store = run.make_store(size, mime=True, without_attachments=True)
        best = best_runs(programs, plugin_dll, store, repeat)
        for setting in ["", "text"]:
            f = best[setting]
            print(f"{setting or 'absent':11} {size:9d} {f['time']:8.3f} {f['cpu']:8.3f} {f['database'] / 1000:9.3f} "
                  f"{f['doc num']:9.0f}", flush=True)
        print(f"{'':11} {'':9} attachments=text adds {100 * (best['text']['time'] / best['']['time'] - 1):+.1f}% "
              f"to the job's time, {100 * (best['text']['cpu'] / best['']['cpu'] - 1):+.1f}% to its processor "
              f"seconds (best of {repeat})", flush=True)


def large_documents(programs, plugin_dll, count, paragraphs, repeat):
    store = document_store(count, paragraphs)
    words, cells = text_bytes(paragraphs)
    text = words * ((count + 1) // 2) + cells * (count // 2)
    best = best_runs(programs, plugin_dll, store, repeat)
    print(f"\nMail with large attached documents: {count} messages, each one .docx or .xlsx of {paragraphs} "
          f"paragraphs or rows ({words / 1e6:.2f} and {cells / 1e6:.2f} MB of text)")
    print(f"{'attachments':11} {'job s':>8} {'cpu s':>8} {'library s':>9} {'longest run ms':>15} {'peak MiB':>9}")
    for setting in ["", "text"]:
        f = best[setting]
        print(f"{setting or 'absent':11} {f['time']:8.3f} {f['cpu']:8.3f} {f['database'] / 1000:9.3f} "
              f"{f['longest run']:15.0f} {f['peak']:9.1f}")
    added = best["text"]["time"] - best[""]["time"]
    print(f"reading them adds {added:.2f} s: {count / added:.1f} documents/s, "
          f"{text / added / 1e6:.2f} MB/s of attachment text (reading, decoding and the library's "
          f"put; best of {repeat})", flush=True)


def costliest(programs, plugin_dll, count, repeat):
    best = best_runs(programs, plugin_dll, costliest_store(count), repeat)
    print(f"\nThe costliest mail to read within the limits: {count} messages, each with two Word documents of 30 MB "
          "of markup without a word (the bound on one message's files: 64 MiB decoded and extracted)")
    print(f"{'attachments':11} {'job s':>8} {'cpu s':>8} {'longest run ms':>15} {'peak MiB':>9}")
    for setting in ["", "text"]:
        f = best[setting]
        print(f"{setting or 'absent':11} {f['time']:8.3f} {f['cpu']:8.3f} {f['longest run']:15.0f} {f['peak']:9.1f}")
    print(f"reading them adds {(best['text']['time'] - best['']['time']) / count:.2f} s a message "
          f"(best of {repeat})", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sizes", nargs="*", type=int, default=[2000])
    parser.add_argument("--repeat", type=int, default=3, help="runs of each setting (default 3)")
    parser.add_argument("--documents", type=int, default=40, help="messages with a large document (default 40)")
    parser.add_argument("--paragraphs", type=int, default=20000, help="paragraphs or rows a document (default 20000)")
    parser.add_argument("--costliest", type=int, default=10, help="messages of the costliest mail (default 10)")
    parser.add_argument("--plugin", help="measure this Corvidex.dll (built with CORVIDEX_TICK_STATS) instead")
    args = parser.parse_args()
    plugin_dll, dll, programs = run.set_up_measurement(args.plugin)
    print(f"full-text library: {'the real one, ' + str(dll) if dll else 'the stand-in'}")
    without_attachments(programs, plugin_dll, args.sizes, args.repeat)
    if args.documents > 0:  # 0 leaves a part out
        large_documents(programs, plugin_dll, args.documents, args.paragraphs, args.repeat)
    if args.costliest > 0:
        costliest(programs, plugin_dll, args.costliest, args.repeat)
    return 0


if __name__ == "__main__":
    sys.exit(main())
