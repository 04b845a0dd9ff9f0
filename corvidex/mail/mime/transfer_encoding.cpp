/*
 * Undoes MIME transfer encodings without ever rejecting input: damaged parts are kept or skipped
 * rather than reported. FindTransferEncoding turns a header value into the enum, and
 * DecodeTransfer picks the decoder from it. DecodeBase64 reads a compile-time table of 6-bit
 * values. The quoted-printable and Q decoders share DecodeEscape for "=XX".
 */
#include "mail/mime/transfer_encoding.h"

#include <array>
#include <cstdint>

namespace {

// Built at compile time; every byte outside the 64-character alphabet stays -1, which DecodeBase64
// skips.
constexpr std::array<std::int8_t, 256> MakeBase64Values() {
  std::array<std::int8_t, 256> values{};
  for (auto& value : values) value = -1;
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kBase64Values = MakeBase64Values();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decodes "=XX" at encoded[i] into out; false when it is no valid escape.
bool DecodeEscape(std::string_view encoded, std::size_t i, std::string& out) {
  // Two characters must follow the '='; "=4" at the end of input returns false and leaves out
  // unchanged.
  if (i + 2 >= encoded.size()) return false;
  const int high = HexValue(encoded[i + 1]);
  const int low = HexValue(encoded[i + 2]);
  if (high < 0 || low < 0) return false;
  out.push_back(static_cast<char>(high * 16 + low));
  return true;
}

}  // namespace

std::string DecodeBase64(std::string_view encoded) {
  std::string out;
  // Room for 3 bytes per 4 characters plus one partial group; skipped bytes only make the reserve
  // generous.
  out.reserve(encoded.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (const char c : encoded) {
    // A pad resets the group so that a following encoding starts aligned; the leftover bits of the
    // cut group are dropped.
    if (c == '=') {
      bits = 0;
      bitCount = 0;
      continue;
    }
    const int value = kBase64Values[static_cast<std::uint8_t>(c)];
    if (value < 0) continue;
    // Once 8 or more bits are held, the top 8 form a byte. For "TWE", T(19) and W(22) give 12
    // bits, emitting 0x4D with 4 bits left. E(4) brings that to 10, emitting 0x61 with 2 bits
    // left, which are never emitted.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
      // At most 4 bits remain after masking, so bits never exceeds 10 and cannot overflow.
      bits &= (1u << bitCount) - 1;
    }
  }
  return out;
}

std::string DecodeQuotedPrintable(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  std::size_t i = 0;
  while (i < encoded.size()) {
    const char c = encoded[i];
    if (c == '=') {
      // A soft line break: "=", maybe blanks, then the line end.
      std::size_t after = i + 1;
      while (after < encoded.size() && IsBlank(encoded[after])) ++after;
      if (after < encoded.size() && encoded[after] == '\r' && after + 1 < encoded.size() &&
          encoded[after + 1] == '\n') {
        i = after + 2;
        continue;
      }
      if (after < encoded.size() && encoded[after] == '\n') {
        i = after + 1;
        continue;
      }
      // An '=' followed only by blanks up to the end of input is a soft break without a line end,
      // so nothing of it is output.
      if (after == encoded.size()) break;
      if (DecodeEscape(encoded, i, out)) {
        i += 3;
      } else {
        // For "=G1" the '=' is kept and decoding goes on at 'G'.
        out.push_back(c);
        ++i;
      }
      continue;
    }
    if (IsBlank(c)) {
      // Blanks at a line end were added in transport.
      std::size_t after = i;
      while (after < encoded.size() && IsBlank(encoded[after])) ++after;
      const bool atLineEnd = after == encoded.size() || encoded[after] == '\n' ||
                             (encoded[after] == '\r' && after + 1 < encoded.size() && encoded[after + 1] == '\n');
      // Blanks followed by more text on the line are copied as one run. Blanks before CRLF, LF or
      // the end of input are dropped.
      if (!atLineEnd) out.append(encoded.substr(i, after - i));
      i = after;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::string DecodeQEncoding(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '_') {
      out.push_back(' ');
    } else if (c == '=' && DecodeEscape(encoded, i, out)) {
      // Together with the loop's ++i this passes all three characters of "=XX".
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TransferEncoding FindTransferEncoding(std::string_view value) {
  std::size_t begin = 0;
  while (begin < value.size() && (IsBlank(value[begin]) || value[begin] == '"')) ++begin;
  std::size_t end = begin;
  while (end < value.size() && !IsBlank(value[end]) && value[end] != '(' && value[end] != ';' && value[end] != '"')
    ++end;
  std::string name(value.substr(begin, end - begin));
  // Lowercases ASCII letters only, so the result does not depend on the locale.
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "base64") return TransferEncoding::kBase64;
  if (name == "quoted-printable") return TransferEncoding::kQuotedPrintable;
  return TransferEncoding::kIdentity;
}

std::string DecodeTransfer(TransferEncoding encoding, std::string_view content) {
  switch (encoding) {
    case TransferEncoding::kBase64:
      return DecodeBase64(content);
    case TransferEncoding::kQuotedPrintable:
      return DecodeQuotedPrintable(content);
    case TransferEncoding::kIdentity:
      break;
  }
  // For identity, a copy of the bytes is returned unchanged.
  return std::string(content);
}
