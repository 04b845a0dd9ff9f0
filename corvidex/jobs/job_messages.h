// The texts a job shows besides its summary: the boxes that tell why it could not run or why it stopped, the status
// texts of a repair, and the summary's notes. Code page 932: Japanese first, then the same in English. Paths are
// the client's (code page 932) and library texts are ASCII, so every text stays code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jobs/job_outcome.h"

inline constexpr const char* kJobMessageCaption = "Corvidex";
// Status bar texts while the index is repaired and once it is, while it is made anew and once it is, and while one
// that a job left unfinished is checked.
extern const char* const kRepairingStatus;
extern const char* const kRepairedStatus;
extern const char* const kRebuildingStatus;
extern const char* const kRebuiltStatus;
extern const char* const kCheckingStatus;
// How many messages that were not stored the summary names; the diagnostic log names them all.
inline constexpr std::size_t kNotStoredNamedInSummary = 3;

// Another program has the index open: close it and try again.
std::string FormatIndexBusyMessage(const std::string& indexPath);
// The index cannot be opened (or, when repairTried, it was damaged and the repair did not make it open), with the
// library's error text and code.
std::string FormatOpenFailureMessage(const std::string& indexPath, const char* errorText, int errorCode,
                                     bool repairTried);
// The database failed and the job stopped: the library's error, where it failed, and for a job that stores
// messages (countStored) how many it stored.
std::string FormatJobFailureMessage(const std::string& indexPath, const JobOutcome& outcome, const char* errorText,
                                    bool countStored);
// The volume that holds the index is (nearly) full: the job did not start, or stopped, or a write of the library
// failed for want of space. The free space and the free space the index is expected to need (outcome.freeBytes,
// outcome.neededBytes), for a job that stores messages (countStored) how many it stored, the index folder, and what
// to do. No library error: the library would call a full disk a damaged database.
std::string FormatVolumeFullMessage(const std::string& indexPath, const JobOutcome& outcome, bool countStored);
// Lines that follow the summary's three lines, each led by a line feed: "skipped: N" for messages that were left
// out or not stored when there were any, each of the first kNotStoredNamedInSummary of them on a line of its own,
// and when there were more, a line that points to the diagnostic log at logPath (only "..." without a log);
// "repaired: yes" when the index was repaired first; "rebuilt: yes" when it was made anew. Empty otherwise.
std::string FormatJobNotes(const JobOutcome& outcome, const std::string& logPath);
// The figure of a size in MiB with one decimal: "35.2 MiB".
std::string FormatMebibytes(std::uint64_t bytes);
