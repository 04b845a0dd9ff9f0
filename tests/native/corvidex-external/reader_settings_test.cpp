// The settings of attachments read outside the client: defaults, values taken, values refused with the line the
// diagnostic log gets, and the extension an attachment is read by.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "external/reader_settings.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(ExternalReaderSettings, AbsentSettingsGiveFiltersOnThirtySecondsAnd256MiB) {
  // Empty strings stand for absent settings. The third argument is in MiB, so the default of 256
  // becomes 256 << 20 = 268435456 bytes.
  const ExternalReaderSettings settings = ParseExternalReaderSettings("", "", "", {});
  EXPECT_TRUE(settings.filters);
  EXPECT_EQ(settings.timeLimitSeconds, 30u);
  EXPECT_EQ(settings.memoryLimitBytes, 256u << 20);
  EXPECT_TRUE(settings.converters.empty());
  EXPECT_EQ(settings.problem, "");
}

TEST(ExternalReaderSettings, ValuesTakenAndRefused) {
  struct Case {
    const char* filters;
    const char* seconds;
    const char* mebibytes;
    bool wantFilters;
    unsigned wantSeconds;
    unsigned wantMebibytes;
    const char* problem;
  };
  // The ranges are inclusive: 600 seconds and 2048 MiB are taken, while 0 and 15 are refused.
  // filters is read without regard to case. Text that is not a plain number, such as "30s" or
  // "-1", is refused. Each refused value falls back to its default and adds one line that names
  // Corvidex.conf.
  const Case cases[] = {
      {"OFF", "5", "64", false, 5, 64, ""},
      {"on", "600", "2048", true, 600, 2048, ""},
      {"yes", "", "", true, 30, 256, "Corvidex.conf: attachmentfilters=yes is neither on nor off; taken as on"},
      {"", "0", "", true, 30, 256,
       "Corvidex.conf: attachmenttimelimit=0 is not a number of seconds from 1 to 600; taken as 30"},
      {"", "30s", "", true, 30, 256,
       "Corvidex.conf: attachmenttimelimit=30s is not a number of seconds from 1 to 600; taken as 30"},
      {"", "", "15", true, 30, 256,
       "Corvidex.conf: attachmentmemorylimit=15 is not a number of MiB from 16 to 2048; taken as 256"},
      {"", "-1", "99999999999", true, 30, 256,
       "Corvidex.conf: attachmenttimelimit=-1 is not a number of seconds from 1 to 600; taken as 30\n"
       "Corvidex.conf: attachmentmemorylimit=99999999999 is not a number of MiB from 16 to 2048; taken as 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filters) + "|" + c.seconds + "|" + c.mebibytes);
    const ExternalReaderSettings settings = ParseExternalReaderSettings(c.filters, c.seconds, c.mebibytes, {});
    EXPECT_EQ(settings.filters, c.wantFilters);
    EXPECT_EQ(settings.timeLimitSeconds, c.wantSeconds);
    // The expected value is widened to 64 bits before the shift. For example, 2048 MiB gives
    // 2147483648 bytes.
    EXPECT_EQ(settings.memoryLimitBytes, std::uint64_t{c.wantMebibytes} << 20);
    EXPECT_EQ(settings.problem, c.problem);
  }
}

TEST(ExternalReaderSettings, ConvertersByExtensionInLowerCase) {
  // The entries are given as the config file's WithPrefix returns them: keys as written and values
  // as read.
  const ExternalReaderSettings settings =
      ParseExternalReaderSettings("", "", "",
                                  Entries{{"Converter.PDF", "pdftotext -enc UTF-8 \"%1\" -"},
                                          {"converter.rtf", ""},  // empty: none, as absent
                                          {"converter.doc", "antiword"},
                                          {"converter.", "x %1"},
                                          {"converter.p d f", "x %1"},
                                          {"converter.toolongextension1", "x %1"},
                                          {"converterx", "x %1"}});  // another key: not a converter, not a problem
  // Only the PDF entry survives, with its extension lowercased. An empty value is dropped without
  // any problem, and "converterx" lacks the dot, so it is not examined at all.
  EXPECT_EQ(settings.converters, (std::map<std::string, std::string>{{"pdf", "pdftotext -enc UTF-8 \"%1\" -"}}));
  // Problems follow the order of the entries. "toolongextension1" has 17 characters, one over the
  // limit.
  EXPECT_EQ(settings.problem,
            "Corvidex.conf: converter.doc=antiword has no %1 for the attachment's path; ignored\n"
            "Corvidex.conf: converter. does not name an extension of 1 to 16 letters and digits; ignored\n"
            "Corvidex.conf: converter.p d f does not name an extension of 1 to 16 letters and digits; ignored\n"
            "Corvidex.conf: converter.toolongextension1 does not name an extension of 1 to 16 letters and digits; "
            "ignored");
}

TEST(ExternalReaderSettings, ExtensionByNameElseByContentType) {
  struct Case {
    const char* fileName;
    const char* contentType;
    const char* extension;
  };
  // The last '.' of the file name gives the extension, in lowercase, and the name wins over the
  // content type. Without a dot, the content type is read without regard to case, with leading
  // blanks and anything from ';' on ignored. Only the listed types map to an extension. An
  // extension that is empty, holds a backslash or non-ASCII letters, or runs to 17 characters
  // gives none.
  const Case cases[] = {
      {"見積書.PDF", "application/octet-stream", "pdf"},
      {"archive.tar.GZ", "", "gz"},
      {"scan", "Application/PDF; name=scan", "pdf"},
      {"", " application/msword", "doc"},
      {"", "text/rtf", "rtf"},
      {"", "application/vnd.ms-excel", "xls"},
      {"", "application/octet-stream", ""},
      {"noextension.", "", ""},
      {"evil.p\\df", "", ""},
      {"名前.日本語", "", ""},
      {"x.abcdefghijklmnopq", "", ""},  // 17 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileName) + "|" + c.contentType);
    EXPECT_EQ(AttachmentReaderExtension(c.fileName, c.contentType), c.extension);
  }
}

}  // namespace
