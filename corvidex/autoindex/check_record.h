// When the messages of each folder were last all read and checked against their documents: by a menu job's index of
// the folder, or by the quiet updates' sweep for changed messages. Reading every text of a large folder costs
// minutes of the client's time, and only a message changed unseen (the client rewrote it in place) needs it, so the
// sweep runs at most once a day per folder, and never right after a menu job stored the folder. The record is a
// small file beside the index (CheckRecordPath) so that this holds across restarts of the client.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CCheckRecord {
 public:
  static constexpr std::int64_t kSweepPeriodSeconds = 24 * 60 * 60;

  // The file's text: a line "<seconds since 1970 (UTC)> <folder's ctxPath, client code page>" for each folder.
  // Lines that cannot be read are left out (they only make a folder due again).
  static CCheckRecord Parse(std::string_view text);
  std::string Format() const;

  // Whether the folder's messages are due to be read for changes at now (seconds since 1970): never checked, or
  // checked a sweep period ago or more. A check recorded more than a period in the future (the clock was put back)
  // counts as due, so that a wrong clock never stops the sweeps for good.
  bool Due(const std::string& folder, std::int64_t now) const;
  void Checked(const std::string& folder, std::int64_t now) { m_checked[folder] = now; }

 private:
  std::map<std::string, std::int64_t> m_checked;
};

// Seconds since 1970 (UTC), the record's clock.
std::int64_t CheckRecordNow();
// The record beside the index at indexPath (system code page); empty when there is none.
CCheckRecord LoadCheckRecord(const std::string& indexPath);
// Records the folders as checked at now, keeping what the record holds of others. False when it could not be
// written (the sweep is then only done again).
bool RecordFoldersChecked(const std::string& indexPath, const std::vector<std::string>& folders, std::int64_t now);
