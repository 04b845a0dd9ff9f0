// The attached files of a message when their text is read: which parts are files (in the structures mail programs
// send), what each gives, which messages have any (the test the source stamp makes), and what is noted when a file
// cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "attached_files_mail.h"
#include "attachment_fixtures.h"
#include "mail/attached_files.h"
#include "mail/mime_message.h"

namespace {
using attached_files_mail::Close;
using attached_files_mail::FilePart;
using attached_files_mail::kDocxType;
using attached_files_mail::kMinutesFirstLine;
using attached_files_mail::Part;
using attached_files_mail::WithFiles;
using attachment_fixtures::Base64;
using attachment_fixtures::Fixture;

// One row of the table the first two tests share: a raw message and what reading it with files
// should give. The names can come from the media type, as "(image/png)" for an unnamed image, or
// from a header field of the message, and such names never show up among hiddenTexts; that is why
// names and hiddenTexts can differ.
struct FileCase {
  const char* what;
  std::string raw;
  std::string text;                      // the message's text
  std::vector<std::string> hiddenTexts;  // what the walk adds after the subject
  std::vector<std::string> names;        // of the files, in order
  std::vector<std::string> textStarts;   // the first line of each file's text ("" for none)
};

// Both fixtures are base64-encoded once here and used as part contents. The three cases whose
// names are empty (an inline-forwarded message, text parts alone, a plain message) are the ones
// the second test also compares with and without reading files.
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

// For each case the test checks the text, the hidden texts, the name and first line of each file,
// that no notes were made, and that HasAttachedFiles on the raw bytes agrees with whether any file
// was found.
TEST(AttachedFiles, EachPartThatIsAFileGivesItsNameAndText) {
  const AttachmentReading reading;
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.what);
    // One AttachmentReading serves every case; ReadMimeMessage takes it by pointer, and the second
    // test passes null to read no files.
    const DecodedMessage message = ReadMimeMessage(c.raw, &reading);
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.hiddenTexts, c.hiddenTexts);
    std::vector<std::string> names, textStarts;
    for (const AttachedFile& file : message.files) {
      names.push_back(file.name);
      // Keeps the text up to and including its first line break: "企画会議 議事録\n日時..." gives "企画会議
      // 議事録\n". With no break, find gives npos and npos + 0 keeps the whole text, so "メモの本文" stays
      // whole and an empty text gives "".
      textStarts.push_back(file.text.substr(0, file.text.find('\n') + (file.text.find('\n') != std::string::npos)));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(textStarts, c.textStarts);
    // The streamed message is evaluated only when the expectation fails, so front() is only called
    // on a non-empty vector.
    EXPECT_TRUE(message.notes.empty()) << message.notes.front();
    // The messages whose documents the files change are those the stamp tells apart.
    EXPECT_EQ(HasAttachedFiles(c.raw), !c.names.empty());
  }
}

// Read with a null AttachmentReading, every case must list no files. Where a case has no files,
// its text and hidden texts must match a read with files, so turning file reading on leaves such
// messages as they were.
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
  // Records each request as "name type bytes" so the test can check which files reached it and in
  // what order. Only "broken.pdf" fails, with a reason the caller must turn into a note; every
  // other file gets the same fixed text.
  AttachmentText Read(std::string_view bytes, std::string_view fileName, std::string_view contentType) override {
    asked.push_back(std::string(fileName) + " " + std::string(contentType) + " " + std::string(bytes));
    if (fileName == "broken.pdf") return {AttachmentOutcome::kFailed, AttachmentKind::kUnknown, "", "filter crashed"};
    return {AttachmentOutcome::kText, AttachmentKind::kUnknown, "請求書 12,800円", ""};
  }
  // Filled in call order and read after ReadMimeMessage returns.
  std::vector<std::string> asked;
};

// The two PDFs go to the external reader, while the Word document is read by the built-in reader
// and never reaches it. The failed file is still listed, with empty text, and its reason comes
// back as a note that begins with the quoted file name.
TEST(AttachedFiles, AskTheExternalReaderOnlyForKindsNoBuiltInReaderKnowsAndNoteItsFailures) {
  FakeExternalReader external;
  AttachmentReading reading;
  // The reading holds the reader by pointer, so external must outlive the ReadMimeMessage call
  // below.
  reading.external = &external;
  const DecodedMessage message =
      ReadMimeMessage(WithFiles({FilePart("invoice.pdf", "application/pdf", "%PDF-1.4 invoice"),
                                 FilePart("broken.pdf", "application/pdf", "%PDF-1.4 broken"),
                                 FilePart("minutes.docx", kDocxType, Fixture("minutes.docx"))}),
                      &reading);
  // The recorded bytes are the originals, not the base64 that FilePart wrote, so the external
  // reader receives decoded content.
  EXPECT_EQ(external.asked, (std::vector<std::string>{"invoice.pdf application/pdf %PDF-1.4 invoice",
                                                      "broken.pdf application/pdf %PDF-1.4 broken"}));
  ASSERT_EQ(message.files.size(), 3u);
  EXPECT_EQ(message.files[0].text, "請求書 12,800円");
  EXPECT_EQ(message.files[1].text, "");
  EXPECT_EQ(message.files[2].text.substr(0, kMinutesFirstLine.size()), kMinutesFirstLine);
  EXPECT_EQ(message.notes, std::vector<std::string>{"attachment \"broken.pdf\": filter crashed"});
}

// Each case puts one file in a message of its own, so the single file and single note can be
// checked without telling files apart.
TEST(AttachedFiles, AMalformedOrOversizedFileGivesANoteNamingItAndNoText) {
  const std::string docx = Fixture("minutes.docx");
  struct Case {
    const char* what;
    std::string part;
    std::string note;  // the note must begin with it
  };
  // A name given as an encoded-word is expected decoded in the note, and a control byte in a name
  // shows there as '?'. The damaged case overwrites bytes 200 to 599 with 400 'x' and keeps the
  // length. "a\x01" "b.docx" is split because a hex escape takes every hex digit after it, so
  // "\x01b" would be a single escape.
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
    // rfind from position 0 returns 0 only when the note starts with the expected prefix; the
    // reader's reason after it is not checked.
    EXPECT_EQ(message.notes[0].rfind(c.note, 0), 0u) << message.notes[0];
  }
}

}  // namespace
