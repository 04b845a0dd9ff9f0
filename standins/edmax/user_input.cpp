/*
 * Builds synthetic keyboard and mouse events for SendInput and measures idle time from
 * GetLastInputInfo; the events go through the system input queue, so they count as user input for
 * the idle clock as well.
 */
#include "user_input.h"

namespace {

bool SendKey() {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
  }
  // Both events are Shift, and only the second carries the key-up flag, which makes one press and
  // release.
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2;
}

bool SendMouseMove(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  POINT target = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  POINT now;
  if (GetCursorPos(&now) && now.x == target.x && now.y == target.y) ++target.x;
  // Absolute coordinates are normalized to 0..65535 over the primary screen.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 1 || height <= 1) return false;
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Example: on a 1920-pixel-wide screen, x 960 maps to 960*65535/1919 = 32784; dividing by
  // width-1 maps the last pixel to 65535.
  input.mi.dx = static_cast<LONG>((target.x * 65535LL) / (width - 1));
  input.mi.dy = static_cast<LONG>((target.y * 65535LL) / (height - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return SendInput(1, &input, sizeof(INPUT)) == 1;
}

}  // namespace

bool ParseUserInputKind(std::string_view word, UserInputKind& kind) {
  if (word == "key") {
    kind = UserInputKind::kKey;
    return true;
  }
  if (word == "mouse") {
    kind = UserInputKind::kMouse;
    return true;
  }
  return false;
}

bool SendUserInput(HWND window, UserInputKind kind) {
  return kind == UserInputKind::kKey ? SendKey() : SendMouseMove(window);
}

long long SystemIdleMilliseconds() {
  LASTINPUTINFO info = {sizeof info, 0};
  if (!GetLastInputInfo(&info)) return -1;
  // Both are 32-bit tick counts; the unsigned difference stays right when the count wraps.
  return static_cast<DWORD>(GetTickCount() - info.dwTime);
}
