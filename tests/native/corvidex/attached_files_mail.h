// What the tests of attached files send their files in: multipart messages of body parts, and the type and first
// line of the Word document of tests/attachments/ that they attach.
#pragma once

#include <string>
#include <vector>

#include "attachment_fixtures.h"

namespace attached_files_mail {

// A body part: its header lines (each ended here) and its content.
inline std::string Part(const std::string& boundary, const std::vector<std::string>& headers,
                        const std::string& content) {
  std::string part = "--" + boundary + "\r\n";
  for (const std::string& header : headers) part += header + "\r\n";
  return part + "\r\n" + content + "\r\n";
}

inline std::string Close(const std::string& boundary) { return "--" + boundary + "--\r\n"; }

inline const std::string kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
inline const std::string kMinutesFirstLine = "企画会議 議事録\n";

// A message of a short text and the parts after it, all of boundary b.
inline std::string WithFiles(const std::vector<std::string>& parts) {
  std::string raw = "Content-Type: multipart/mixed; boundary=b\r\n\r\n" + Part("b", {"Content-Type: text/plain"}, "x");
  for (const std::string& part : parts) raw += part;
  return raw + Close("b");
}

// A part of boundary b that attaches bytes, in base64, as the file name of the given type.
inline std::string FilePart(const std::string& name, const std::string& type, const std::string& bytes) {
  return Part("b",
              {"Content-Type: " + type, "Content-Disposition: attachment; filename=\"" + name + "\"",
               "Content-Transfer-Encoding: base64"},
              attachment_fixtures::Base64(bytes));
}

}  // namespace attached_files_mail
