// The list columns of a message: subject, sender and date, as a mail client shows them (encoded words decoded).
#pragma once

#include <string>

struct MessageSummary {
  std::wstring subject;
  std::wstring from;
  std::wstring date;
};

MessageSummary SummarizeMessage(const std::wstring& file);
