// The window class and the control identifiers of corvidex-finder's window; test programs that drive the window
// with messages find its parts by them.
#pragma once

namespace corvidex_finder {

constexpr wchar_t kFinderWindowClass[] = L"CorvidexFinderWindow";

enum ControlId : int {
  kIdSearchLabel = 100,
  kIdSearchBox = 101,
  kIdSenderLabel = 102,
  kIdSenderBox = 103,
  kIdSubjectLabel = 104,
  kIdSubjectBox = 105,
  kIdDateLabel = 106,
  kIdDateFromBox = 107,
  kIdDateSeparator = 108,
  kIdDateToBox = 109,
  kIdStatus = 110,
  kIdRetry = 111,
  kIdPreviousPage = 112,
  kIdNextPage = 113,
  kIdHitList = 114,
  kIdPreview = 115,
  // The Find button is the window's default button: Enter anywhere but in the list runs the search.
  kIdFind = 1,  // IDOK
};

}  // namespace corvidex_finder
