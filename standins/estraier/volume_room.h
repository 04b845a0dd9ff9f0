// Writes of a database's files, and the room they may take. A write that fails for lack of room on the volume is
// told apart from other failures: the library reports a full disk as a database problem (error 4), and a put that
// meets one leaves its URI stuck (stuck_uris.h).
//
// Tests that cannot mount a small volume ask for one through the environment: with ESTRAIER_STANDIN_VOLUME_BYTES=N
// the folder that holds the database stands for a volume of N bytes. Every file below that folder counts, the
// database's own and any other, and a write that would take the total past N writes what fits and fails as it
// would on a full volume.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace estraier_standin {

class VolumeRoom {
 public:
  VolumeRoom() = default;
  // The room of the database in directory, as the environment sets it (no bound of its own when it sets none).
  static VolumeRoom ForDatabase(const std::string& directory);

  // Writes bytes at the stream's position and flushes them to the system; false when that failed, for lack of room
  // (noSpace) or otherwise.
  bool Write(std::FILE* file, std::string_view bytes);
  // Takes note of why a call other than Write (a sync, a new file) has just failed.
  void NoteFailure() { NoteFailure(0); }
  // Whether the last failure noted was one for lack of room.
  bool noSpace() const { return noSpace_; }

 private:
  // A failure counts as one for lack of room when the system says so, or when the volume has less room than the
  // unwritten bytes (and at least some KiB) need: the C run-time on Windows takes a short write for a failure of its
  // own and leaves the system's error unset.
  void NoteFailure(size_t unwritten);

  std::string directory_;          // the database's
  std::optional<uint64_t> bound_;  // ESTRAIER_STANDIN_VOLUME_BYTES
  std::string volume_;             // the folder that stands for the volume
  bool noSpace_ = false;
};

}  // namespace estraier_standin
