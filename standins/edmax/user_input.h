// Input as a user makes it, for scripts: the system's input queue, so that the system's idle clock
// (GetLastInputInfo), which plug-ins read to stay out of a working user's way, starts again.
#pragma once

#include <windows.h>

#include <string_view>

enum class UserInputKind { kKey, kMouse };

// "key" or "mouse"; false for any other word.
bool ParseUserInputKind(std::string_view word, UserInputKind& kind);

// key: a press and release of Shift, which changes nothing in the client. mouse: the pointer moves onto the middle
// of the window (one pixel beside it when it is there already, so that it really moves). False when the system
// took no input.
bool SendUserInput(HWND window, UserInputKind kind);

// Milliseconds since the system last saw user input (GetLastInputInfo), or -1 when it cannot tell.
long long SystemIdleMilliseconds();
