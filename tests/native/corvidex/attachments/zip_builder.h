// ZIP archives made in the tests, entry by entry, with whatever a hostile or broken archive may say about itself.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TestZipEntry {
  std::string name;
  std::string data;
  std::uint16_t method = 8;  // 0 stored, 8 deflated; anything else is written as stored bytes
  std::uint16_t flags = 0;
  bool asIs = false;                               // data is written as it is, whatever the method says
  std::optional<std::uint32_t> crc = {};           // what the directory says; the data's own CRC when absent
  std::optional<std::uint32_t> declaredSize = {};  // what the directory says; the data's own size when absent
};

inline std::string Deflated(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFF) : '\0');
}

// The archive of entries, its central directory after them.
inline std::string MakeZip(const std::vector<TestZipEntry>& entries) {
  std::string archive, directory;
  for (const TestZipEntry& entry : entries) {
    const std::string stored = entry.method == 8 && !entry.asIs ? Deflated(entry.data) : entry.data;
    const std::uint32_t crc = entry.crc.value_or(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
    const std::uint32_t size = entry.declaredSize.value_or(static_cast<std::uint32_t>(entry.data.size()));
    auto common = [&](std::string& out) {
      PutLe(out, 20, 2);  // version needed
      PutLe(out, entry.flags, 2);
      PutLe(out, entry.method, 2);
      PutLe(out, 0, 4);  // time and date
      PutLe(out, crc, 4);
      PutLe(out, stored.size(), 4);
      PutLe(out, size, 4);
      PutLe(out, entry.name.size(), 2);
      PutLe(out, 0, 2);  // extra field
    };
    const std::size_t offset = archive.size();
    PutLe(archive, 0x04034b50, 4);
    common(archive);
    archive += entry.name + stored;
    PutLe(directory, 0x02014b50, 4);
    PutLe(directory, 20, 2);  // version made by
    common(directory);
    PutLe(directory, 0, 2 + 2 + 2 + 4);  // comment, disk, internal and external attributes
    PutLe(directory, offset, 4);
    directory += entry.name;
  }
  const std::size_t directoryOffset = archive.size();
  archive += directory;
  PutLe(archive, 0x06054b50, 4);
  PutLe(archive, 0, 4);  // disks
  PutLe(archive, entries.size(), 2);
  PutLe(archive, entries.size(), 2);
  PutLe(archive, directory.size(), 4);
  PutLe(archive, directoryOffset, 4);
  PutLe(archive, 0, 2);  // comment
  return archive;
}
