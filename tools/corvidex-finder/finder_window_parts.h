// What the files of the search window share: the columns of the hit list and the message that brings a search's
// result from the search thread to the window.
#pragma once

#include <windows.h>

namespace corvidex_finder {

constexpr UINT kSearchDoneMessage = WM_APP + 1;  // lParam: the SearchDone, owned by the receiver

enum Column { kColumnRank, kColumnDate, kColumnSender, kColumnSubject, kColumnFolder, kColumnCount };
constexpr int kDefaultColumnWidths[kColumnCount] = {70, 130, 220, 350, 170};

}  // namespace corvidex_finder
