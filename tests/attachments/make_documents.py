#!/usr/bin/python3
"""Makes the attached documents that the readers' tests read, with the producers people use: python-docx,
openpyxl and XlsxWriter (Debian's python3-docx, python3-openpyxl, python3-xlsxwriter) and LibreOffice, headless
(libreoffice-writer-nogui, -calc-nogui, -impress-nogui). The documents are committed; this script only remakes them.

Usage: tests/attachments/make_documents.py [output folder, default: beside this script]
"""
import os
import shutil
import subprocess
import sys
import tempfile

import docx
import openpyxl
import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))


def minutes_docx(path):
    document = docx.Document()
    document.add_heading("企画会議 議事録", level=1)
    document.add_paragraph("日時：2024年4月15日（月）14:00〜15:30")
    decision = document.add_paragraph()
    decision.add_run("決定事項").bold = True
    decision.add_run("：新製品の価格を12,800円とする。")
    owner = document.add_paragraph("担当\t山田太郎")
    owner.add_run().add_break()
    owner.add_run("期限\t5月末")
    table = document.add_table(rows=2, cols=3)
    for cell, text in zip(table.rows[0].cells + table.rows[1].cells,
                          ["品名", "数量", "単価", "ノートパソコン", "3", "98,000円"]):
        cell.text = text
    document.add_paragraph('A&B社 <重要> "引用"')
    document.save(path)


def estimate_xlsx(path):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "見積書"
    for row in [["品名", "単価", "数量", "金額"], ["ボールペン", 120, 10, "=B2*C2"], ["ノート", 250, 4, "=B3*C3"],
                ["合計", None, None, "=SUM(D2:D3)"], ["税込 12,800円"]]:
        sheet.append(row)
    notes = workbook.create_sheet("備考")
    notes.append(["納期：ご発注後2週間"])
    notes.append(["振込先：みずほ銀行"])
    workbook.save(path)


def inline_xlsx(path):
    # XlsxWriter writes strings inline, not shared, when it keeps little in memory.
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("請求書")
    sheet.write_string(0, 0, "請求金額")
    sheet.write_number(0, 1, 12800)
    sheet.write_string(1, 0, "お支払期限：6月30日")
    workbook.close()


PRESENTATION = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation>{pages}</office:presentation></office:body>
</office:document>
"""
PAGE = """<draw:page draw:name="{name}">
 <draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">
  <draw:text-box><text:p>{title}</text:p></draw:text-box></draw:frame>
 <draw:frame presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="24cm" svg:height="12cm">
  <draw:text-box>{body}</draw:text-box></draw:frame>
 <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm">
  <draw:text-box><text:p>{notes}</text:p></draw:text-box></draw:frame></presentation:notes>
</draw:page>"""
SLIDES = [
    ("表紙", "新サービス提案書", ["株式会社サンプル 営業部"], "挨拶の後に概要を説明する"),
    ("料金", "料金プラン", ["月額 12,800円", "初期費用 無料"], "競合との比較を口頭で補足"),
]


def proposal_fodp(path):
    pages = "".join(PAGE.format(name=name, title=title, notes=notes,
                                body="".join(f"<text:p>{line}</text:p>" for line in body))
                    for name, title, body, notes in SLIDES)
    with open(path, "w", encoding="utf-8") as out:
        out.write(PRESENTATION.format(pages=pages))


def convert(source, target_format, out_dir, profile):
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                    target_format, "--outdir", out_dir, source], check=True, stdout=subprocess.DEVNULL)


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else HERE)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        minutes_docx(os.path.join(out, "minutes.docx"))
        estimate_xlsx(os.path.join(out, "estimate.xlsx"))
        inline_xlsx(os.path.join(out, "invoice-inline.xlsx"))
        proposal_fodp(os.path.join(work, "proposal.fodp"))
        convert(os.path.join(out, "minutes.docx"), "odt", out, profile)
        convert(os.path.join(out, "minutes.docx"), "html", out, profile)
        convert(os.path.join(out, "estimate.xlsx"), "ods", out, profile)
        # LibreOffice's own .xlsx keeps the formulas' results; its CSV is in Shift_JIS (its encoding 64).
        os.makedirs(os.path.join(work, "calc"))
        convert(os.path.join(out, "estimate.ods"), "xlsx", os.path.join(work, "calc"), profile)
        shutil.move(os.path.join(work, "calc", "estimate.xlsx"), os.path.join(out, "estimate-libreoffice.xlsx"))
        convert(os.path.join(out, "estimate.xlsx"), "csv:Text - txt - csv (StarCalc):44,34,64", out, profile)
        os.rename(os.path.join(out, "estimate.csv"), os.path.join(out, "estimate-sjis.csv"))
        convert(os.path.join(work, "proposal.fodp"), "odp", out, profile)
        convert(os.path.join(work, "proposal.fodp"), "pptx", out, profile)


if __name__ == "__main__":
    main()
