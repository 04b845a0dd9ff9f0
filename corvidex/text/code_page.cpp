#include "text/code_page.h"

#include <windows.h>

#include <cstring>

namespace {

// Code page 932 and UTF-8 both write the 7-bit bytes as themselves (932 maps 0x5C and 0x7E to the backslash and the
// tilde, as ASCII does), so a text of 7-bit bytes is the same text in either. Most mail as the client stores it is
// 7-bit (ISO-2022-JP, base64, quoted-printable): it is copied instead of going through UTF-16 four times.
bool BothWriteAsciiAsItself(int sourceCodePage, int targetCodePage) {
  auto asciiAsItself = [](int codePage) { return codePage == kClientCodePage || codePage == CP_UTF8; };
  return asciiAsItself(sourceCodePage) && asciiAsItself(targetCodePage);
}

// The length of source when every byte of it is 7-bit; -1 when one is not.
long long AsciiLength(const char* source) {
  const char* end = source;
  for (; *end; ++end) {
    if (static_cast<unsigned char>(*end) >= 0x80) return -1;
  }
  return end - source;
}

// Source to UTF-16 into wide (grown to fit, NUL included); false when nothing could be converted. A byte of code
// page 932 or of UTF-8 never makes more than one UTF-16 unit (a pair of 932, a 4-byte UTF-8 sequence makes two), so
// a buffer of the source's length takes it in one pass, without asking for the size first.
bool ToWide(const char* source, int sourceCodePage, std::vector<wchar_t>& wide) {
  const size_t units = std::strlen(source) + 1;
  if (units > 0x7FFFFFFF) return false;
  if (wide.size() < units) wide.resize(units);
  return MultiByteToWideChar(sourceCodePage, 0, source, -1, wide.data(), static_cast<int>(units)) > 0;
}

// UTF-16 to the target code page: the bytes written with the NUL, 0 on failure. targetSize 0 asks for the size.
// For code pages other than UTF-8 a character without an exact equivalent counts as a failure.
int FromWide(const wchar_t* wide, int targetCodePage, char* target, int targetSize) {
  if (targetCodePage == CP_UTF8) return WideCharToMultiByte(CP_UTF8, 0, wide, -1, target, targetSize, nullptr, nullptr);
  BOOL usedDefault = FALSE;
  const int written =
      WideCharToMultiByte(targetCodePage, WC_NO_BEST_FIT_CHARS, wide, -1, target, targetSize, nullptr, &usedDefault);
  return usedDefault ? 0 : written;
}

}  // namespace

int ConvertCodePage(const char* source, int sourceCodePage, char* target, int targetCodePage, int targetSize) {
  if (BothWriteAsciiAsItself(sourceCodePage, targetCodePage)) {
    if (const long long length = AsciiLength(source); length >= 0 && length < 0x7FFFFFFF) {
      const int needed = static_cast<int>(length) + 1;
      if (targetSize == 0) return needed;  // a question for the size, as the system's conversion answers it
      if (needed > targetSize) {
        if (targetSize > 0) target[0] = '\0';
        return 0;
      }
      std::memcpy(target, source, static_cast<size_t>(needed));
      return needed;
    }
  }
  std::vector<wchar_t> wide;
  if (!ToWide(source, sourceCodePage, wide)) return 0;
  const int written = FromWide(wide.data(), targetCodePage, target, targetSize);
  if (written <= 0) {
    if (targetSize > 0) target[0] = '\0';
    return 0;
  }
  return written;
}

const char* CodePageConverter::Convert(const char* source, int sourceCodePage, int targetCodePage) {
  if (BothWriteAsciiAsItself(sourceCodePage, targetCodePage) && AsciiLength(source) >= 0) return source;
  if (!ToWide(source, sourceCodePage, m_wide)) return nullptr;
  // The buffer kept from the texts before takes most texts at once; only a larger one asks for its size.
  if (!m_converted.empty() &&
      FromWide(m_wide.data(), targetCodePage, m_converted.data(), static_cast<int>(m_converted.size())) > 0) {
    return m_converted.data();
  }
  const int needed = FromWide(m_wide.data(), targetCodePage, nullptr, 0);
  if (needed <= 0) return nullptr;
  if (m_converted.size() < static_cast<size_t>(needed)) m_converted.resize(needed);
  if (FromWide(m_wide.data(), targetCodePage, m_converted.data(), needed) != needed) return nullptr;
  return m_converted.data();
}

std::wstring WideFromSystemCodePage(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}
