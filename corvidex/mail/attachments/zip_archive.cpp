/*
 * Opens a ZIP archive held in memory and extracts its entries under limits. Open checks the
 * archive size and finds the end of central directory record, following a ZIP64 record when fields
 * are saturated. It then checks the entry count and reads the declared entries into m_entries,
 * with a lowercased name index for Find. Extract counts each call against maxExtractions and turns
 * running out of memory into a limit. ExtractCounted locates the data through the local header,
 * picks the tightest bound, copies or inflates, then checks the size and CRC-32. m_extracted sums
 * the bytes produced across extractions, failed ones included.
 */
#include "mail/attachments/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "mail/attachments/inflate.h"

namespace {

constexpr std::size_t kEndRecordSize = 22;
// The comment length field is 16 bits, so the end record starts within the last 22 + 65535 bytes.
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::uint16_t kEncrypted = 1;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                << 8);
}

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

std::uint64_t Le64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(bytes, at)) | static_cast<std::uint64_t>(Le32(bytes, at + 4)) << 32;
}

// The 64-bit offset is bounds-checked before it is cast, so an offset past the buffer gives false
// rather than a read.
bool HasSignature(std::string_view bytes, std::uint64_t at, std::uint32_t signature) {
  return at <= bytes.size() && bytes.size() - at >= 4 && Le32(bytes, static_cast<std::size_t>(at)) == signature;
}

// True when [offset, offset + size) lies within a buffer of total bytes.
bool Within(std::uint64_t offset, std::uint64_t size, std::size_t total) {
  // Written with a subtraction so offset + size cannot overflow: offset 10, size 5 and total 12
  // give 5 <= 2, which is false.
  return offset <= total && size <= total - offset;
}

// The end of central directory record: the last one whose directory lies before it.
struct EndRecord {
  std::size_t at = 0;
  std::uint64_t count = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryOffset = 0;
};

ReadResult<EndRecord> FindEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndRecordSize) return Malformed("too short for a ZIP archive");
  const std::size_t last = bytes.size() - kEndRecordSize;
  const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // Counts at down from last to first inclusive; the post-decrement test ends the loop without
  // wrapping below 0.
  for (std::size_t at = last + 1; at-- > first;) {
    if (!HasSignature(bytes, at, 0x06054b50)) continue;
    EndRecord end{at, Le16(bytes, at + 10), Le32(bytes, at + 12), Le32(bytes, at + 16)};
    // Nonzero disk numbers at +4 and +6 mean a multi-disk archive.
    if (Le16(bytes, at + 4) != 0 || Le16(bytes, at + 6) != 0) return Unsupported("multi-disk ZIP archive");
    // A field saturated at its maximum means the real value is in the ZIP64 record, whose locator
    // lies right before this record; without a locator, the 32-bit values stand.
    const bool zip64 = end.count == 0xFFFF || end.directorySize == 0xFFFFFFFF || end.directoryOffset == 0xFFFFFFFF;
    if (zip64 && at >= kZip64LocatorSize && HasSignature(bytes, at - kZip64LocatorSize, 0x07064b50)) {
      const std::uint64_t record = Le64(bytes, at - kZip64LocatorSize + 8);
      // The ZIP64 record must lie wholly before the end record.
      if (!Within(record, kZip64EndRecordSize, at) || !HasSignature(bytes, record, 0x06064b50)) {
        return Malformed("ZIP64 end of central directory record out of place");
      }
      const auto r = static_cast<std::size_t>(record);
      end = {at, Le64(bytes, r + 32), Le64(bytes, r + 40), Le64(bytes, r + 48)};
    }
    // A candidate whose directory does not fit before it, such as signature bytes inside a
    // comment, is passed over, and the scan goes on toward the start.
    if (Within(end.directoryOffset, end.directorySize, at)) return end;
  }
  return Malformed("no end of central directory record (not a ZIP archive, or cut short)");
}

// Sizes and offset that do not fit their 32-bit fields stand in the ZIP64 extra field, in this order.
void ReadZip64Extra(std::string_view extra, ZipEntry& entry) {
  std::size_t at = 0;
  while (extra.size() - at >= 4) {
    const std::uint16_t id = Le16(extra, at);
    const std::size_t length = Le16(extra, at + 2);
    at += 4;
    // Each block is a 2-byte id and a 2-byte length; a block longer than what is left ends the
    // reading.
    if (length > extra.size() - at) return;
    if (id == 0x0001) {
      std::string_view field = extra.substr(at, length);
      std::size_t next = 0;
      for (std::uint64_t* value : {&entry.size, &entry.compressedSize, &entry.localHeaderOffset}) {
        // Only saturated fields are present: if only compressedSize is 0xFFFFFFFF, the first 8
        // bytes of the field are its value.
        if (*value != 0xFFFFFFFF) continue;
        if (field.size() - next < 8) return;
        *value = Le64(field, next);
        next += 8;
      }
      return;
    }
    at += length;
  }
}

std::string AsciiLower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

ReadResult<CZipArchive> CZipArchive::Open(std::string_view bytes, const ZipLimits& limits) {
  if (bytes.size() > limits.maxArchiveBytes) {
    return LimitReached("archive larger than " + std::to_string(limits.maxArchiveBytes) + " bytes");
  }
  ReadResult<EndRecord> end = FindEndRecord(bytes);
  if (!end.ok()) return std::move(end.failure());
  // Checked before the directory is read, so the reserve there is bounded by maxEntries.
  if (end.value().count > limits.maxEntries) {
    return LimitReached("archive of more than " + std::to_string(limits.maxEntries) + " entries");
  }
  CZipArchive archive(bytes, limits);
  const EndRecord& record = end.value();
  if (ReadStatus failure = archive.ReadCentralDirectory(record.directoryOffset, record.directorySize, record.count)) {
    return std::move(*failure);
  }
  return archive;
}

ReadStatus CZipArchive::ReadCentralDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t count) {
  // FindEndRecord made sure the offset and size lie before the end record, so the casts and substr
  // stay within m_bytes.
  const std::string_view directory = m_bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
  m_entries.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (directory.size() - at < kCentralHeaderSize || !HasSignature(directory, at, 0x02014b50)) {
      return Malformed("central directory entry " + std::to_string(i) + " out of place");
    }
    const std::size_t nameLength = Le16(directory, at + 28);
    const std::size_t extraLength = Le16(directory, at + 30);
    const std::size_t commentLength = Le16(directory, at + 32);
    // at only advances past entries that fit, so the subtraction cannot wrap, and the sum of three
    // 16-bit lengths cannot overflow.
    if (directory.size() - at - kCentralHeaderSize < nameLength + extraLength + commentLength) {
      return Malformed("central directory entry " + std::to_string(i) + " runs past the directory");
    }
    if (nameLength > m_limits.maxNameBytes) {
      return LimitReached("central directory entry " + std::to_string(i) + " has a name longer than " +
                          std::to_string(m_limits.maxNameBytes) + " bytes");
    }
    ZipEntry entry;
    entry.flags = Le16(directory, at + 8);
    entry.method = Le16(directory, at + 10);
    entry.crc = Le32(directory, at + 16);
    entry.compressedSize = Le32(directory, at + 20);
    entry.size = Le32(directory, at + 24);
    entry.localHeaderOffset = Le32(directory, at + 42);
    entry.name = directory.substr(at + kCentralHeaderSize, nameLength);
    ReadZip64Extra(directory.substr(at + kCentralHeaderSize + nameLength, extraLength), entry);
    // Keys are lowercased in ASCII, so Find matches names case-insensitively.
    m_byName.emplace(AsciiLower(entry.name), m_entries.size());
    m_entries.push_back(std::move(entry));
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  return std::nullopt;
}

const ZipEntry* CZipArchive::Find(std::string_view name) const {
  const auto found = m_byName.find(AsciiLower(name));
  return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

ReadResult<std::string> CZipArchive::Extract(const ZipEntry& entry) {
  const std::string name = "entry " + PrintableName(entry.name);
  // The count rises before the extraction runs, so failed extractions use up maxExtractions too.
  if (m_extractions == m_limits.maxExtractions) {
    return LimitReached("more than " + std::to_string(m_limits.maxExtractions) + " extractions from one archive");
  }
  ++m_extractions;
  // Memory that runs out while the entry is copied or checked ends this entry as a limit would; what was inflated
  // before is counted already.
  try {
    return ExtractCounted(entry, name);
  } catch (const std::bad_alloc&) {
    return LimitReached(name + " too large to read (out of memory)");
  }
}

ReadResult<std::string> CZipArchive::ExtractCounted(const ZipEntry& entry, const std::string& name) {
  if (entry.flags & kEncrypted) return Unsupported(name + " is encrypted");
  if (entry.method != kStored && entry.method != kDeflated) {
    return Unsupported(name + " uses compression method " + std::to_string(entry.method));
  }
  const std::uint64_t header = entry.localHeaderOffset;
  if (!Within(header, kLocalHeaderSize, m_bytes.size()) || !HasSignature(m_bytes, header, 0x04034b50)) {
    return Malformed(name + ": local header out of place");
  }
  const auto h = static_cast<std::size_t>(header);
  // The data begins after the local header's own name and extra fields, whose lengths sit at +26
  // and +28.
  const std::uint64_t data = header + kLocalHeaderSize + Le16(m_bytes, h + 26) + Le16(m_bytes, h + 28);
  if (!Within(data, entry.compressedSize, m_bytes.size())) return Malformed(name + ": data runs past the archive");
  const std::string_view compressed =
      m_bytes.substr(static_cast<std::size_t>(data), static_cast<std::size_t>(entry.compressedSize));

  // The tightest of the limits that apply, and a message that names it. Failed extractions count too, and may have
  // passed maxTotalBytes by the byte that showed their limit.
  std::size_t bound = m_limits.maxEntryBytes;
  std::string limit = name + " larger than " + std::to_string(bound) + " bytes";
  // For example, maxEntryBytes 100, maxTotalBytes 1000 and 950 bytes already extracted give
  // remaining 50, which becomes the bound; a 2-byte entry with maxRatio 10 and ratioFloor 0 then
  // gives byRatio 20, the tightest.
  const std::size_t remaining = m_extracted < m_limits.maxTotalBytes ? m_limits.maxTotalBytes - m_extracted : 0;
  if (remaining < bound) {
    bound = remaining;
    limit = name + ": archive expands to more than " + std::to_string(m_limits.maxTotalBytes) + " bytes";
  }
  const std::uint64_t byRatio =
      std::max<std::uint64_t>(m_limits.ratioFloor, entry.compressedSize * std::uint64_t{m_limits.maxRatio});
  if (byRatio < bound) {
    bound = static_cast<std::size_t>(byRatio);
    limit = name + " expands more than " + std::to_string(m_limits.maxRatio) + " times (a ZIP bomb?)";
  }
  // The directory's declared size is checked first, before any byte is copied or inflated.
  if (entry.size > bound) return LimitReached(limit);

  std::string bytes;
  if (entry.method == kStored) {
    if (compressed.size() > bound) return LimitReached(limit);
    m_extracted += compressed.size();
    bytes.assign(compressed);
  } else {
    std::size_t produced = 0;
    ReadResult<std::string> inflated = InflateRaw(compressed, bound, static_cast<std::size_t>(entry.size), produced);
    // produced counts what was inflated even when inflation fails, so m_extracted includes it.
    m_extracted += produced;
    if (!inflated.ok()) {
      ReadFailure& failure = inflated.failure();
      // produced beyond bound means inflation stopped at the limit, which is reported with its
      // message; other failures get the entry's name in front.
      failure.message = produced > bound ? limit : name + ": " + failure.message;
      return std::move(failure);
    }
    bytes = std::move(inflated.value());
  }
  // Catches a stored entry whose compressed and declared sizes differ, and inflated data shorter
  // than declared.
  if (bytes.size() != entry.size) return Malformed(name + ": size differs from the directory's");
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION  // fuzzers change bytes without mending the CRC
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  if (crc != entry.crc) return Malformed(name + ": CRC-32 mismatch");
#endif
  return bytes;
}
