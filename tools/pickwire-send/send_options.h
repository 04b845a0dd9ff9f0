// The command line of pickwire-send: pickwire-send [--wait MS] [--cp932] <request>
#pragma once

#include "command_option.h"

// The request's bytes as given in the system's code page, without conversion.
inline constexpr CommandOption kCp932Option{"--cp932", ""};
// How long to wait for a busy pipe, in milliseconds.
inline constexpr CommandOption kWaitOption{"--wait", "MS"};

// Every option of the command line, as main.cpp reads it.
inline constexpr CommandOption kSendOptions[] = {kCp932Option, kWaitOption};
