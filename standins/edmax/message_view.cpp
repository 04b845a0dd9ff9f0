/*
 * Turns raw message bytes into the text the view shows. ReadMimeMessage parses and decodes the
 * message. Subject, From, To, Cc and Date, where present, are written as labelled lines in that
 * fixed order, followed by an empty line and the decoded body. Field names match without regard to
 * case, and the first matching field wins.
 */
#include "message_view.h"

#include <windows.h>

#include <iterator>

#include "mail/mime_message.h"
#include "text_codec.h"

namespace {

struct ShownField {
  const char* name;
  const wchar_t* label;
};

constexpr ShownField kShownFields[] = {
    {"Subject", L"件名"}, {"From", L"差出人"}, {"To", L"宛先"}, {"Cc", L"Cc"}, {"Date", L"日付"}};

bool SameName(const std::string& a, const char* b) {
  // The length -1 lets CompareStringA measure the NUL-terminated name itself.
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b, -1) == CSTR_EQUAL;
}

// The header table keeps names as written; a field may be spelled in any case ("SUBJECT" and "Subject" are one).
const std::string* FindField(const CMailMessage::HeaderTable& headers, const char* name) {
  for (const auto& [fieldName, value] : headers) {
    if (SameName(fieldName, name)) return &value;
  }
  return nullptr;
}

}  // namespace

std::wstring MessageViewText(std::string_view raw) {
  const DecodedMessage message = ReadMimeMessage(raw);
  std::wstring text;
  for (const ShownField& field : kShownFields) {
    const std::string* value = FindField(message.headers, field.name);
    if (!value) continue;
    text += field.label;
    text += L": ";
    text += WideFromUtf8(*value);
    text += L"\n";
  }
  text += L"\n";
  text += WideFromUtf8(message.text);
  return text;
}
