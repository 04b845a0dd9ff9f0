// The text of an attachment as its reader gathers it: lines and separators without runs of blank ones, cut at a
// limit (at a character boundary), so that no document gives more text than the index should hold for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CTextSink {
 public:
  explicit CTextSink(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

  // Appends text (UTF-8) as it is.
  void Append(std::string_view text);
  // Appends text with each run of blanks (spaces, tabs, line ends) as one space, none at the start of a line.
  void AppendCollapsed(std::string_view text);
  // Ends the line, unless the text is empty or a line has just ended.
  void EndLine();
  // Appends separator (a tab between cells, a space) unless the text is empty, a line has just ended or another
  // separator stands last.
  void Separate(char separator);

  // True once the limit is reached: readers may stop, nothing more is kept.
  bool Full() const { return m_truncated; }
  bool Truncated() const { return m_truncated; }
  // The bytes of text it still takes.
  std::size_t Room() const { return m_truncated ? 0 : m_maxBytes - m_text.size(); }
  std::string Take() { return std::move(m_text); }
  const std::string& Text() const { return m_text; }

 private:
  bool EndsWithBreak() const;

  std::size_t m_maxBytes;
  std::string m_text;
  bool m_truncated = false;
};
