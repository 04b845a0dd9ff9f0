// A ZIP archive read from memory, as Office Open XML and OpenDocument files are: its central directory, and its
// stored and deflated entries, within limits that make a hostile archive (a ZIP bomb, a directory of a million
// entries, offsets pointing anywhere) cost no more than the limits allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mail/attachments/read_failure.h"

struct ZipLimits {
  std::size_t maxArchiveBytes = 64u << 20;  // the archive itself
  std::size_t maxEntries = 10000;           // entries in the central directory
  // An entry's name. Office and OpenDocument part names are well under 100 bytes; a longer name refuses the archive
  // (kLimit), since the readers resolve part names against each other and would copy a long one many times.
  std::size_t maxNameBytes = 1024;
  std::size_t maxEntryBytes = 32u << 20;  // one extracted entry
  std::size_t maxTotalBytes = 96u << 20;  // everything extracted from one archive
  std::size_t maxExtractions = 20000;     // extractions from one archive (a part listed again and again)
  // Extracted bytes per compressed byte of an entry, counted only once it passes ratioFloor bytes: small, very
  // repetitive parts are common and harmless, a large one that expands this much is a bomb.
  std::size_t maxRatio = 200;
  std::size_t ratioFloor = 1u << 20;
};

struct ZipEntry {
  std::string name;  // as stored: Office parts have ASCII names
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeaderOffset = 0;
};

class CZipArchive {
 public:
  // Reads the central directory of the archive in bytes, which must outlive the archive. Multi-disk archives are
  // refused; ZIP64 sizes and offsets are read.
  static ReadResult<CZipArchive> Open(std::string_view bytes, const ZipLimits& limits = {});

  const std::vector<ZipEntry>& Entries() const { return m_entries; }
  // The first entry named name, compared regardless of ASCII case (as Office part names are); null when none is.
  const ZipEntry* Find(std::string_view name) const;
  // The entry's bytes, checked against its CRC-32 and size. Each extraction counts against maxTotalBytes and
  // maxExtractions, with all it inflated or copied whether it succeeds or fails (a bad CRC, a wrong size, corrupt
  // data midway): a failed extraction costs as much as a good one.
  ReadResult<std::string> Extract(const ZipEntry& entry);
  // The bytes extracted so far, failed extractions included, as counted against maxTotalBytes.
  std::size_t ExtractedBytes() const { return m_extracted; }

 private:
  CZipArchive(std::string_view bytes, const ZipLimits& limits) : m_bytes(bytes), m_limits(limits) {}
  ReadStatus ReadCentralDirectory(std::uint64_t offset, std::uint64_t size, std::uint64_t count);
  ReadResult<std::string> ExtractCounted(const ZipEntry& entry, const std::string& name);

  std::string_view m_bytes;
  ZipLimits m_limits;
  std::vector<ZipEntry> m_entries;
  std::unordered_map<std::string, std::size_t> m_byName;  // lower-case name to the first entry of that name
  std::size_t m_extracted = 0;
  std::size_t m_extractions = 0;
};
