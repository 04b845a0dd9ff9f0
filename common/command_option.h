// One option of a program's command line, as its parser looks for it and as its usage and README.md name it.
#pragma once

#include <string_view>

struct CommandOption {
  std::string_view name;   // as typed, dashes included: "--max"
  std::string_view value;  // the name of the value that follows it ("N"); empty for an option that stands alone
};

// True when arg, an argument as the system gives it in UTF-16, is the option's name (options are ASCII).
constexpr bool IsOption(std::wstring_view arg, const CommandOption& option) {
  if (arg.size() != option.name.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != static_cast<wchar_t>(option.name[i])) return false;
  }
  return true;
}
