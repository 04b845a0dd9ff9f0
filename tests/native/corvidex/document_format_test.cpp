// Corvidex.conf's "decode" and "attachments" settings: which values choose the decoded documents and those with the
// text of attached files, and what an unknown value or one that cannot apply leaves.
#include <gtest/gtest.h>

#include "index/document_format.h"

namespace {

TEST(DecodeSetting, ChoosesTheFormatAndNamesAValueItDoesNotTake) {
  struct Case {
    const char* value;
    DocumentFormat format;
    bool problem;
  };
  const Case cases[] = {
      {"", DocumentFormat::kRaw, false},          // absent or empty: documents as they always were
      {"mime", DocumentFormat::kDecoded, false},  //
      {"MIME", DocumentFormat::kDecoded, false},  // values ignore letter case, as keys do
      {"Mime", DocumentFormat::kDecoded, false},
      {"mimes", DocumentFormat::kRaw, true},
      {"mim", DocumentFormat::kRaw, true},
      {"yes", DocumentFormat::kRaw, true},
      {"1", DocumentFormat::kRaw, true},
      {"mime # comment", DocumentFormat::kRaw, true},            // no comments after a value
      {"\x83\x7D\x83\x43\x83\x80", DocumentFormat::kRaw, true},  // マイム in code page 932
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const DocumentFormatSetting setting = ParseDecodeSetting(c.value);
    EXPECT_EQ(setting.format, c.format);
    EXPECT_EQ(!setting.problem.empty(), c.problem) << setting.problem;
    // The log line says which value was refused, and what is done instead.
    if (c.problem) {
      EXPECT_NE(setting.problem.find(std::string("decode=") + c.value + " "), std::string::npos) << setting.problem;
      EXPECT_NE(setting.problem.find("undecoded"), std::string::npos) << setting.problem;
    }
  }
}

TEST(AttachmentsSetting, ReadsFilesOnlyIntoDecodedDocumentsAndNamesAValueItDoesNotTake) {
  struct Case {
    const char* value;
    DocumentFormat decode;  // what the decode setting gave
    DocumentFormat format;
    const char* problem;  // what the log line must hold; empty: none
  };
  const Case cases[] = {
      {"", DocumentFormat::kDecoded, DocumentFormat::kDecoded, ""},  // absent: documents as before the setting
      {"", DocumentFormat::kRaw, DocumentFormat::kRaw, ""},
      {"text", DocumentFormat::kDecoded, DocumentFormat::kDecodedWithFiles, ""},
      {"TEXT", DocumentFormat::kDecoded, DocumentFormat::kDecodedWithFiles, ""},
      {"text", DocumentFormat::kRaw, DocumentFormat::kRaw, "attachments=text needs decode=mime"},
      {"names", DocumentFormat::kDecoded, DocumentFormat::kDecoded, "attachments=names is not a known value"},
      {"on", DocumentFormat::kRaw, DocumentFormat::kRaw, "attachments=on is not a known value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.decode == DocumentFormat::kRaw ? " undecoded" : " decoded"));
    const DocumentFormatSetting setting = ParseAttachmentsSetting(c.value, c.decode);
    EXPECT_EQ(setting.format, c.format);
    if (*c.problem) {
      EXPECT_NE(setting.problem.find(c.problem), std::string::npos) << setting.problem;
    } else {
      EXPECT_EQ(setting.problem, "");
    }
  }
}

}  // namespace
