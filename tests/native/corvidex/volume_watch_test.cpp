// The free-space watch of a job: when it looks at the volume, when it calls the volume full, and how much room it
// expects the rest of a job to need.
#include <gtest/gtest.h>

#include <optional>

#include <sys/statvfs.h>

#include "index/index_files.h"
#include "index/volume_watch.h"

namespace {

TEST(VolumeWatch, FullOnlyBelowTheMarginKeptForTheLibrarysFlush) {
  // The margin: a flush of the 32 MiB cache written twice over, and what the job puts before its next look.
  EXPECT_EQ(kStopMarginBytes, 80 * kMiB);
  const struct {
    std::optional<std::uint64_t> freeBytes;
    bool full;
  } cases[] = {{std::nullopt, false},  // a volume that does not tell never stops a job
               {0, true},
               {kStopMarginBytes - 1, true},
               {kStopMarginBytes, false},
               {5000 * kMiB, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CVolumeWatch(c.freeBytes).IsFull(), c.full) << c.freeBytes.value_or(12345);
    CVolumeWatch watch(1000 * kMiB);
    watch.Observe(c.freeBytes, 10);
    EXPECT_EQ(watch.IsFull(), c.full);
  }
}

TEST(VolumeWatch, LooksAgainAfterEveryFewMebibytesOfText) {
  CVolumeWatch watch(1000 * kMiB);
  EXPECT_FALSE(watch.CountText(kCheckEveryTextBytes - 1));
  EXPECT_TRUE(watch.CountText(1));
  // The count starts again after each look; one large message is a look of its own.
  EXPECT_FALSE(watch.CountText(kCheckEveryTextBytes / 2));
  EXPECT_TRUE(watch.CountText(kCheckEveryTextBytes / 2));
  EXPECT_TRUE(watch.CountText(10 * kCheckEveryTextBytes));
  EXPECT_FALSE(watch.CountText(0));
}

TEST(VolumeWatch, ExpectsWhatTheIndexGrewByAMessageForEachMessageLeft) {
  const struct {
    const char* what;
    std::optional<std::uint64_t> start;
    std::optional<std::uint64_t> now;
    unsigned stored;
    unsigned left;
    std::uint64_t needed;
  } cases[] = {
      {"10 MiB for 100 messages, 50 left", 200 * kMiB, 190 * kMiB, 100, 50, 50 * ((10 * kMiB + 99) / 100) + 80 * kMiB},
      {"nothing left", 200 * kMiB, 190 * kMiB, 100, 0, 80 * kMiB},
      {"nothing stored yet", 200 * kMiB, 190 * kMiB, 0, 50, 80 * kMiB},
      {"the free space rose", 100 * kMiB, 300 * kMiB, 100, 50, 80 * kMiB},
      {"the volume does not tell", std::nullopt, std::nullopt, 100, 50, 80 * kMiB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CVolumeWatch watch(c.start);
    watch.Observe(c.now, c.stored);
    EXPECT_EQ(watch.NeededBytes(c.left), c.needed);
    EXPECT_EQ(watch.FreeBytes(), c.now);
  }
}

// The index folder does not exist before the first job: the volume is asked about through the folder above it.
TEST(VolumeWatch, AFolderNotMadeYetIsAskedAboutThroughTheOneAboveIt) {
  struct statvfs tmp;
  ASSERT_EQ(statvfs("/tmp", &tmp), 0);
  for (const char* path : {"/tmp", "/tmp/", "/tmp/corvidex-not-made/index", "/tmp/corvidex-not-made/index/"}) {
    const std::optional<std::uint64_t> free = FreeBytesOnVolume(path);
    ASSERT_TRUE(free.has_value()) << path;
    // Another program may write meanwhile: the same volume within a few MiB.
    const std::uint64_t expected = static_cast<std::uint64_t>(tmp.f_bavail) * tmp.f_frsize;
    EXPECT_LT(*free > expected ? *free - expected : expected - *free, 64 * kMiB) << path;
  }
  EXPECT_FALSE(FreeBytesOnVolume("").has_value());
}

}  // namespace
