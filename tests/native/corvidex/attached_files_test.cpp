// The attached files of a message when their text is read: which parts are files (in the structures mail programs
// send), what each gives, which messages have any (the test the source stamp makes), and what is noted when a file
// cannot be read or the message's files give too much text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "attachment_fixtures.h"
#include "attachments/zip_builder.h"
#include "heap_peak.h"
#include "mail/attached_files.h"
#include "mail/mime_message.h"

namespace {
using attachment_fixtures::Base64;
using attachment_fixtures::Fixture;

// A body part: its header lines (each ended here) and its content.
std::string Part(const std::string& boundary, const std::vector<std::string>& headers, const std::string& content) {
  std::string part = "--" + boundary + "\r\n";
  for (const std::string& header : headers) part += header + "\r\n";
  return part + "\r\n" + content + "\r\n";
}

std::string Close(const std::string& boundary) { return "--" + boundary + "--\r\n"; }

const std::string kPlainBody = "Content-Type: text/plain; charset=UTF-8\r\n\r\n見積書を送ります。\r\n";
const std::string kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const std::string kMinutesFirstLine = "企画会議 議事録\n";

struct FileCase {
  const char* what;
  std::string raw;
  std::string text;                      // the message's text
  std::vector<std::string> hiddenTexts;  // what the walk adds after the subject
  std::vector<std::string> names;        // of the files, in order
  std::vector<std::string> textStarts;   // the first line of each file's text ("" for none)
};

std::vector<FileCase> FileCases() {
  const std::string docx = Base64(Fixture("minutes.docx"));
  const std::string xlsx = Base64(Fixture("estimate.xlsx"));
  return {
      {"a Word document under an RFC 2231 name, base64, after the body",
       "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n" +
           Part("b", {"Content-Type: text/plain; charset=UTF-8"}, "見積書を送ります。") +
           Part("b",
                {"Content-Type: " + kDocxType,
                 "Content-Disposition: attachment;\r\n filename*=UTF-8''%E8%AD%B0%E4%BA%8B%E9%8C%B2.docx",
                 "Content-Transfer-Encoding: base64"},
                docx) +
           Close("b"),
       "見積書を送ります。",
       {"議事録.docx"},
       {"議事録.docx"},
       {kMinutesFirstLine}},
      {"a spreadsheet under an encoded-word name, typed as any bytes",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "body") +
           Part("b",
                {"Content-Type: application/octet-stream; name=\"=?UTF-8?B?6KaL56mN5pu4Lnhsc3g=?=\"",
                 "Content-Transfer-Encoding: base64"},
                xlsx) +
           Close("b"),
       "body",
       {"見積書.xlsx"},
       {"見積書.xlsx"},
       {"見積書\n"}},
      {"an image without a name in multipart/related is a file, named by its type",
       "Content-Type: multipart/related; boundary=r\r\n\r\n" +
           Part("r", {"Content-Type: text/html; charset=UTF-8"}, "<p>ロゴです</p>") +
           Part("r", {"Content-Type: image/png", "Content-ID: <logo>", "Content-Transfer-Encoding: base64"},
                "iVBORw0KGgo=") +
           Close("r"),
       "ロゴです",
       {},
       {"(image/png)"},
       {""}},
      {"the files of the alternative whose text is not read are kept",
       "Content-Type: multipart/alternative; boundary=a\r\n\r\n" + Part("a", {"Content-Type: text/plain"}, "plain") +
           Part("a", {"Content-Type: multipart/related; boundary=r"},
                Part("r", {"Content-Type: text/html"}, "<p>html</p>") +
                    Part("r", {"Content-Type: image/gif; name=logo.gif"}, "GIF89a") + Close("r")) +
           Close("a"),
       "plain",
       {"logo.gif"},
       {"logo.gif"},
       {""}},
      {"a named text part is a file, whatever its disposition",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "body") +
           Part("b", {"Content-Type: text/plain; charset=UTF-8", "Content-Disposition: inline; filename=memo.txt"},
                "メモの本文") +
           Close("b"),
       "body",
       {"memo.txt"},
       {"memo.txt"},
       {"メモの本文"}},
      {"an attached message keeps its text in the message's and is a file by its name",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "body") +
           Part("b", {"Content-Type: message/rfc822; name=fwd.eml"}, "Subject: inner\r\n\r\ninner text") + Close("b"),
       "body\ninner text",
       {"fwd.eml", "inner"},
       {"fwd.eml"},
       {""}},
      {"a message forwarded inline is no file",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "body") +
           Part("b", {"Content-Type: message/rfc822"}, "Subject: inner\r\n\r\ninner text") + Close("b"),
       "body\ninner text",
       {"inner"},
       {},
       {}},
      {"files the mail client took out of the message, as its field names them",
       // The client writes its fields in code page 932: 提案書.
       "Content-Type: text/plain\r\nX-Edmax-Attachment-File: "
       "C:\\Edmax\\attach\\\x92\xF1\x88\xC4\x8F\x91.pptx\r\n\r\nbody",
       "body",
       {},
       {"C:\\Edmax\\attach\\提案書.pptx"},
       {""}},
      {"a type of bytes that are no text stands as printable ASCII",
       "Content-Type: mul\x87\x96part/x\r\n\r\nbody",
       "",
       {},
       {"(mul??part/x)"},
       {""}},
      {"a message that is a file",
       "Content-Type: application/pdf; name=a.pdf\r\n\r\n%PDF-1.4",
       "",
       {"a.pdf"},
       {"a.pdf"},
       {""}},
      {"text parts alone are no files",
       "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "one") +
           Part("b", {"Content-Type: text/plain"}, "two") + Close("b"),
       "one\ntwo",
       {},
       {},
       {}},
      {"a plain message", "Subject: s\r\n\r\nbody", "body", {}, {}, {}},
  };
}

TEST(AttachedFiles, EachPartThatIsAFileGivesItsNameAndText) {
  const AttachmentReading reading;
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.what);
    const DecodedMessage message = ReadMimeMessage(c.raw, &reading);
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.hiddenTexts, c.hiddenTexts);
    std::vector<std::string> names, textStarts;
    for (const AttachedFile& file : message.files) {
      names.push_back(file.name);
      textStarts.push_back(file.text.substr(0, file.text.find('\n') + (file.text.find('\n') != std::string::npos)));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(textStarts, c.textStarts);
    EXPECT_TRUE(message.notes.empty()) << message.notes.front();
    // The messages whose documents the files change are those the stamp tells apart.
    EXPECT_EQ(HasAttachedFiles(c.raw), !c.names.empty());
  }
}

TEST(AttachedFiles, WithoutReadingFilesTheMessageReadsAsBefore) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.what);
    const DecodedMessage namesOnly = ReadMimeMessage(c.raw, nullptr);
    EXPECT_TRUE(namesOnly.files.empty());
    // What changes with files read: named text parts move out of the text, names of alternatives not read come in.
    if (c.names.empty()) {
      const AttachmentReading reading;
      const DecodedMessage read = ReadMimeMessage(c.raw, &reading);
      EXPECT_EQ(namesOnly.text, read.text);
      EXPECT_EQ(namesOnly.hiddenTexts, read.hiddenTexts);
    }
  }
}

// A reader of what the built-in ones do not read, as the document filters of the system would be.
class FakeExternalReader : public IExternalAttachmentReader {
 public:
  AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType) override {
    asked.push_back(std::string(fileName) + " " + std::string(contentType) + " " + std::string(bytes));
    if (fileName == "broken.pdf") return {AttachmentOutcome::kFailed, AttachmentKind::kUnknown, "", "filter crashed"};
    return {AttachmentOutcome::kText, AttachmentKind::kUnknown, "請求書 12,800円", ""};
  }
  std::vector<std::string> asked;
};

std::string WithFiles(const std::vector<std::string>& parts) {
  std::string raw = "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "x");
  for (const std::string& part : parts) raw += part;
  return raw + Close("b");
}

std::string FilePart(const std::string& name, const std::string& type, const std::string& bytes) {
  return Part("b",
              {"Content-Type: " + type, "Content-Disposition: attachment; filename=\"" + name + "\"",
               "Content-Transfer-Encoding: base64"},
              Base64(bytes));
}

TEST(AttachedFiles, AskTheExternalReaderOnlyForKindsNoBuiltInReaderKnowsAndNoteItsFailures) {
  FakeExternalReader external;
  AttachmentReading reading;
  reading.external = &external;
  const DecodedMessage message =
      ReadMimeMessage(WithFiles({FilePart("invoice.pdf", "application/pdf", "%PDF-1.4 invoice"),
                                 FilePart("broken.pdf", "application/pdf", "%PDF-1.4 broken"),
                                 FilePart("minutes.docx", kDocxType, Fixture("minutes.docx"))}),
                      &reading);
  EXPECT_EQ(external.asked, (std::vector<std::string>{"invoice.pdf application/pdf %PDF-1.4 invoice",
                                                      "broken.pdf application/pdf %PDF-1.4 broken"}));
  ASSERT_EQ(message.files.size(), 3u);
  EXPECT_EQ(message.files[0].text, "請求書 12,800円");
  EXPECT_EQ(message.files[1].text, "");
  EXPECT_EQ(message.files[2].text.substr(0, kMinutesFirstLine.size()), kMinutesFirstLine);
  EXPECT_EQ(message.notes, std::vector<std::string>{"attachment \"broken.pdf\": filter crashed"});
}

TEST(AttachedFiles, AMalformedOrOversizedFileGivesANoteNamingItAndNoText) {
  const std::string docx = Fixture("minutes.docx");
  struct Case {
    const char* what;
    std::string part;
    std::string note;  // the note must begin with it
  };
  const Case cases[] = {
      {"a Word document cut short",
       FilePart("=?UTF-8?B?5aOK44KM44Gf6K2w5LqL6YyyLmRvY3g=?=", kDocxType, docx.substr(0, docx.size() / 2)),
       "attachment \"壊れた議事録.docx\": "},
      {"a Word document with its bytes damaged",
       FilePart("damaged.docx", kDocxType, docx.substr(0, 200) + std::string(400, 'x') + docx.substr(600)),
       "attachment \"damaged.docx\": "},
      {"a name with a control character",
       FilePart("a\x01"
                "b.docx",
                kDocxType, "PK\x03\x04 not a zip"),
       "attachment \"a?b.docx\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AttachmentReading reading;
    const DecodedMessage message = ReadMimeMessage(WithFiles({c.part}), &reading);
    ASSERT_EQ(message.files.size(), 1u);
    EXPECT_EQ(message.files[0].text, "");
    ASSERT_EQ(message.notes.size(), 1u);
    EXPECT_EQ(message.notes[0].rfind(c.note, 0), 0u) << message.notes[0];
  }
}

TEST(AttachedFiles, TheFilesOfAMessageGiveNoMoreTextThanItsBound) {
  AttachmentReading reading;
  reading.maxMessageTextBytes = 37;
  const std::string text = "あいうえおかきくけこ\nさしすせそ\n";  // 47 bytes
  const DecodedMessage message = ReadMimeMessage(
      WithFiles({FilePart("a.txt", "text/plain; charset=UTF-8", text), FilePart("b.txt", "text/plain", "more")}),
      &reading);
  ASSERT_EQ(message.files.size(), 2u);
  EXPECT_EQ(message.files[0].text, "あいうえおかきくけこ\nさし");  // 37 bytes: cut at a character
  EXPECT_EQ(message.files[1].text, "");
  EXPECT_EQ(message.notes,
            (std::vector<std::string>{
                "attachment \"a.txt\": text cut at 37 bytes",
                "attachment \"b.txt\": not read: the message's attachments gave 37 bytes of text already",
            }));
}

TEST(AttachedFiles, TheFilesOfAMessageTakeNoMoreWorkThanItsBound) {
  const std::string docx = Fixture("minutes.docx");
  const std::size_t inflated = ReadAttachmentText(docx, "a.docx", "").inflatedBytes;
  ASSERT_GT(inflated, 100u);
  struct Case {
    const char* what;
    std::size_t maxWork;
    bool firstRead;                  // the first file gives its text
    std::vector<std::string> notes;  // each note begins with one of them, in order
  };
  const Case cases[] = {
      {"room for both", 2 * (docx.size() + inflated), true, {}},
      {"room for the first only",
       2 * docx.size() + inflated - 1,
       true,
       {"attachment \"b.docx\": not read: " + std::to_string(docx.size()) +
        " bytes, and the message's attachments took "}},
      {"an archive stops extracting at the bound",
       docx.size() + 100,
       false,
       {"attachment \"a.docx\": ", "attachment \"b.docx\": not read: "}},
      {"no room for the first",
       docx.size() - 1,
       false,
       {"attachment \"a.docx\": not read: " + std::to_string(docx.size()) +
            " bytes, and the message's attachments took 0 of ",
        "attachment \"b.docx\": not read: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttachmentReading reading;
    reading.maxMessageWorkBytes = c.maxWork;
    const DecodedMessage message = ReadMimeMessage(
        WithFiles({FilePart("a.docx", kDocxType, docx), FilePart("b.docx", kDocxType, docx)}), &reading);
    ASSERT_EQ(message.files.size(), 2u);
    EXPECT_EQ(message.files[0].text.rfind(kMinutesFirstLine, 0) == 0, c.firstRead) << message.files[0].text;
    ASSERT_EQ(message.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i)
      EXPECT_EQ(message.notes[i].rfind(c.notes[i], 0), 0u) << message.notes[i];
  }
}

// The largest file a reader takes, of the byte that decodes to the most text (0xB1, a half-width katakana of code
// page 932: three bytes of UTF-8 each), sent as it is: the text is cut at the shipped limit as before, and reading
// it takes a bounded part of the heap beyond the message's own bytes, not several copies of three times its size.
TEST(AttachedFiles, TheLargestFileOfTheMostTextTakesBoundedMemory) {
  const std::string hostile(32u << 20, '\xB1');
  struct Case {
    const char* name;
    const char* type;
    std::size_t maxPeak;  // 4 MiB of a text file decoded, 8 MiB of HTML: three bytes of text a byte, and the rest
  };
  const Case cases[] = {{"hostile.txt", "text/plain", 16u << 20}, {"hostile.html", "text/html", 32u << 20}};
  for (const auto& [name, type, maxPeak] : cases) {
    SCOPED_TRACE(name);
    const std::string raw = WithFiles({Part(
        "b", {std::string("Content-Type: ") + type, std::string("Content-Disposition: attachment; filename=") + name},
        hostile)});
    const AttachmentReading reading;
    heap_peak::Reset();
    const DecodedMessage message = ReadMimeMessage(raw, &reading);
    const std::size_t peak = heap_peak::Peak();
    std::printf("%s: heap peak %zu bytes\n", name, peak);
    EXPECT_LT(peak, maxPeak);
    ASSERT_EQ(message.files.size(), 1u);
    EXPECT_EQ(message.files[0].text.size(), (1u << 20) / 3 * 3);
    EXPECT_EQ(message.files[0].text.substr(0, 6), "ｱｱ");
    EXPECT_EQ(message.notes,
              std::vector<std::string>{"attachment \"" + std::string(name) + "\": text cut at 1048576 bytes"});
  }
}

// A file whose reading cannot have the memory it asks for gives no text and a note; the files after it are read.
TEST(AttachedFiles, AFileThatRunsOutOfMemoryIsRefusedAlone) {
  const std::string large(16u << 20, 'a');
  struct Case {
    const char* what;
    std::string part;  // of a.txt
  };
  const Case cases[] = {
      {"in the transfer decoding", FilePart("a.txt", "text/plain", large)},
      {"in the reader",
       Part("b", {"Content-Type: text/plain", "Content-Disposition: attachment; filename=a.txt"}, large)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string raw = WithFiles({c.part, FilePart("b.txt", "text/plain", "見積書")});
    const AttachmentReading reading;
    heap_peak::FailAllocationsOver(4u << 20);
    const DecodedMessage message = ReadMimeMessage(raw, &reading);
    heap_peak::FailAllocationsOver(0);
    ASSERT_EQ(message.files.size(), 2u);
    EXPECT_EQ(message.files[0].text, "");
    EXPECT_EQ(message.files[1].text, "見積書");
    ASSERT_EQ(message.notes.size(), 1u);
    EXPECT_EQ(message.notes[0].rfind("attachment \"a.txt\": ", 0), 0u) << message.notes[0];
    EXPECT_NE(message.notes[0].find("out of memory"), std::string::npos) << message.notes[0];
  }
}

// Archives that each inflate 1 MiB and then fail: what they inflated counts against the message's work all the
// same, so that a message of many of them stops at the bound instead of inflating a gigabyte.
TEST(AttachedFiles, FilesThatFailAfterExtractingCountTheirWork) {
  std::string xml = "<w:document><w:body><w:p><w:r><w:t>";
  xml.resize(1u << 20, 'a');
  struct Case {
    const char* what;
    std::string archive;
  };
  const Case cases[] = {
      {"XML that never closes", MakeZip({{"word/document.xml", xml}})},
      {"a CRC-32 that does not match", MakeZip({{"word/document.xml", xml, 8, 0, false, 0x12345678u}})},
  };
  const std::string head = "Content-Type: " + kDocxType +
                           "\r\nContent-Disposition: attachment; filename=bad.docx\r\n"
                           "Content-Transfer-Encoding: base64\r\n";
  const CMailMessage headers(head.c_str());
  const PartHeaders part = ReadPartHeaders(headers.Headers(), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string content = Base64(c.archive);
    const AttachmentReading reading;
    CAttachedFileReader files(reading);
    std::optional<std::string> first, refusal;
    std::size_t inflatedWhole = 0;  // files that failed as the first did, after inflating all of their 1 MiB
    for (int i = 0; i < 2000 && !refusal; ++i) {
      std::optional<std::string> note;
      files.Read(part, content, note);
      ASSERT_TRUE(note);
      if (!first) first = note;
      if (*note == *first) ++inflatedWhole;
      if (note->find("not read") != std::string::npos) refusal = note;
    }
    // Each file counts its archive's bytes and the 1 MiB it inflated: the 64 MiB stop a few short of 64 files, and
    // what little is left is not enough for another archive to inflate.
    EXPECT_GE(inflatedWhole, 60u);
    EXPECT_LE(inflatedWhole, 64u);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rfind("attachment \"bad.docx\": not read: ", 0), 0u) << *refusal;
    EXPECT_NE(refusal->find("of 67108864 already"), std::string::npos) << *refusal;
  }
}

}  // namespace
