// Corvidex.conf's "decode" setting: which values choose the decoded documents, and what an unknown one leaves.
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

}  // namespace
