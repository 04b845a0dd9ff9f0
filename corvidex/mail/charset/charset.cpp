/*
 * Maps MIME charset names to Charset values and sends bytes to the decoder for each. FindCharset
 * normalises a name by trimming blanks and quotes, cutting it at '*' and lower-casing it, then
 * looks it up in a fixed alias table. AppendDecoded dispatches on the result. AppendUnlabelled
 * chooses between ISO-2022-JP and code page 932 by scanning for a known escape sequence.
 */
#include "mail/charset/charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "mail/charset/cp932.h"
#include "mail/charset/euc_jp.h"
#include "mail/charset/iso_2022_jp.h"
#include "mail/charset/single_byte.h"
#include "mail/charset/utf8.h"

namespace {

// Aliases are stored lower-case because FindCharset lower-cases the name before comparing. Several
// aliases may share one charset, and the array holds exactly as many entries as its declared size
// of 36.
constexpr std::array<std::pair<std::string_view, Charset>, 36> kNames{{
    {"shift_jis", Charset::kCodePage932},
    {"shift-jis", Charset::kCodePage932},
    {"sjis", Charset::kCodePage932},
    {"x-sjis", Charset::kCodePage932},
    {"ms_kanji", Charset::kCodePage932},
    {"csshiftjis", Charset::kCodePage932},
    {"cp932", Charset::kCodePage932},
    {"windows-31j", Charset::kCodePage932},
    {"ms932", Charset::kCodePage932},
    {"x-ms-cp932", Charset::kCodePage932},
    {"iso-2022-jp", Charset::kIso2022Jp},
    {"csiso2022jp", Charset::kIso2022Jp},
    {"iso-2022-jp-1", Charset::kIso2022Jp},
    {"iso-2022-jp-2", Charset::kIso2022Jp},
    {"iso-2022-jp-3", Charset::kIso2022Jp},
    {"iso-2022-jp-2004", Charset::kIso2022Jp},
    {"euc-jp", Charset::kEucJp},
    {"x-euc-jp", Charset::kEucJp},
    {"eucjp", Charset::kEucJp},
    {"cp51932", Charset::kEucJp},
    {"utf-8", Charset::kUtf8},
    {"utf8", Charset::kUtf8},
    {"us-ascii", Charset::kUsAscii},
    {"ascii", Charset::kUsAscii},
    {"iso-8859-1", Charset::kLatin1},
    {"iso_8859-1", Charset::kLatin1},
    {"iso8859-1", Charset::kLatin1},
    {"latin1", Charset::kLatin1},
    {"iso-8859-15", Charset::kLatin9},
    {"iso_8859-15", Charset::kLatin9},
    {"iso8859-15", Charset::kLatin9},
    {"latin-9", Charset::kLatin9},
    {"windows-1252", Charset::kWindows1252},
    {"cp1252", Charset::kWindows1252},
    {"x-cp1252", Charset::kWindows1252},
    {"csisolatin1", Charset::kLatin1},
}};

}  // namespace

std::optional<Charset> FindCharset(std::string_view name) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  // When there is no '*', find returns npos and the whole name is kept; "utf-8*en" becomes
  // "utf-8".
  name = name.substr(0, name.find('*'));
  // The longest alias, "iso-2022-jp-2004", has 16 bytes, so a longer name cannot match; refusing
  // it here bounds the copy made below.
  if (name.size() > 32) return std::nullopt;
  std::string lower(name);
  // The cast to unsigned char keeps bytes of 0x80 and above valid arguments to std::tolower.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [known, charset] : kNames) {
    if (known == lower) return charset;
  }
  return std::nullopt;
}

void AppendDecoded(Charset charset, std::string_view bytes, std::string& out) {
  switch (charset) {
    case Charset::kCodePage932:
      return AppendCp932(bytes, out);
    case Charset::kIso2022Jp:
      return AppendIso2022Jp(bytes, out);
    case Charset::kEucJp:
      return AppendEucJp(bytes, out);
    case Charset::kUtf8:
      return AppendUtf8Checked(bytes, out);
    case Charset::kUsAscii:
      return AppendUnlabelled(bytes, out);
    case Charset::kLatin1:
      return AppendSingleByte(SingleByteCharset::kLatin1, bytes, out);
    case Charset::kLatin9:
      return AppendSingleByte(SingleByteCharset::kLatin9, bytes, out);
    case Charset::kWindows1252:
      return AppendSingleByte(SingleByteCharset::kWindows1252, bytes, out);
  }
}

// The whole input is scanned before anything is decoded. One recognised escape anywhere sends all
// the bytes through ISO-2022-JP, whose ASCII shift still reads bytes of 0x80 and above as code
// page 932.
void AppendUnlabelled(std::string_view bytes, std::string& out) {
  if (HasIso2022JpEscape(bytes)) {
    AppendIso2022Jp(bytes, out);
  } else {
    AppendCp932(bytes, out);
  }
}
