// The search window's own retry of a search that found the index busy (Corvidex writing it): Corvidex's quiet
// updates hold the index only for short bursts, so the window asks again by itself instead of waiting for F5.
#pragma once

#include <windows.h>

namespace corvidex_finder {

constexpr UINT_PTR kBusyRetryTimer = 2;              // beside the typing pause's timer (1)
constexpr UINT_PTR kConversationBusyRetryTimer = 3;  // the conversation's read, tried again as a search is
// Often enough that the hits come within about a second of the index being free; each try only opens the index
// as a reader that never waits.
constexpr UINT kBusyRetryMilliseconds = 700;

}  // namespace corvidex_finder
