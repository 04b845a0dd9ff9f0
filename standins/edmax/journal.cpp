/*
 * Buffers journal lines in memory and writes them to the file in blocks. Write appends one
 * tab-joined, newline-ended line and flushes once 256 KiB are pending; Flush writes the whole
 * buffer and clears it; the destructor flushes the rest. The watch check runs before the enabled
 * test, so watching works without a file.
 */
#include "journal.h"

#include <utility>

namespace {
constexpr std::size_t kFlushThreshold = 256 * 1024;
}

bool Journal::Open(const std::wstring& path) {
  file_ = UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  return file_.valid();
}

void Journal::Watch(std::string kind, std::string first) {
  watchedKind_ = std::move(kind);
  watchedFirst_ = std::move(first);
  watchedSeen_ = false;
}

void Journal::Write(std::initializer_list<std::string_view> fields) {
  if (!watchedKind_.empty() && fields.size() >= 2 && fields.begin()[0] == watchedKind_ &&
      fields.begin()[1] == watchedFirst_)
    watchedSeen_ = true;
  if (!enabled()) return;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) pending_ += '\t';
    pending_ += field;
    first = false;
  }
  pending_ += '\n';
  if (pending_.size() >= kFlushThreshold) Flush();
}

void Journal::Flush() {
  if (!enabled() || pending_.empty()) return;
  const char* data = pending_.data();
  std::size_t left = pending_.size();
  while (left > 0) {
    DWORD written = 0;
    // A failed or zero-byte write ends the loop, and the pending text is cleared either way.
    if (!WriteFile(file_.get(), data, static_cast<DWORD>(left), &written, nullptr) || written == 0) break;
    data += written;
    left -= written;
  }
  pending_.clear();
}
