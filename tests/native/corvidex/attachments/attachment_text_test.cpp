// The text of attached files: documents made by real producers (tests/attachments/), text files in the charsets
// mail carries, the kinds found by name and type, and damaged or oversized files refused with a reason.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../attachment_fixtures.h"
#include "mail/attachments/attachment_text.h"
#include "mail/charset/utf8.h"

namespace {
using attachment_fixtures::Fixture;

// Copies text through AppendUtf8Checked and counts it as valid only when the copy comes out
// identical.
bool IsValidUtf8(const std::string& text) {
  std::string checked;
  AppendUtf8Checked(text, checked);
  return checked == text;
}

struct DocumentCase {
  const char* file;
  AttachmentKind kind;
  std::string text;
};

// The minutes as python-docx wrote them, LibreOffice converted them to OpenDocument and HTML.
const std::string kMinutes =
    "企画会議 議事録\n日時：2024年4月15日（月）14:00〜15:30\n決定事項：新製品の価格を12,800円とする。\n"
    "担当\t山田太郎\n期限\t5月末\n品名\n数量\n単価\nノートパソコン\n3\n98,000円\nA&B社 <重要> \"引用\"\n";
// Expected for both presentation fixtures; as in kMinutes, every line ends in '\n', the last one
// included.
const std::string kProposal =
    "新サービス提案書\n株式会社サンプル 営業部\n挨拶の後に概要を説明する\n料金プラン\n月額 12,800円\n初期費用 無料\n"
    "競合との比較を口頭で補足\n";

// Every fixture is passed as application/octet-stream, so its kind has to come from the file name
// or the bytes. The expected texts follow each producer's layout: spreadsheet cells joined by tabs
// within rows, OpenDocument spreadsheet cells one per line, and the HTML minutes with a space
// where the tab was and no final line break.
TEST(AttachmentText, ReadsDocumentsOfRealProducers) {
  const std::vector<DocumentCase> cases = {
      {"minutes.docx", AttachmentKind::kDocx, kMinutes},
      {"minutes.odt", AttachmentKind::kOpenDocument, kMinutes},
      {"minutes.html", AttachmentKind::kHtml,
       "企画会議 議事録\n日時：2024年4月15日（月）14:00〜15:30\n決定事項：新製品の価格を12,800円とする。\n"
       "担当 山田太郎\n期限 5月末\n品名\n数量\n単価\nノートパソコン\n3\n98,000円\nA&B社 <重要> \"引用\""},
      // openpyxl stores formulas without their results; LibreOffice stores the results too.
      {"estimate.xlsx", AttachmentKind::kXlsx,
       "見積書\n品名\t単価\t数量\t金額\nボールペン\t120\t10\nノート\t250\t4\n合計\n税込 12,800円\n"
       "備考\n納期：ご発注後2週間\n振込先：みずほ銀行\n"},
      {"estimate-libreoffice.xlsx", AttachmentKind::kXlsx,
       "見積書\n品名\t単価\t数量\t金額\nボールペン\t120\t10\t1200\nノート\t250\t4\t1000\n合計\t2200\n"
       "税込 12,800円\n備考\n納期：ご発注後2週間\n振込先：みずほ銀行\n"},
      {"invoice-inline.xlsx", AttachmentKind::kXlsx, "請求書\n請求金額\t12800\nお支払期限：6月30日\n"},
      {"estimate.ods", AttachmentKind::kOpenDocument,
       "品名\n単価\n数量\n金額\nボールペン\n120\n10\n1200\nノート\n250\n4\n1000\n合計\n2200\n税込 12,800円\n"
       "納期：ご発注後2週間\n振込先：みずほ銀行\n"},
      {"estimate-sjis.csv", AttachmentKind::kText,
       "品名,単価,数量,金額\nボールペン,120,10,1200\nノート,250,4,1000\n合計,,,2200\n\"税込 12,800円\",,,\n"},
      {"proposal.pptx", AttachmentKind::kPptx, kProposal},
      {"proposal.odp", AttachmentKind::kOpenDocument, kProposal},
  };
  for (const DocumentCase& c : cases) {
    const AttachmentText read = ReadAttachmentText(Fixture(c.file), c.file, "application/octet-stream");
    EXPECT_EQ(read.outcome, AttachmentOutcome::kText) << c.file << ": " << read.reason;
    EXPECT_EQ(read.kind, c.kind) << c.file;
    EXPECT_EQ(read.text, c.text) << c.file;
    EXPECT_EQ(read.reason, "") << c.file;
  }
}

// A known extension decides the kind in any letter case ("見積書.XLSX"), even against another type
// ("提案書.pptx" typed application/vnd.ms-powerpoint, "list.csv" typed application/vnd.ms-excel).
// Without one, the media type decides, compared regardless of case and parameters ("Text/HTML;
// charset=UTF-8"). A trailing dot ("archive.tar.") gives no extension, and PDF and .doc files get
// no kind at all.
TEST(AttachmentText, FindsTheKindByExtensionThenByType) {
  struct KindCase {
    const char* name;
    const char* type;
    AttachmentKind kind;
  };
  const std::vector<KindCase> cases = {
      {"見積書.XLSX", "application/octet-stream", AttachmentKind::kXlsx},
      {"議事録.docx", "", AttachmentKind::kDocx},
      {"提案書.pptx", "application/vnd.ms-powerpoint", AttachmentKind::kPptx},
      {"a.odp", "", AttachmentKind::kOpenDocument},
      {"list.csv", "application/vnd.ms-excel", AttachmentKind::kText},
      {"page.htm", "", AttachmentKind::kHtml},
      {"", "Text/HTML; charset=UTF-8", AttachmentKind::kHtml},
      {"noname", "text/plain; charset=ISO-2022-JP", AttachmentKind::kText},
      {"x.bin", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", AttachmentKind::kDocx},
      {"x", "application/vnd.oasis.opendocument.spreadsheet", AttachmentKind::kOpenDocument},
      {"請求書.pdf", "application/pdf", AttachmentKind::kUnknown},
      {"old.doc", "application/msword", AttachmentKind::kUnknown},
      {"archive.tar.", "application/octet-stream", AttachmentKind::kUnknown},
  };
  for (const KindCase& c : cases) EXPECT_EQ(FindAttachmentKind(c.name, c.type), c.kind) << c.name << " " << c.type;
}

// With a name that has no extension and a generic type, the kind is still found from the archive's
// contents, and the text equals the one read under the real file name.
TEST(AttachmentText, LooksIntoArchivesOfNoKnownNameOrType) {
  for (const char* file : {"minutes.docx", "estimate.xlsx", "proposal.pptx", "minutes.odt"}) {
    const AttachmentText read = ReadAttachmentText(Fixture(file), "添付ファイル", "application/octet-stream");
    EXPECT_EQ(read.outcome, AttachmentOutcome::kText) << file << ": " << read.reason;
    EXPECT_NE(read.kind, AttachmentKind::kUnknown) << file;
    EXPECT_EQ(read.text, ReadAttachmentText(Fixture(file), file, "").text) << file;
  }
}

// A PDF gets kNoReader rather than kFailed, with a reason saying so; this is the case in which the
// mail tests above ask the external reader.
TEST(AttachmentText, LeavesKindsItDoesNotReadToOtherReaders) {
  const AttachmentText pdf = ReadAttachmentText("%PDF-1.4\n...", "請求書.pdf", "application/pdf");
  EXPECT_EQ(pdf.outcome, AttachmentOutcome::kNoReader);
  EXPECT_EQ(pdf.reason, "no built-in reader");
}

struct TextFileCase {
  const char* what;
  std::string bytes;
  const char* name;
  const char* type;
  std::string text;
  std::string reason;
};

// Most cases expect the same three characters by different paths: a charset label is followed, a
// byte order mark wins over a wrong label, unlabelled bytes are detected, and an unknown label
// still gives text with kText plus a reason naming the label. The NUL case needs an explicit
// length because a C string would end at its zero byte.
TEST(AttachmentText, DecodesTextFilesInTheCharsetsMailCarries) {
  const std::vector<TextFileCase> cases = {
      {"Shift_JIS labelled", "\x8C\xA9\x90\xCF\x8F\x91", "a.txt", "text/plain; charset=Shift_JIS", "見積書", ""},
      {"EUC-JP labelled", "\xB8\xAB\xC0\xD1\xBD\xF1", "a.txt", "text/plain; charset=\"euc-jp\"", "見積書", ""},
      {"unlabelled ISO-2022-JP", "\x1B$B8+@Q=q\x1B(B", "a.txt", "text/plain", "見積書", ""},
      {"unlabelled code page 932", "\x8C\xA9\x90\xCF\x8F\x91", "a.csv", "application/octet-stream", "見積書", ""},
      {"unlabelled UTF-8", "見積書", "a.csv", "", "見積書", ""},
      {"UTF-8 with a byte order mark over a wrong label", "\xEF\xBB\xBF見積書", "a.txt",
       "text/plain; charset=Shift_JIS", "見積書", ""},
      {"UTF-16 as Windows saves \"Unicode\" text", std::string("\xFF\xFE\x8B\x89Mz\xF8\x66", 8), "a.txt", "", "見積書",
       ""},
      {"UTF-16BE with a byte order mark", std::string("\xFE\xFF\x89\x8Bz\x4D\x66\xF8", 8), "a.txt", "", "見積書", ""},
      {"UTF-16LE labelled, without a mark", std::string("\x8B\x89Mz\xF8\x66", 6), "a.txt",
       "text/plain; charset=utf-16le", "見積書", ""},
      {"HTML that declares its charset",
       "<html><head><meta charset=\"shift_jis\"><title>t</title></head>"
       "<body><p>\x8C\xA9\x90\xCF</p>\x8F\x91&amp;</body></html>",
       "a.html", "text/html", "見積\n書&", ""},
      {"an unknown charset read as unlabelled text", "\x8C\xA9", "a.txt", "text/plain; charset=x-unknown", "見",
       "unknown charset \"x-unknown\""},
      {"NULs dropped", std::string("a\0b", 3), "a.txt", "", "ab", ""},
  };
  for (const TextFileCase& c : cases) {
    const AttachmentText read = ReadAttachmentText(c.bytes, c.name, c.type);
    EXPECT_EQ(read.outcome, AttachmentOutcome::kText) << c.what;
    EXPECT_EQ(read.text, c.text) << c.what;
    EXPECT_EQ(read.reason, c.reason) << c.what;
  }
}

// Only as much of a text file is decoded as its text limit needs, and HTML is converted only until its text passes
// the limit; yet at any limit the text is the whole file's text cut there, at a character.
TEST(AttachmentText, TextCutAtAnyLimitIsTheWholeFilesTextCutThere) {
  // utf16 starts with the FF FE mark and each ASCII character is followed by a zero byte, so the
  // file is UTF-16LE. Eight copies make each text long enough (over 100 bytes, checked below) to
  // be cut at many places.
  std::string utf8, utf16 = "\xFF\xFE", html, sjis;
  for (int i = 0; i < 8; ++i) {
    utf8 += kMinutes;
    for (const char c : std::string("Line of ASCII text\r\n")) utf16 += std::string{c, '\0'};
    html += "<p>見積書 &amp; <b>請求書</b><br></p>\n";
    sjis += Fixture("estimate-sjis.csv");
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
  };
  const Case cases[] = {
      {"UTF-8, cut inside a character", utf8, "a.txt"},
      {"UTF-16 of ASCII, half a byte of text a byte", utf16, "a.txt"},
      {"code page 932", sjis, "a.csv"},
      {"HTML", html, "a.html"},
  };
  for (const Case& c : cases) {
    // The whole text, read with the default limits, is the reference that every cut text must be a
    // prefix of.
    const std::string whole = ReadAttachmentText(c.bytes, c.name, "").text;
    ASSERT_GT(whole.size(), 100u) << c.what;
    // Every limit from 1 byte up to the whole size is tried; the last must give the whole text
    // with an empty reason.
    for (std::size_t limit = 1; limit <= whole.size(); ++limit) {
      AttachmentLimits limits;
      limits.maxTextBytes = limit;
      const AttachmentText read = ReadAttachmentText(c.bytes, c.name, "", limits);
      std::size_t end = limit;
      while (end < whole.size() && (static_cast<unsigned char>(whole[end]) & 0xC0) == 0x80) --end;
      ASSERT_EQ(read.text, whole.substr(0, end)) << c.what << " at " << limit;
      // The reason names the limit, not the possibly shorter length the text was actually cut to.
      ASSERT_EQ(read.reason, limit < whole.size() ? "text cut at " + std::to_string(limit) + " bytes" : "")
          << c.what << " at " << limit;
    }
  }
}

// At 40 bytes the Word text is cut at a character boundary, so it is a prefix of kMinutes, valid
// UTF-8 and over 30 bytes long; the reason still names 40.
TEST(AttachmentText, CutsLongTextAndRefusesLargeFiles) {
  AttachmentLimits limits;
  limits.maxTextBytes = 40;
  const AttachmentText cut = ReadAttachmentText(Fixture("minutes.docx"), "minutes.docx", "", limits);
  EXPECT_EQ(cut.outcome, AttachmentOutcome::kText);
  EXPECT_TRUE(kMinutes.starts_with(cut.text)) << cut.text;
  EXPECT_GT(cut.text.size(), 30u);
  EXPECT_TRUE(IsValidUtf8(cut.text));
  EXPECT_EQ(cut.reason, "text cut at 40 bytes");

  limits.maxInputBytes = 1000;
  for (const char* file : {"minutes.docx", "estimate-sjis.csv"}) {
    // An input limit one byte below the file's size makes the read fail, with no text and a
    // "larger than" reason, for an archive and a plain text file alike.
    limits.maxInputBytes = Fixture(file).size() - 1;
    const AttachmentText large = ReadAttachmentText(Fixture(file), file, "", limits);
    EXPECT_EQ(large.outcome, AttachmentOutcome::kFailed) << file;
    EXPECT_TRUE(large.text.empty()) << file;
    EXPECT_NE(large.reason.find("larger than"), std::string::npos) << file << ": " << large.reason;
  }
}

// Bytes all over a real document damaged in turn, and the document cut short there: each gives a reason and no text, or
// (where the damage misses what is read) the text; never a crash, never text that is not UTF-8.
TEST(AttachmentText, DamagedDocumentsGiveAReasonNeverACrash) {
  for (const char* file : {"minutes.docx", "estimate.xlsx", "proposal.pptx", "minutes.odt"}) {
    const std::string good = Fixture(file);
    // Steps of size / 300 + 1 visit about 300 positions per file; the + 1 keeps the step at least
    // 1.
    for (std::size_t at = 0; at < good.size(); at += good.size() / 300 + 1) {
      std::string damaged = good;
      // XOR with 0x5A always changes the byte, because the mask is non-zero.
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      // Both the damaged copy and the copy cut short just before at are read; at 0 the cut copy is
      // empty.
      for (const std::string& bytes : {damaged, good.substr(0, at)}) {
        const AttachmentText read = ReadAttachmentText(bytes, file, "");
        // Either outcome is allowed, since the damage can miss the parts that are read. What must
        // hold is valid UTF-8 on success, and otherwise an empty text with a reason.
        if (read.outcome == AttachmentOutcome::kText) {
          ASSERT_TRUE(IsValidUtf8(read.text)) << file << " damaged at " << at;
        } else {
          ASSERT_TRUE(read.text.empty()) << file << " damaged at " << at;
          ASSERT_FALSE(read.reason.empty()) << file << " damaged at " << at;
        }
      }
    }
  }
}

}  // namespace
