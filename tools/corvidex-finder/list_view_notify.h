// What the window's two virtual list views (the hits and the conversation) are told by their notifications, read
// the same way for both: the text of a cell asked for, and a row that has just become selected. Rows are checked
// against the rows the window holds, since a notification may still name a row of a list that was replaced.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

namespace corvidex_finder {

// Answers LVN_GETDISPINFOW with cellText(row, column) for a row below rowCount.
template <class CellText>
void FillCellText(NMHDR* header, int rowCount, CellText cellText) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  if (!(info->item.mask & LVIF_TEXT) || info->item.iItem < 0 || info->item.iItem >= rowCount ||
      info->item.cchTextMax <= 0)
    return;
  const std::wstring text = cellText(info->item.iItem, info->item.iSubItem);
  lstrcpynW(info->item.pszText, text.c_str(), info->item.cchTextMax);
}

// The row that LVN_ITEMCHANGED says has just become selected, if it is below rowCount.
inline std::optional<int> NewlySelectedRow(const NMHDR* header, int rowCount) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (!(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED) ||
      change->iItem < 0 || change->iItem >= rowCount)
    return std::nullopt;
  return change->iItem;
}

}  // namespace corvidex_finder
