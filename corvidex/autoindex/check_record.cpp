/*
 * Reads and writes the record of when each folder was last checked. Parse turns each "seconds
 * folder" line into a map entry, Format writes the map back in that shape, and Due compares a
 * stored time with now against the sweep period. RecordFoldersChecked loads the file, marks the
 * given folders and replaces the whole file, so entries for other folders survive.
 */
#include "autoindex/check_record.h"

#include <charconv>
#include <ctime>

#include "index/index_files.h"
#include "index/index_path.h"

CCheckRecord CCheckRecord::Parse(std::string_view text) {
  CCheckRecord record;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline this is the last line, so the whole rest is consumed and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    // The first space splits the line, so a folder name may itself hold spaces; "123 " or "abc" is
    // skipped.
    if (space == std::string_view::npos || space + 1 >= line.size()) continue;
    std::int64_t seconds = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + space, seconds);
    // The number must fill everything before the space: "12x Inbox" is skipped.
    if (error != std::errc() || rest != line.data() + space) continue;
    // A later line for the same folder overwrites an earlier one.
    record.m_checked[std::string(line.substr(space + 1))] = seconds;
  }
  return record;
}

std::string CCheckRecord::Format() const {
  std::string text;
  for (const auto& [folder, seconds] : m_checked) text += std::to_string(seconds) + " " + folder + "\n";
  return text;
}

bool CCheckRecord::Due(const std::string& folder, std::int64_t now) const {
  const auto found = m_checked.find(folder);
  if (found == m_checked.end()) return true;
  const std::int64_t age = now - found->second;
  // With a period of 86400: checked at 1000, now 87399 gives an age of 86399, so it is not due;
  // now 87400 makes it due. Checked at 200000 with now 100000 gives an age of -100000, so it is
  // also due.
  return age >= kSweepPeriodSeconds || age <= -kSweepPeriodSeconds;
}

std::int64_t CheckRecordNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

CCheckRecord LoadCheckRecord(const std::string& indexPath) {
  // Without a readable file the record is empty, and every folder is due.
  const std::optional<std::string> text = ReadSmallFile(CheckRecordPath(indexPath));
  return text ? CCheckRecord::Parse(*text) : CCheckRecord{};
}

bool RecordFoldersChecked(const std::string& indexPath, const std::vector<std::string>& folders, std::int64_t now) {
  if (folders.empty()) return true;
  CCheckRecord record = LoadCheckRecord(indexPath);
  for (const std::string& folder : folders) {
    // A name with a line break could not be read back as one line; such a folder is simply swept again.
    if (!folder.empty() && folder.find_first_of("\r\n") == std::string::npos) record.Checked(folder, now);
  }
  return ReplaceSmallFile(CheckRecordPath(indexPath), record.Format());
}
