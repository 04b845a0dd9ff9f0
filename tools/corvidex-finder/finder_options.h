// The command line of corvidex-finder: corvidex-finder [--index DIR]
#pragma once

#include "command_option.h"

namespace corvidex_finder {

// The index to search; without it, the one that Corvidex.conf beside Corvidex.dll names.
inline constexpr CommandOption kIndexOption{"--index", "DIR"};

// Every option of the command line, as main.cpp reads it.
inline constexpr CommandOption kFinderOptions[] = {kIndexOption};

}  // namespace corvidex_finder
