// libFuzzer target for the decoding message reader: any bytes must be read without fault, in time linear in their
// length, into texts that are valid UTF-8 without NULs and notes of printable ASCII, with the header table of the
// plain parser; read again with its attached files read, the same with notes that may name files in UTF-8, and
// files only where the source stamp's test finds some. Built and run by scripts/fuzz-mime.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/attached_files.h"
#include "mail/charset/utf8.h"
#include "mail/mail_message.h"
#include "mail/mime_message.h"
#include "input_heap.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireCleanText(const std::string& text) {
  std::string checked;
  AppendUtf8Checked(text, checked);
  Require(checked == text);
  Require(text.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const input_heap::CInputHeap heap;  // what reading this input holds at once, checked at its end
  const std::string_view raw(reinterpret_cast<const char*>(data), size);

  const DecodedMessage decoded = ReadMimeMessage(raw);
  RequireCleanText(decoded.text);
  for (const std::string& hidden : decoded.hiddenTexts) RequireCleanText(hidden);
  for (const std::string& note : decoded.notes) {
    for (const char c : note) Require(c >= 0x20 && c <= 0x7E);  // fit for any log
  }

  // The same fields as the plain parser, which reads up to the first NUL.
  const std::string text(raw);
  const CMailMessage plain(text.c_str());
  Require(decoded.headers.size() == plain.Headers().size());
  for (const auto& [name, value] : decoded.headers) {
    Require(plain.Headers().count(name) == 1);
    RequireCleanText(value);
  }
  Require(decoded.hasBody == (plain.Body() != nullptr));
  Require(decoded.hasBody || decoded.text.empty());

  RequireCleanText(DecodeHeaderValue(raw.substr(0, raw.find('\0'))));

  const AttachmentReading reading;
  const DecodedMessage withFiles = ReadMimeMessage(raw, &reading);
  Require(withFiles.headers == decoded.headers && withFiles.hasBody == decoded.hasBody);
  RequireCleanText(withFiles.text);
  for (const std::string& hidden : withFiles.hiddenTexts) RequireCleanText(hidden);
  for (const AttachedFile& file : withFiles.files) {
    RequireCleanText(file.name);
    RequireCleanText(file.text);
  }
  for (const std::string& note : withFiles.notes) {
    RequireCleanText(note);
    for (const char c : note) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  // A message whose documents the setting changes is one whose stamp says so.
  Require(withFiles.files.empty() || HasAttachedFiles(raw));
  return 0;
}
