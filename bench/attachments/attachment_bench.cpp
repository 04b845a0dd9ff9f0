// Figures of the attachment readers: for each document of tests/attachments/ (made by real producers), documents per
// second, MB/s of the document's bytes and MB/s of the text it gives; and the same for a large Word document (many
// paragraphs of runs with properties, as Word writes them) and a large spreadsheet (many rows of shared strings and
// numbers), where the text rather than the archive's overhead dominates; and for a document of the most markup the
// limits let through without a word in it, the costliest to read; then the time one read of each hostile document
// (hostile_documents.h) takes, and what it gives.
// Usage: corvidex_attachment_bench [seconds per figure, default 1]
//        corvidex_attachment_bench --write-hostile FOLDER   (writes the hostile documents there as files)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/native/corvidex/attachments/hostile_documents.h"
#include "../../tests/native/corvidex/attachments/zip_builder.h"
#include "mail/attachments/attachment_text.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(MAILINDEX_SOURCE_DIR) + "/tests/attachments/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Measure(const std::string& label, const std::string& bytes, const std::string& name, double seconds) {
  AttachmentLimits limits;
  limits.maxTextBytes = 64u << 20;
  std::size_t documents = 0, text = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    const AttachmentText read = ReadAttachmentText(bytes, name, "", limits);
    if (read.outcome != AttachmentOutcome::kText) {
      std::printf("%-32s no text: %s\n", label.c_str(), read.reason.c_str());
      return;
    }
    text += read.text.size();
    ++documents;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  std::printf("%-32s %8zu bytes %10.0f documents/s %8.1f MB/s in %8.1f MB/s of text\n", label.c_str(), bytes.size(),
              documents / elapsed, documents * bytes.size() / elapsed / 1e6, text / elapsed / 1e6);
}

const char* const kRoot =
    "<Relationships><Relationship Id=\"rId1\" Type=\"t/officeDocument\" Target=\"main.xml\"/></Relationships>";

std::string LargeDocx(int paragraphs) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i) {
    body +=
        "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:rPr><w:rFonts w:hint=\"eastAsia\"/></w:rPr>"
        "<w:t>決定事項：新製品の価格を12,800円とする。</w:t></w:r><w:r><w:t xml:space=\"preserve\"> 第" +
        std::to_string(i) + "項</w:t></w:r></w:p>";
  }
  return MakeZip({{"_rels/.rels", kRoot}, {"main.xml", "<w:document><w:body>" + body + "</w:body></w:document>"}});
}

std::string LargeXlsx(int rows) {
  std::string shared, cells;
  for (int i = 0; i < rows; ++i) {
    shared += "<si><t>ボールペン 品番" + std::to_string(i) + "</t></si>";
    cells += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A1\" t=\"s\"><v>" + std::to_string(i) +
             "</v></c><c r=\"B1\"><v>120</v></c><c r=\"C1\"><v>" + std::to_string(i * 10) + "</v></c></row>";
  }
  const std::string rels =
      "<Relationships><Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"sheet.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"t/sharedStrings\" Target=\"strings.xml\"/></Relationships>";
  return MakeZip({{"_rels/.rels", kRoot},
                  {"_rels/main.xml.rels", rels},
                  {"main.xml", "<workbook><sheets><sheet name=\"見積\" r:id=\"rId1\"/></sheets></workbook>"},
                  {"strings.xml", "<sst>" + shared + "</sst>"},
                  {"sheet.xml", "<worksheet><sheetData>" + cells + "</sheetData></worksheet>"}});
}

// The most a document can cost within the limits: a main part of about the largest entry the readers extract, of
// markup that holds no text (so that no text limit stops the reading early), varied enough not to pass as a bomb.
std::string MarkupOnlyDocx(std::size_t bytes) {
  std::string body;
  for (unsigned i = 0; body.size() < bytes; ++i) {
    body += "<w:p><w:pPr><w:spacing w:before=\"" + std::to_string(i * 7919u % 1000003u) +
            "\"/></w:pPr><w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"b\"/></w:p>";
  }
  return MakeZip({{"_rels/.rels", kRoot}, {"main.xml", "<w:document><w:body>" + body + "</w:body></w:document>"}});
}

// One read of a hostile document with the shipped limits: its time and outcome (no repetition: some cost seconds
// where the readers are not bounded).
void MeasureHostile(const hostile_documents::HostileDocument& document) {
  const Clock::time_point start = Clock::now();
  const AttachmentText read = ReadAttachmentText(document.bytes, document.fileName, "");
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-32s %8zu bytes %10.1f ms, %6.1f MiB inflated: %s\n", document.fileName, document.bytes.size(),
              elapsed * 1e3, read.inflatedBytes / 1048576.0,
              read.outcome == AttachmentOutcome::kText ? "text" : read.reason.c_str());
}

int WriteHostile(const std::string& folder) {
  for (const hostile_documents::HostileDocument& document : hostile_documents::HostileDocuments()) {
    const std::string path = folder + "/" + document.fileName;
    std::ofstream out(path, std::ios::binary);
    out.write(document.bytes.data(), static_cast<std::streamsize>(document.bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-hostile") == 0) return WriteHostile(argv[2]);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  for (const char* file :
       {"minutes.docx", "estimate.xlsx", "estimate-libreoffice.xlsx", "invoice-inline.xlsx", "proposal.pptx",
        "minutes.odt", "estimate.ods", "proposal.odp", "estimate-sjis.csv", "minutes.html"}) {
    const std::string bytes = Fixture(file);
    if (bytes.empty()) {
      std::fprintf(stderr, "%s not found under %s/tests/attachments\n", file, MAILINDEX_SOURCE_DIR);
      return 1;
    }
    Measure(file, bytes, file, seconds);
  }
  Measure("large .docx (20000 paragraphs)", LargeDocx(20000), "large.docx", seconds);
  Measure("large .xlsx (20000 rows)", LargeXlsx(20000), "large.xlsx", seconds);
  Measure("30 MB of markup, no text (.docx)", MarkupOnlyDocx(30u << 20), "markup.docx", seconds);
  for (const hostile_documents::HostileDocument& document : hostile_documents::HostileDocuments()) {
    MeasureHostile(document);
  }
  return 0;
}
