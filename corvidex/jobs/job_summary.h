// The text of the box that ends every job.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kJobSummaryCaption = "Information";

// Three lines: "time: " the elapsed seconds with three digits of milliseconds and " sec", "doc num: " and
// "word num: " with the database's counts.
std::string FormatJobSummary(unsigned elapsedMilliseconds, int documentCount, int wordCount);

// Lines added to the summary when the index job could not finish folders because another folder was made current
// while it ran and its own could not be selected again: a warning, then each folder's ctxPath (code page 932) on a
// line of its own. Japanese (code page 932) when japanese is true, else English. Empty when no folder is given.
std::string FormatUnfinishedFolders(const std::vector<std::string>& ctxPaths, bool japanese);
