// Documents made to cost their reader far more than their size (hostile_documents.h), read with the shipped limits:
// each gives a sound outcome, holds less than 64 MiB of heap beyond its own bytes while it is read (measured by the
// counting operator new of heap_peak.cpp), and counts what it inflated, failed extractions included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../heap_peak.h"
#include "hostile_documents.h"
#include "mail/attachments/attachment_text.h"

namespace {
using namespace hostile_documents;

// What a message may cost the client beyond its own bytes, all its attachments together.
constexpr std::size_t kMessageBudget = 64u << 20;

struct HostileCase {
  const char* what;
  std::string bytes;
  const char* fileName;  // "" for an attachment of no name and no type: its kind is sniffed
  AttachmentOutcome outcome;
  std::string reasonOrText;   // the reason (a part of it) of a refusal, or the whole text
  std::size_t leastInflated;  // what reading must at least count as inflated
};

TEST(HostileDocuments, CostBoundedMemoryAndCountWhatTheyInflate) {
  const std::vector<HostileCase> cases = {
      {"60 KB part name, 10,000 relationships", LongNameDocx(60000, 10000), "a.docx", AttachmentOutcome::kFailed,
       "name longer than 1024 bytes", 0},
      {"1 KB part name, 10,000 relationships", LongNameDocx(1000, 10000), "a.docx", AttachmentOutcome::kText, "x\n", 0},
      {"20 entries of a slide of a 60 KB name", RepeatedSlidesPptx(60000, 20, 10000), "a.pptx",
       AttachmentOutcome::kFailed, "name longer than 1024 bytes", 0},
      {"5,000 entries of a slide of a 1 KB name, read once", RepeatedSlidesPptx(1000, 5000, 10000), "a.pptx",
       AttachmentOutcome::kText, "slide\n", 0},
      {"80,000 slide entries matching none of 10,000 relationships", UnmatchedSlidesPptx(80000, 10000), "a.pptx",
       AttachmentOutcome::kFailed, "presentation of more than 5000 slide entries", 0},
      {"32 MiB of empty shared strings", EmptyStringsXlsx(32u << 20), "a.xlsx", AttachmentOutcome::kFailed,
       "more than 1000000 shared strings", 0},
      {"20 MiB of shared strings' text", LongStringsXlsx(20u << 20), "a.xlsx", AttachmentOutcome::kFailed,
       "shared strings of more than 16777216 bytes of text", 0},
      {"1 MiB .rels failing its CRC", BadCrcDocx(), "a.docx", AttachmentOutcome::kFailed,
       "entry _rels/.rels: CRC-32 mismatch", kBadCrcBytes},
      {"the same, sniffed: its mimetype entry inflates 1 MiB more", BadCrcDocx(), "", AttachmentOutcome::kFailed,
       "entry _rels/.rels: CRC-32 mismatch", 2 * kBadCrcBytes},
  };
  for (const HostileCase& c : cases) {
    heap_peak::Reset();
    const AttachmentText read = ReadAttachmentText(c.bytes, c.fileName, "");
    const std::size_t peak = heap_peak::Peak();
    std::printf("%-60s %8zu bytes: peak %6.1f MiB, inflated %6.1f MiB: %s\n", c.what, c.bytes.size(), peak / 1048576.0,
                read.inflatedBytes / 1048576.0, read.reason.c_str());

    EXPECT_EQ(read.outcome, c.outcome) << c.what << ": " << read.reason;
    if (c.outcome == AttachmentOutcome::kText) {
      EXPECT_EQ(read.text, c.reasonOrText) << c.what;
    } else {
      EXPECT_NE(read.reason.find(c.reasonOrText), std::string::npos) << c.what << ": " << read.reason;
      EXPECT_TRUE(read.text.empty()) << c.what;
    }
    EXPECT_LT(peak, kMessageBudget) << c.what;
    EXPECT_GE(read.inflatedBytes, c.leastInflated) << c.what;
  }
}

}  // namespace
