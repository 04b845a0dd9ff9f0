/*
 * Builds the texts of the job's message boxes, its repair status texts and its summary notes from
 * fixed code page 932 byte strings. Each Japanese sentence is followed by its English one, and
 * each detail line is led by a two-language label. The formatters only join pieces together:
 * LibraryError turns the library's error into text and code, and FormatMebibytes turns byte counts
 * into a MiB figure. The box formatters put the index path last.
 */
#include "jobs/job_messages.h"

#include <cstdio>

namespace {

// The texts in code page 932, written as bytes so that they do not depend on how this file is read.
// インデックスは他のプログラムが使用中です。そのプログラムを終了してから、もう一度実行してください。
constexpr const char* kBusyJapanese =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xCD\x91\xBC\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xAA"
    "\x8Eg\x97p\x92\x86\x82\xC5\x82\xB7\x81\x42\x82\xBB\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x8FI"
    "\x97\xB9\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x81\x41\x82\xE0\x82\xA4\x88\xEA\x93x\x8E\xC0\x8Ds\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";
constexpr const char* kBusyEnglish = "The index is in use by another program. Close that program and try again.";
// インデックスを開けませんでした。
constexpr const char* kOpenFailedJapanese =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD"
    "\x81\x42";
constexpr const char* kOpenFailedEnglish = "The index cannot be opened.";
// インデックスを修復しましたが、開けませんでした。
constexpr const char* kRepairFailedJapanese =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8F\x43\x95\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x81"
    "\x41\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";
constexpr const char* kRepairFailedEnglish = "The index was damaged, and a repair did not make it open.";
// インデックスへの書き込みに失敗したため、処理を中止しました。
constexpr const char* kJobFailedJapanese =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xD6\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s"
    "\x82\xB5\x82\xBD\x82\xBD\x82\xDF\x81\x41\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB5\x82\xBD"
    "\x81\x42";
constexpr const char* kJobFailedEnglish = "The job stopped: the index failed to write.";
// 格納したメッセージ数 / エラー / メッセージ / インデックス
constexpr const char* kStoredLabel =
    "\x8Ai\x94[\x82\xB5\x82\xBD\x83\x81\x83\x62\x83Z\x81[\x83W\x90\x94 / messages stored: ";
constexpr const char* kErrorLabel = "\x83G\x83\x89\x81[ / error: ";
constexpr const char* kMessageLabel = "\x83\x81\x83\x62\x83Z\x81[\x83W / message: ";
constexpr const char* kIndexLabel = "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X / index: ";

// ディスクの空き容量が不足したため、インデックスの処理を中止しました。
constexpr const char* kVolumeFullJapanese =
    "\x83"
    "f\x83"
    "B\x83X\x83N\x82\xCC\x8B\xF3\x82\xAB\x97"
    "e\x97\xCA\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xBD\x82\xBD"
    "\x82\xDF\x81"
    "A\x83"
    "C\x83\x93\x83"
    "f\x83"
    "b\x83N\x83X\x82\xCC\x8F\x88\x97\x9D\x82\xF0\x92\x86\x8E~\x82\xB5\x82"
    "\xDC\x82\xB5\x82\xBD\x81"
    "B";
constexpr const char* kVolumeFullEnglish = "The job stopped: the disk that holds the index is (nearly) full.";
// 空き容量 / 必要な空き容量の見込み
constexpr const char* kFreeLabel =
    "\x8B\xF3\x82\xAB\x97"
    "e\x97\xCA / free space: ";
// The literal is cut after \x97 because a hex escape takes in every hex digit that follows it, so
// a following e would become part of the escape. Adjacent literals are joined at compile time, so
// the bytes stay as written; the other split literals here follow the same rule.
constexpr const char* kNeededLabel =
    "\x95K\x97v\x82\xC8\x8B\xF3\x82\xAB\x97"
    "e\x97\xCA\x82\xCC\x8C\xA9\x8D\x9E\x82\xDD / free space the index is "
    "expected to need: about ";
// ディスクの空きを増やすか、インデックスを別のディスクに移してから、もう一度実行してください。
constexpr const char* kVolumeAdviceJapanese =
    "\x83"
    "f\x83"
    "B\x83X\x83N\x82\xCC\x8B\xF3\x82\xAB\x82\xF0\x91\x9D\x82\xE2\x82\xB7\x82\xA9\x81"
    "A\x83"
    "C\x83"
    "\x93\x83"
    "f\x83"
    "b\x83N\x83X\x82\xF0\x95\xCA\x82\xCC\x83"
    "f\x83"
    "B\x83X\x83N\x82\xC9\x88\xDA\x82\xB5\x82\xC4"
    "\x82\xA9\x82\xE7\x81"
    "A\x82\xE0\x82\xA4\x88\xEA\x93x\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
    "\x82\xA2\x81"
    "B";
constexpr const char* kVolumeAdviceEnglish =
    "Free some space on that disk, or move the index to another disk (Corvidex.conf's index setting), and run the "
    "job again.";

// A null errorText becomes "unknown error", so callers may pass the library's text unchecked;
// errorText "x" with code 4 gives "x (4)".
std::string LibraryError(const char* errorText, int errorCode) {
  return std::string(errorText ? errorText : "unknown error") + " (" + std::to_string(errorCode) + ")";
}

}  // namespace

// インデックスを修復しています... / インデックスを修復しました
const char* const kRepairingStatus =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8F\x43\x95\x9C\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7... "
    "(repairing the index)";
// These five constants are defined outside the anonymous namespace, and the header's extern
// declarations, included above, give them external linkage; a const object at namespace scope
// would otherwise be local to this file.
const char* const kRepairedStatus =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8F\x43\x95\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD "
    "(the index was repaired)";
// インデックスを作り直しています... / インデックスを作り直しました
const char* const kRebuildingStatus =
    "\x83"
    "C\x83\x93\x83"
    "f\x83"
    "b\x83N\x83X\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB7... (rebuilding the index)";
const char* const kRebuiltStatus =
    "\x83"
    "C\x83\x93\x83"
    "f\x83"
    "b\x83N\x83X\x82\xF0\x8D\xEC\x82\xE8\x92\xBC\x82\xB5\x82\xDC\x82\xB5\x82\xBD "
    "(the index was rebuilt)";
// インデックスを確認しています...
const char* const kCheckingStatus =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8A\x6D\x94\x46\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7... "
    "(checking the index)";

std::string FormatIndexBusyMessage(const std::string& indexPath) {
  // Japanese line, English line, a blank line, then the index label and path, with no trailing
  // line feed.
  return std::string(kBusyJapanese) + "\n" + kBusyEnglish + "\n\n" + kIndexLabel + indexPath;
}

std::string FormatOpenFailureMessage(const std::string& indexPath, const char* errorText, int errorCode,
                                     bool repairTried) {
  std::string text = repairTried ? std::string(kRepairFailedJapanese) + "\n" + kRepairFailedEnglish
                                 : std::string(kOpenFailedJapanese) + "\n" + kOpenFailedEnglish;
  return text + "\n\n" + kIndexLabel + indexPath + "\n" + kErrorLabel + LibraryError(errorText, errorCode);
}

std::string FormatJobFailureMessage(const std::string& indexPath, const JobOutcome& outcome, const char* errorText,
                                    bool countStored) {
  std::string text = std::string(kJobFailedJapanese) + "\n" + kJobFailedEnglish + "\n\n";
  // When countStored is false the count line is left out, and the error line follows the blank
  // line directly.
  if (countStored) text += kStoredLabel + std::to_string(outcome.stored) + "\n";
  text += kErrorLabel + LibraryError(errorText, outcome.errorCode) + "\n";
  // When failedAt is empty the message line is left out, and the index line follows the error
  // line.
  if (!outcome.failedAt.empty()) text += kMessageLabel + outcome.failedAt + "\n";
  return text + kIndexLabel + indexPath;
}

std::string FormatMebibytes(std::uint64_t bytes) {
  // Adding 1 << 19, half of one tenth's step before the shift, rounds to the nearest tenth with
  // halves going up. For 1,572,864 bytes: 15,728,640 + 524,288 = 16,252,928, shifted right by 20
  // gives 15, printed as "1.5 MiB". 0 bytes give "0.0 MiB".
  const std::uint64_t tenths = (bytes * 10 + (1 << 19)) >> 20;  // rounded to the nearest tenth
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%u MiB", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned>(tenths % 10));
  return text;
}

std::string FormatVolumeFullMessage(const std::string& indexPath, const JobOutcome& outcome, bool countStored) {
  std::string text = std::string(kVolumeFullJapanese) + "\n" + kVolumeFullEnglish + "\n\n";
  text += kFreeLabel + FormatMebibytes(outcome.freeBytes) + "\n";
  text += kNeededLabel + FormatMebibytes(outcome.neededBytes) + "\n";
  if (countStored) text += kStoredLabel + std::to_string(outcome.stored) + "\n";
  text += kIndexLabel + indexPath + "\n\n";
  return text + kVolumeAdviceJapanese + "\n" + kVolumeAdviceEnglish;
}

std::string FormatJobNotes(const JobOutcome& outcome, const std::string& logPath) {
  std::string notes;
  // The header line uses refused, the count of all messages left out, while the names come from
  // notStored, which may hold fewer; the loop stops at the smaller of its size and
  // kNotStoredNamedInSummary.
  if (outcome.refused != 0) {
    notes += "\nskipped: " + std::to_string(outcome.refused);
    for (std::size_t i = 0; i < outcome.notStored.size() && i < kNotStoredNamedInSummary; ++i) {
      notes += "\n  " + outcome.notStored[i];
    }
    // The ellipsis depends on refused, not on notStored's size. With refused 5 and three names
    // there are three name lines and the ellipsis; with refused 3 there is no ellipsis.
    if (outcome.refused > kNotStoredNamedInSummary) {
      notes += logPath.empty() ? "\n  ..." : "\n  ... (" + logPath + ")";
    }
  }
  // The two flags are added independently, after the skipped lines. With no refused message and
  // neither flag set, the result is empty.
  if (outcome.repaired) notes += "\nrepaired: yes";
  if (outcome.rebuilt) notes += "\nrebuilt: yes";
  return notes;
}
