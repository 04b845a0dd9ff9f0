/*
 * Reads, creates and extends the fixed-size reserve file that holds stuck URIs, and answers
 * lookups from the entries read. CreateReserve writes the format line padded with NUL bytes to
 * kReserveSize, syncs it, and removes the file on any failure. Load keeps the entries that come
 * before the first NUL in entries_. Record writes one entry over the padding at that NUL and adds
 * it to entries_. IdOf, Holds and NextAfter look only at entries_, so they see what Load and later
 * Records put there.
 */
#include "stuck_uris.h"

#include <cstdlib>
#include <sstream>

#include "platform_files.h"

namespace estraier_standin {
namespace {

constexpr const char* kFormatLine = "estraier-standin-reserve 1\n";

// The reserve file's bytes, all of them; false when it cannot be read whole.
bool ReadReserve(const std::string& path, std::string& bytes) {
  CFile file(path, "rb");
  if (!file) return false;
  // Exactly kReserveSize bytes are asked for, so a shorter file or one without the format line at
  // its start gives false.
  bytes.assign(StuckUris::kReserveSize, '\0');
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
         bytes.compare(0, std::string(kFormatLine).size(), kFormatLine) == 0;
}

}  // namespace

bool StuckUris::CreateReserve(const std::string& directory, VolumeRoom& room) {
  const std::string path = JoinPath(directory, kFileName);
  std::string bytes = kFormatLine;
  bytes.resize(kReserveSize, '\0');
  CFile file(path, "wb");
  bool ok = static_cast<bool>(file);
  if (!ok) room.NoteFailure();
  ok = ok && room.Write(file.get(), bytes);
  if (ok && !(SyncFile(file.get()))) {
    room.NoteFailure();
    ok = false;
  }
  // Close is always called, but its failure is noted only when every earlier step succeeded, so
  // room keeps the first reason.
  if (!file.Close() && ok) {
    room.NoteFailure();
    ok = false;
  }
  if (!ok) RemoveFile(path);
  return ok;
}

void StuckUris::Load(const std::string& directory) {
  entries_.clear();
  std::string bytes;
  if (!ReadReserve(JoinPath(directory, kFileName), bytes)) return;
  // Entries end at the first NUL; a file without one is read whole.
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    // "stuck <id> <uri>"; a line that is not whole (a torn write) is no entry.
    if (line.compare(0, 6, "stuck ") != 0) continue;
    char* end = nullptr;
    const long id = std::strtol(line.c_str() + 6, &end, 10);
    // There must be a space after the id and at least one character after it: "stuck 7 x" gives id
    // 7 with URI "x", but "stuck 7" and "stuck 0 x" give nothing.
    if (id <= 0 || id > 0x7FFFFFFF || *end != ' ' || end[1] == '\0') continue;
    entries_.push_back(StuckUri{static_cast<int>(id), std::string(end + 1)});
  }
}

bool StuckUris::Record(const std::string& directory, int id, const std::string& uri) {
  const std::string path = JoinPath(directory, kFileName);
  std::string bytes;
  if (!ReadReserve(path, bytes)) return false;
  const size_t at = bytes.find('\0');
  const std::string entry = "\nstuck " + std::to_string(id) + " " + uri + "\n";
  // A NUL byte stays after the last entry, so that a reader knows where the entries end.
  if (at == std::string::npos || entry.size() >= kReserveSize - at) return false;
  CFile file(path, "r+b");
  if (!file || !SeekTo(file.get(), at) || std::fwrite(entry.data(), 1, entry.size(), file.get()) != entry.size() ||
      !SyncFile(file.get()) || !file.Close())
    return false;
  // entries_ changes only after the bytes are synced and the file is closed, so a failed Record
  // leaves it as it was.
  entries_.push_back(StuckUri{id, uri});
  return true;
}

std::optional<int> StuckUris::IdOf(const std::string& uri) const {
  for (const auto& entry : entries_)
    if (entry.uri == uri) return entry.id;
  return std::nullopt;
}

bool StuckUris::Holds(int id) const {
  for (const auto& entry : entries_)
    if (entry.id == id) return true;
  return false;
}

std::optional<int> StuckUris::NextAfter(int id) const {
  std::optional<int> next;
  for (const auto& entry : entries_)
    if (entry.id > id && (!next || entry.id < *next)) next = entry.id;
  return next;
}

}  // namespace estraier_standin
