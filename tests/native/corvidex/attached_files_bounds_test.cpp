// What the attached files of a message may cost when their text is read: the text and the work a message's files
// are bounded to, the heap the largest file of the most text takes, a file that runs out of memory, and the work of
// files that fail after extracting.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "attached_files_mail.h"
#include "attachment_fixtures.h"
#include "attachments/zip_builder.h"
#include "heap_peak.h"
#include "mail/attached_files.h"
#include "mail/mime_message.h"

namespace {
using attached_files_mail::FilePart;
using attached_files_mail::kDocxType;
using attached_files_mail::kMinutesFirstLine;
using attached_files_mail::Part;
using attached_files_mail::WithFiles;
using attachment_fixtures::Base64;
using attachment_fixtures::Fixture;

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
