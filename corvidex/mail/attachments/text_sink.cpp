/*
 * Gathers text into one string of at most m_maxBytes, cutting at a UTF-8 character boundary and
 * marking the sink truncated, after which appends keep nothing.
 */
#include "mail/attachments/text_sink.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool CTextSink::EndsWithBreak() const {
  return m_text.empty() || m_text.back() == '\n' || m_text.back() == '\t' || m_text.back() == ' ';
}

void CTextSink::Append(std::string_view text) {
  if (m_truncated || text.empty()) return;
  // m_text never grows past m_maxBytes, so this subtraction cannot wrap.
  const std::size_t room = m_maxBytes - m_text.size();
  if (text.size() <= room) {
    m_text.append(text);
    return;
  }
  // Cut before the character that would pass the limit.
  std::size_t cut = room;
  while (cut > 0 && IsContinuation(text[cut])) --cut;
  m_text.append(text.substr(0, cut));
  m_truncated = true;
}

void CTextSink::AppendCollapsed(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && !m_truncated) {
    if (IsBlank(text[at])) {
      while (at < text.size() && IsBlank(text[at])) ++at;
      // A whole run of blanks gives at most one space, and none when the text is empty or already
      // ends in a break.
      if (!EndsWithBreak()) Append(" ");
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    Append(text.substr(at, end - at));
    at = end;
  }
}

void CTextSink::EndLine() {
  if (m_text.empty() || m_text.back() == '\n') return;
  // A separator that ends a line separates nothing.
  while (!m_text.empty() && (m_text.back() == '\t' || m_text.back() == ' ')) m_text.pop_back();
  // When only blanks were there, nothing is left and no line end is added.
  if (!m_text.empty()) Append("\n");
}

void CTextSink::Separate(char separator) {
  if (!EndsWithBreak()) Append(std::string_view(&separator, 1));
}
