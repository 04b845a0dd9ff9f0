/*
 * Splits a multipart body into views of its parts by scanning it line by line for delimiter lines.
 * Each delimiter ends the part in progress and starts a new one at the next line. Bytes before the
 * first delimiter belong to no part, and the closing delimiter ends the scan, so the epilogue is
 * never read.
 */
#include "mail/mime/multipart.h"

namespace {

bool IsBlanks(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

}  // namespace

MultipartBody SplitMultipart(std::string_view body, std::string_view boundary) {
  MultipartBody result;
  // An empty boundary yields no parts and closed stays false.
  if (boundary.empty()) return result;
  bool inPart = false;
  std::size_t partStart = 0;
  std::size_t lineStart = 0;
  while (lineStart < body.size()) {
    const std::size_t lineEnd = body.find('\n', lineStart);
    const std::size_t next = lineEnd == std::string_view::npos ? body.size() : lineEnd + 1;
    std::string_view line = body.substr(lineStart, next - lineStart);
    if (line.size() >= 2 + boundary.size() && line[0] == '-' && line[1] == '-' &&
        line.substr(2, boundary.size()) == boundary) {
      std::string_view rest = line.substr(2 + boundary.size());
      while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
      const bool closing = rest.substr(0, 2) == "--";
      // For boundary "b", the lines "--b", "--b \r\n" and "--b--x" are delimiters (the last one
      // closing), but "--bx" is not.
      if (closing || IsBlanks(rest)) {
        if (inPart) {
          // The line break before a delimiter belongs to the delimiter.
          std::size_t partEnd = lineStart;
          // Strips one "\n" or "\r\n" from the part's end.
          if (partEnd > partStart && body[partEnd - 1] == '\n') --partEnd;
          if (partEnd > partStart && body[partEnd - 1] == '\r') --partEnd;
          result.parts.push_back(body.substr(partStart, partEnd - partStart));
        }
        if (closing) {
          result.closed = true;
          return result;
        }
        inPart = true;
        partStart = next;
      }
    }
    lineStart = next;
  }
  if (inPart) result.parts.push_back(body.substr(partStart));
  return result;
}
