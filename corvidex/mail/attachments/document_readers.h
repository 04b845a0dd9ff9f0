// The text of the office documents the readers know, read from their archives: paragraphs as lines, table and
// spreadsheet cells separated by tabs, in the order a person reads them.
#pragma once

#include "mail/attachments/read_failure.h"
#include "mail/attachments/text_sink.h"
#include "mail/attachments/zip_archive.h"

// Word processing (.docx): the main document's paragraphs, then its footnotes, endnotes and comments.
ReadStatus ReadDocxText(CZipArchive& archive, CTextSink& sink);
// Spreadsheet (.xlsx): sheet by sheet in the workbook's order, its name and then its cells row by row: shared and
// inline strings, numbers as stored, formulas' results (not the formulas).
ReadStatus ReadXlsxText(CZipArchive& archive, CTextSink& sink);
// Presentation (.pptx): slide by slide in the presentation's order, each slide's text followed by its notes.
ReadStatus ReadPptxText(CZipArchive& archive, CTextSink& sink);
// OpenDocument text, spreadsheet or presentation (.odt, .ods, .odp): the paragraphs and headings of content.xml in
// document order (tables' cells, slides and their notes included).
ReadStatus ReadOdfText(CZipArchive& archive, CTextSink& sink);
