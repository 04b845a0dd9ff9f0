/*
 * Bounds and sorts out the writes of one database. ForDatabase reads a byte bound from the
 * environment. Write trims each write to what that bound leaves free, and NoteFailure decides
 * after any other failure whether it came from lack of room. noSpace() reports that decision.
 */
#include "volume_room.h"

#include <algorithm>
#include <cstdlib>

#include "platform_files.h"

namespace estraier_standin {

VolumeRoom VolumeRoom::ForDatabase(const std::string& directory) {
  VolumeRoom room;
  room.directory_ = directory;
  const char* bound = std::getenv("ESTRAIER_STANDIN_VOLUME_BYTES");
  if (!bound || !*bound) return room;
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(bound, &end, 10);
  if (*end != '\0') return room;
  room.bound_ = bytes;
  std::string parent = ParentFolder(directory);
  // A directory with no parent folder has the current folder measured in its place.
  room.volume_ = parent.empty() ? std::string(1, '.') : std::move(parent);
  return room;
}

bool VolumeRoom::Write(std::FILE* file, std::string_view bytes) {
  size_t fits = bytes.size();
  if (bound_) {
    const uint64_t used = FolderBytes(volume_);
    // With a bound of 1000 bytes, 900 used and 300 to write, only 100 bytes are written, and Write
    // returns false with noSpace set.
    const uint64_t left = used < *bound_ ? *bound_ - used : 0;
    if (left < fits) fits = static_cast<size_t>(left);
  }
  const size_t written = std::fwrite(bytes.data(), 1, fits, file);
  if (written != fits || std::fflush(file) != 0) {
    NoteFailure(bytes.size() - written);
    return false;
  }
  if (fits < bytes.size()) {
    // As a full volume does: what fits is written, the rest is refused.
    noSpace_ = true;
    return false;
  }
  return true;
}

void VolumeRoom::NoteFailure(size_t unwritten) {
  if (LastFailureWasNoSpace()) {
    noSpace_ = true;
    return;
  }
  constexpr size_t kLeastRoom = 64 * 1024;
  const auto free = FreeBytes(IsDirectory(directory_) ? directory_ : ParentFolder(directory_));
  noSpace_ = free && *free < std::max(unwritten, kLeastRoom);
}

}  // namespace estraier_standin
