// The watch that a job keeps on the free space of the index's volume, so that it stops while the full-text library
// can still write what it holds in memory. A full disk under the library is worse than a stopped job: its writes
// fail half done, the database must be repaired, and the document that was being written can stay stuck.
//
// The margin. The library keeps the index words of the documents put since its last flush in its cache, bounded at
// 32 MiB (CEstraierDb::Open), and writes them into the index at a flush, which the job's end and a full cache both
// cause. Those words grow the index files by at most what the cache held, and by up to twice that where the
// library writes a grown record anew at the end of its file instead of in place: kFlushReserveBytes. Between two
// looks at the volume the job puts up to kCheckEveryTextBytes of message text, and the library writes each document
// (its text, its attributes and their indexes) as it goes: kGrowthBetweenChecksBytes allows four times that text.
// A job stops once the free space is below the sum of both, and its flush and close then still fit.
// Measured natively on the stand-in library (3,000 to 50,000 generated messages of 2 to 20 KB): the index takes 1.9
// to 2.1 times the text put, at most 9.8 MiB between two looks, and the final flush and close wrote 0.7 to 1.1 MiB
// (it writes its index words as it goes); the flush reserve is sized for the real library's cache.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kFlushReserveBytes = 64 * kMiB;
inline constexpr std::uint64_t kCheckEveryTextBytes = 4 * kMiB;
inline constexpr std::uint64_t kGrowthBetweenChecksBytes = 4 * kCheckEveryTextBytes;
inline constexpr std::uint64_t kStopMarginBytes = kFlushReserveBytes + kGrowthBetweenChecksBytes;

class CVolumeWatch {
 public:
  // The free space at the job's start (nothing: the system could not tell, and the watch never stops the job).
  explicit CVolumeWatch(std::optional<std::uint64_t> freeBytes = std::nullopt);

  // Counts the text of a message that was put; true when the volume is due to be looked at again.
  bool CountText(std::uint64_t textBytes);
  // Takes a new look at the volume, after storedMessages messages had been stored since the start.
  void Observe(std::optional<std::uint64_t> freeBytes, unsigned storedMessages);

  // True when the last look found less free space than the job must leave for the library's flush.
  bool IsFull() const { return m_free && *m_free < kStopMarginBytes; }
  std::optional<std::uint64_t> FreeBytes() const { return m_free; }
  // The free space that the rest of the job is expected to need: what the index grew by a message so far, for each
  // of messagesLeft messages, and the margin kept for the library's flush. Without a growth seen so far (the
  // start, or a volume whose free space rose meanwhile) only the margin.
  std::uint64_t NeededBytes(unsigned messagesLeft) const;

 private:
  std::optional<std::uint64_t> m_start;
  std::optional<std::uint64_t> m_free;
  unsigned m_stored = 0;
  std::uint64_t m_textSinceCheck = 0;
};
