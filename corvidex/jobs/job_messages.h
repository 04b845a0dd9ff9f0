// The texts a job shows besides its summary: the boxes that tell why it could not run or why it stopped, the status
// texts of a repair, and the summary's notes. Code page 932: Japanese first, then the same in English. Paths are
// the client's (code page 932) and library texts are ASCII, so every text stays code page 932.
#pragma once

#include <string>

#include "jobs/job_outcome.h"

inline constexpr const char* kJobMessageCaption = "Corvidex";
// Status bar texts while the index is repaired and once it is.
extern const char* const kRepairingStatus;
extern const char* const kRepairedStatus;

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
// Lines that follow the summary's three lines, each led by a line feed: "skipped: N" for refused messages when
// there were any, "repaired: yes" when the index was repaired first. Empty otherwise.
std::string FormatJobNotes(const JobOutcome& outcome);
