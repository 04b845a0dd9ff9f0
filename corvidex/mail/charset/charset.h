// The character sets mail is read in, found by their MIME names, and the decoding of bytes in one of them to UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Charset {
  kCodePage932,  // Shift_JIS, CP932, Windows-31J: all read as Windows reads code page 932
  kIso2022Jp,
  kEucJp,
  kUtf8,
  kUsAscii,
  kLatin1,
  kLatin9,
  kWindows1252,
};

// The charset a MIME name (any case, quotes and surrounding blanks ignored, "*lang" of RFC 2231 dropped) stands for;
// nullopt when it is unknown.
std::optional<Charset> FindCharset(std::string_view name);

// Appends bytes read in charset as UTF-8. US-ASCII is read like unlabelled text, since Japanese mail labelled so
// often holds ISO-2022-JP or local text.
void AppendDecoded(Charset charset, std::string_view bytes, std::string& out);

// Appends bytes of no known charset: ISO-2022-JP when they hold its escape sequences, code page 932 otherwise.
void AppendUnlabelled(std::string_view bytes, std::string& out);
