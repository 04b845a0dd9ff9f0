/*
 * Converts between code-page bytes and UTF-16 strings with the Win32 conversion calls, and checks
 * whether wide text converts to the client's code page without loss.
 */
#include "text_codec.h"

#include <windows.h>

std::wstring WideFromCodePage(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  // The first call only measures and the second fills a buffer of exactly that size; a failed
  // conversion measures 0 and so yields an empty string.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string CodePageFromWide(std::wstring_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

bool FitsCodePage932(std::wstring_view text) {
  if (text.empty()) return true;
  BOOL lossy = FALSE;
  // Only the lossy flag is needed, so no output buffer is passed.
  WideCharToMultiByte(kClientCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
  return !lossy;
}
