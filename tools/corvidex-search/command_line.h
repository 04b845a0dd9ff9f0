// The program's arguments as the system holds them, whatever the console's code page.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvidex_search {

// The arguments after the program name, split by the system's rules (CommandLineToArgvW on GetCommandLineW) and
// converted from UTF-16 to UTF-8. Nothing when the command line cannot be split or converted.
std::optional<std::vector<std::string>> Utf8Arguments();

}  // namespace corvidex_search
