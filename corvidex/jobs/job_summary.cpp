/*
 * Formats the box that ends a job: a fixed three-line summary built from the elapsed time and the
 * database's counts, and an optional warning that lists the folders the job could not finish, one
 * per line.
 */
#include "jobs/job_summary.h"

#include <cstdio>

std::string FormatJobSummary(unsigned elapsedMilliseconds, int documentCount, int wordCount) {
  char text[128];
  // The milliseconds are split into whole seconds and a zero-padded remainder: 65007 gives "time:
  // 65.007 sec".
  std::snprintf(text, sizeof text, "time: %u.%03u sec\ndoc num: %d\nword num: %d", elapsedMilliseconds / 1000,
                elapsedMilliseconds % 1000, documentCount, wordCount);
  return text;
}

std::string FormatUnfinishedFolders(const std::vector<std::string>& ctxPaths, bool japanese) {
  if (ctxPaths.empty()) return {};
  // "警告: 作業中に別のフォルダが開かれ、元のフォルダを選び直せなかったため、次のフォルダは途中までしか
  // インデックス化されていません:"
  constexpr const char* kJapaneseWarning =
      "\x8Cx\x8D\x90: \x8D\xEC\x8B\xC6\x92\x86\x82\xC9\x95\xCA\x82\xCC\x83t\x83H\x83\x8B\x83_\x82\xAA\x8AJ\x82\xA9"
      "\x82\xEA\x81"
      "A\x8C\xB3\x82\xCC\x83t\x83H\x83\x8B\x83_\x82\xF0\x91I\x82\xD1\x92\xBC\x82\xB9\x82\xC8\x82\xA9"
      "\x82\xC1\x82\xBD\x82\xBD\x82\xDF\x81"
      "A\x8E\x9F\x82\xCC\x83t\x83H\x83\x8B\x83_\x82\xCD\x93r\x92\x86\x82\xDC"
      "\x82\xC5\x82\xB5\x82\xA9\x83"
      "C\x83\x93\x83"
      "f\x83"
      "b\x83N\x83X\x89\xBB\x82\xB3\x82\xEA\x82\xC4\x82\xA2"
      "\x82\xDC\x82\xB9\x82\xF1:";
  constexpr const char* kEnglishWarning =
      "Warning: another folder was made current while the job ran and these folders could not be selected again; "
      "they are indexed only in part:";
  // Two line feeds leave a blank line between the summary this text is appended to and the
  // warning.
  std::string text = "\n\n";
  text += japanese ? kJapaneseWarning : kEnglishWarning;
  for (const std::string& ctxPath : ctxPaths) text += "\n" + ctxPath;
  return text;
}
