/*
 * Rebuilds the program's arguments from the UTF-16 command line, so that names outside the
 * console's code page survive. The line is split by the system, the program name is skipped, and
 * each argument is converted to UTF-8. If any argument cannot be converted, the whole result is
 * empty.
 */
#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

namespace corvidex_search {

namespace {

std::optional<std::string> WideToUtf8(const wchar_t* wide) {
  // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion instead of being
  // replaced. A length of -1 includes the terminating NUL in the size that is returned.
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, utf8.data(), size, nullptr, nullptr) != size) {
    return std::nullopt;
  }
  utf8.resize(static_cast<std::size_t>(size) - 1);  // without the NUL
  return utf8;
}

// Releases the array that CommandLineToArgvW allocates.
struct LocalArray {
  LPWSTR* items;
  ~LocalArray() {
    if (items) LocalFree(items);
  }
};

}  // namespace

std::optional<std::vector<std::string>> Utf8Arguments() {
  int count = 0;
  const LocalArray list{CommandLineToArgvW(GetCommandLineW(), &count)};
  if (!list.items) return std::nullopt;
  std::vector<std::string> args;
  // Index 0 is the program name, which callers do not want.
  for (int i = 1; i < count; ++i) {
    std::optional<std::string> arg = WideToUtf8(list.items[i]);
    if (!arg) return std::nullopt;
    args.push_back(std::move(*arg));
  }
  return args;
}

}  // namespace corvidex_search
