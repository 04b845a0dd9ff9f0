// URIs left stuck by a put that met a full disk, as the library leaves them: after the repair the URI still names
// the id that the failed put gave it, no document is stored under that id, a put of the URI fails, and no call of
// the library clears it.
//
// They are kept in standin.reserve, a file of fixed size written whole when the database is created. The disk is
// full at the moment an entry must be recorded, so an entry takes no new room: it overwrites part of the file's
// padding in place. The file holds the line "estraier-standin-reserve 1", then one line "stuck <id> <uri>" per
// entry (each written after a line feed of its own, so that a torn write spoils no other entry), then NUL bytes up
// to its size. A database without the file (made before it existed, or by a writer that found no room for it)
// records no stuck URI: a put that meets a full disk then leaves nothing behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "volume_room.h"

namespace estraier_standin {

struct StuckUri {
  int id = 0;
  std::string uri;
};

class StuckUris {
 public:
  static constexpr size_t kReserveSize = 64 * 1024;
  static constexpr const char* kFileName = "standin.reserve";

  // Writes an empty reserve file into directory; room tells why when that fails. Leaves no partial file.
  static bool CreateReserve(const std::string& directory, VolumeRoom& room);

  // Reads the entries of directory's reserve file; none when it has none.
  void Load(const std::string& directory);
  // Records an entry in directory's reserve file, in place; false when there is no reserve file or no room left in
  // it.
  bool Record(const std::string& directory, int id, const std::string& uri);

  std::optional<int> IdOf(const std::string& uri) const;
  bool Holds(int id) const;
  // The smallest stuck id above id, if any.
  std::optional<int> NextAfter(int id) const;
  const std::vector<StuckUri>& entries() const { return entries_; }

 private:
  std::vector<StuckUri> entries_;
};

}  // namespace estraier_standin
