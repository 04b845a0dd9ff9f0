/*
 * Splits a MIME field value of the form token; name=value; ... into a lower-cased token and an
 * ordered list of parameters, keeping duplicates. FindParameter returns the first parameter of a
 * name. FindTextParameter reassembles RFC 2231 sections (name*, name*N, name*N*) in numeric order
 * and percent-decodes the extended ones. It then decodes the joined bytes by the charset named in
 * the first section, and falls back to encoded-word decoding of a plain parameter.
 */
#include "mail/mime/content_field.h"

#include <map>

#include "mail/charset/charset.h"
#include "mail/mime/encoded_words.h"

namespace {

// Continued parameters beyond this many sections are left out, which bounds the memory a hostile field can claim
// through sparse section numbers.
constexpr int kMaxSections = 1000;

// CR and LF count as blanks too, so a value whose line breaks were left in still trims.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters are lowered, and other bytes are kept as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendPercentDecoded(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be present, so "%E3" gives byte 0xE3 while "%4" or "%zz" is copied as
    // written.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
}

// Reads "charset'language'" off the front of the first extended section; the charset's name, or empty.
std::string_view TakeCharsetPrefix(std::string_view& value) {
  // For "utf-8'en'%E3", this returns "utf-8" and leaves "%E3" in value. Without two quotes, value
  // is untouched and empty is returned.
  const std::size_t first = value.find('\'');
  if (first == std::string_view::npos) return {};
  const std::size_t second = value.find('\'', first + 1);
  if (second == std::string_view::npos) return {};
  const std::string_view charset = value.substr(0, first);
  value.remove_prefix(second + 1);
  return charset;
}

struct Section {
  bool extended;
  std::string_view value;
};

}  // namespace

ContentField ParseContentField(std::string_view value) {
  ContentField field;
  // Without a ';', i is npos, the whole value is the token, and the loop never runs.
  std::size_t i = value.find(';');
  field.token = Lower(TrimBlanks(value.substr(0, i)));
  while (i < value.size()) {
    ++i;  // past the ';'
    const std::size_t nameEnd = value.find_first_of("=;", i);
    // A parameter without '=' is dropped, and scanning resumes at its ';', or ends when none
    // follows.
    if (nameEnd == std::string_view::npos || value[nameEnd] == ';') {
      i = nameEnd;
      continue;
    }
    std::string name = Lower(TrimBlanks(value.substr(i, nameEnd - i)));
    i = nameEnd + 1;
    while (i < value.size() && IsBlank(value[i])) ++i;
    std::string parameterValue;
    if (i < value.size() && value[i] == '"') {
      // A backslash takes the next byte literally, and an unclosed quote runs to the end. Anything
      // between the closing quote and the next ';' is ignored.
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        parameterValue.push_back(value[i]);
      }
      i = value.find(';', i);
    } else {
      const std::size_t end = value.find(';', i);
      parameterValue = TrimBlanks(value.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end;
    }
    // Empty names are dropped, and duplicate names stay in order.
    if (!name.empty()) field.parameters.emplace_back(std::move(name), std::move(parameterValue));
  }
  return field;
}

std::optional<std::string> FindParameter(const ContentField& field, std::string_view name) {
  for (const auto& [parameterName, value] : field.parameters) {
    // The compare is exact, so name must be lower-case to match the names stored by
    // ParseContentField.
    if (parameterName == name) return value;
  }
  return std::nullopt;
}

std::optional<std::string> FindTextParameter(const ContentField& field, std::string_view name) {
  // Keying by number joins the sections in numeric order, whatever order they were written in.
  std::map<int, Section> sections;
  for (const auto& [parameterName, value] : field.parameters) {
    if (parameterName.size() <= name.size() || parameterName.compare(0, name.size(), name) != 0 ||
        parameterName[name.size()] != '*') {
      continue;
    }
    std::string_view suffix = std::string_view(parameterName).substr(name.size() + 1);
    if (suffix.empty()) {  // "name*": one extended value
      // A bare "name*" replaces any section 0, while a repeated numbered section keeps its first
      // value, since emplace does not overwrite.
      sections.insert_or_assign(0, Section{true, value});
      continue;
    }
    const bool extended = suffix.back() == '*';
    if (extended) suffix.remove_suffix(1);
    // At most 4 digits keeps stoi from overflowing; "name*0001" counts as section 1.
    if (suffix.empty() || suffix.size() > 4 || suffix.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const int number = std::stoi(std::string(suffix));
    if (number < kMaxSections) sections.emplace(number, Section{extended, value});
  }

  if (sections.empty()) {
    const auto plain = FindParameter(field, name);
    if (!plain) return std::nullopt;
    return DecodeEncodedWords(*plain);
  }

  std::string bytes;
  std::string_view charset;
  for (auto& [number, section] : sections) {
    // Plain sections are appended without percent-decoding.
    if (!section.extended) {
      bytes += section.value;
      continue;
    }
    // The charset prefix is read only from the lowest-numbered section, and only if it is
    // extended. For name*0*=utf-8''%E3%81 and name*1*=%82, the bytes are E3 81 82 and the charset
    // is utf-8.
    if (number == sections.begin()->first) charset = TakeCharsetPrefix(section.value);
    AppendPercentDecoded(section.value, bytes);
  }
  std::string text;
  // With no prefix or an unknown charset, the bytes are decoded as unlabelled text.
  if (const auto known = FindCharset(charset)) {
    AppendDecoded(*known, bytes, text);
  } else {
    AppendUnlabelled(bytes, text);
  }
  return text;
}
