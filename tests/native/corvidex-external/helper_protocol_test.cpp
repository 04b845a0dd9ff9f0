// What the client and the helper program tell each other: the request read back as written and refused when it
// was not written so, the converter's command line, and every way a helper can end made into an attachment's text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "external/helper_protocol.h"
#include "mail/charset/utf8.h"

namespace {

TEST(HelperRequest, ReadsBackAsWritten) {
  HelperRequest request;
  request.extension = "pdf";
  request.filters = false;
  // The converter holds quotes, backslashes, spaces and a non-ASCII character, and it must come
  // back unchanged through Format and Parse.
  request.converter = "\"C:\\Program Files\\xpdf\\pdftotext.exe\" -enc UTF-8 \"%1\" - ＝";
  request.maxTextBytes = 12345;
  const auto read = ParseHelperRequest(FormatHelperRequest(request));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->extension, "pdf");
  EXPECT_FALSE(read->filters);
  EXPECT_EQ(read->converter, request.converter);
  EXPECT_EQ(read->maxTextBytes, 12345u);
}

TEST(HelperRequest, RefusesWhatTheClientWouldNotWrite) {
  // This is the smallest text that is accepted: all four keys, each on its own line with '=', a
  // lowercase extension, filters=on, and a nonzero maxtext. The converter may be empty.
  const std::string good = "extension=pdf\nfilters=on\nmaxtext=100\nconverter=\n";
  ASSERT_TRUE(ParseHelperRequest(good));
  // Each entry breaks exactly one rule of good. These include a filters value other than on,
  // maxtext of 0 or too large for its field, a converter without %1, an extra key, and a key
  // without '='.
  const char* bad[] = {
      "",
      "extension=pdf\nfilters=on\nmaxtext=100\n",                // a key missing
      "extension=..\\x\nfilters=on\nmaxtext=100\nconverter=\n",  // a path in the extension
      "extension=PDF\nfilters=on\nmaxtext=100\nconverter=\n",    // not as the client writes it
      "extension=pdf\nfilters=yes\nmaxtext=100\nconverter=\n",
      "extension=pdf\nfilters=on\nmaxtext=0\nconverter=\n",
      "extension=pdf\nfilters=on\nmaxtext=99999999999999\nconverter=\n",
      "extension=pdf\nfilters=on\nmaxtext=100\nconverter=type file\n",  // no %1
      "extension=pdf\nfilters=on\nmaxtext=100\nconverter=\nother=1\n",
      "extension=pdf\nfilters=on\nmaxtext=100\nconverter\n",
  };
  for (const char* text : bad) {
    // SCOPED_TRACE prints the refused text with any failure, so it shows which entry was wrongly
    // accepted.
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseHelperRequest(text));
  }
}

// The path holds a space, so it must reach the converter as one quoted argument.
TEST(ConverterCommandLine, PathQuotedOnceWhereverPercentOneStands) {
  const std::string path = "C:\\Users\\Taro Yamada\\Temp\\cvx-1\\attachment.pdf";
  const std::string quoted = "\"" + path + "\"";
  struct Case {
    const char* command;
    std::string line;
  };
  // Each %1 becomes the quoted path. Quotes already around %1 are used rather than doubled, a lone
  // quote stays as the command's own, and text touching %1 on either side, as in "-o=%1.txt", is
  // kept.
  const Case cases[] = {
      {"pdftotext -enc UTF-8 \"%1\" -", "pdftotext -enc UTF-8 " + quoted + " -"},
      {"pdftotext -enc UTF-8 %1 -", "pdftotext -enc UTF-8 " + quoted + " -"},
      {"conv %1 %1", "conv " + quoted + " " + quoted},
      {"conv \"%1", "conv \"" + quoted},  // a quote on one side only is the command's own
      {"conv -o=%1.txt", "conv -o=" + quoted + ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ConverterCommandLine(c.command, path), c.line);
  }
}

TEST(HelperOutcome, EveryWayAHelperEnds) {
  struct Case {
    unsigned exitCode;
    std::optional<std::string> result;
    AttachmentOutcome outcome;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {kHelperExitText, "line 1\r\nline 2\rline 3\n", AttachmentOutcome::kText, "line 1\nline 2\nline 3\n", ""},
      {kHelperExitText, std::string("a\0b", 3), AttachmentOutcome::kText, "ab", ""},
      {kHelperExitText, "", AttachmentOutcome::kText, "", ""},
      {kHelperExitNoReader, "no document filter for .pdf", AttachmentOutcome::kNoReader, "",
       "no document filter for .pdf"},
      {kHelperExitNoReader, std::nullopt, AttachmentOutcome::kNoReader, "", "no filter or converter for its kind"},
      {kHelperExitFailed, "the document filter failed (0x80004005)\r\n", AttachmentOutcome::kFailed, "",
       "the document filter failed (0x80004005)"},
      {kHelperExitFailed, "bad \x01\xE3\x81\x82 byte", AttachmentOutcome::kFailed, "", "bad ???? byte"},
      {kHelperExitText, std::nullopt, AttachmentOutcome::kFailed, "", "reader ended without a result (exit code 0)"},
      {kHelperExitBadRequest, "no readable request", AttachmentOutcome::kFailed, "", "reader refused its request"},
      {0xC0000005, std::nullopt, AttachmentOutcome::kFailed, "", "reader crashed (exit code 0xC0000005)"},
      {0xC00000FD, "partial", AttachmentOutcome::kFailed, "", "reader crashed (exit code 0xC00000FD)"},
      {1, std::nullopt, AttachmentOutcome::kFailed, "", "reader crashed (exit code 0x00000001)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    // The last argument is the limit on the text, in bytes. It is large enough here that no case
    // is cut.
    const AttachmentText text = HelperOutcome(c.exitCode, c.result, 1000);
    EXPECT_EQ(text.outcome, c.outcome);
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(text.reason, c.reason);
  }
}

TEST(HelperOutcome, TextIsValidUtf8CutOnACharacterAtTheLimit) {
  // A converter's output that is not UTF-8, and more of it than the limit.
  std::string output = "\xFF\xFEok ";
  for (int i = 0; i < 10; ++i) output += "紅葉";
  // With a limit of 20 bytes, each of the two invalid bytes becomes a 3-byte replacement character
  // (6 bytes). "ok " brings the total to 9, and each kanji adds 3: 12, 15, 18. A fourth would make
  // 21, so the text stops at 18 bytes and never splits a character.
  const AttachmentText text = HelperOutcome(kHelperExitText, output, 20);
  EXPECT_EQ(text.outcome, AttachmentOutcome::kText);
  EXPECT_EQ(text.text, "\xEF\xBF\xBD\xEF\xBF\xBDok 紅葉紅");  // 18 bytes: the next character would pass 20
  EXPECT_EQ(text.reason, "text cut at 20 bytes");
}

}  // namespace
