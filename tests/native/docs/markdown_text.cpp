/*
 * Splits a document into lines with any '\r' dropped and reads from them the pieces the
 * documentation tests check: a table found by its first header cell and cut into trimmed cells,
 * the code spans of a cell, the link targets outside fences, indented lines and code spans, and
 * the anchors of headings. LinkTargets and HeadingAnchors both treat each line starting with ```
 * as opening or closing a fence. LinkTargets also carries an open code span from line to line
 * until a blank line ends the paragraph. No state outlives a call.
 */
#include "markdown_text.h"

#include <map>

namespace markdown {

namespace {

// The views point into document, so the text must outlive them. A final '\n' adds no empty last
// line ("a\n" gives {"a"}), while blank lines inside the text are kept as empty lines; an empty
// document gives no lines.
std::vector<std::string_view> Lines(std::string_view document) {
  std::vector<std::string_view> lines;
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    std::string_view line = document.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    document.remove_prefix(end + 1);
  }
  return lines;
}

std::string Trimmed(std::string_view text) {
  // Only spaces are trimmed, not tabs; a cell of nothing but spaces becomes empty.
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(' ') - start + 1));
}

bool IsTableLine(std::string_view line) { return !line.empty() && line.front() == '|'; }

bool IsFence(std::string_view line) { return line.starts_with("```"); }

// Starts after the leading '|'. A cell is kept only when a '|' closes it, so "| a | b |" gives
// {"a", "b"}.
std::vector<std::string> Cells(std::string_view line) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trimmed(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The line without its code spans, so that nothing quoted as code reads as a link. inCode: a code span goes on
// from the line before (one may run over lines within a paragraph), and still does after this line.
std::string WithoutCodeSpans(std::string_view line, bool& inCode) {
  std::string kept;
  for (const char c : line) {
    if (c == '`') {
      inCode = !inCode;
    } else if (!inCode) {
      kept += c;
    }
  }
  return kept;
}

// ASCII capitals are lowered, and bytes from 0x80 up are copied unchanged, so UTF-8 letters
// survive but are not lowered. Each space becomes '-', and any other punctuation is dropped: "Send
// & receive" gives "send--receive".
std::string Anchor(std::string_view heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || byte >= 0x80) {
      anchor += c;
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

}  // namespace

std::optional<Table> FindTable(std::string_view document, std::string_view firstHeader) {
  const std::vector<std::string_view> lines = Lines(document);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Only the first line of a run of table lines can be a header; the lines below it are rows,
    // not new tables.
    if (!IsTableLine(lines[i]) || (i > 0 && IsTableLine(lines[i - 1]))) continue;
    const std::vector<std::string> header = Cells(lines[i]);
    if (header.empty() || header.front() != firstHeader) continue;
    Table table{header};
    // i + 2 skips the row of dashes; the rows end at the first line that does not start with '|'.
    for (std::size_t row = i + 2; row < lines.size() && IsTableLine(lines[row]); ++row)
      table.push_back(Cells(lines[row]));
    return table;
  }
  return std::nullopt;
}

std::vector<std::string> CodeSpans(std::string_view cell) {
  std::vector<std::string> spans;
  // Backticks pair up in order; a last backtick with no partner is ignored. "`a` or `b`" gives
  // {"a", "b"}.
  std::size_t open = cell.find('`');
  while (open != std::string_view::npos) {
    const std::size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    spans.emplace_back(cell.substr(open + 1, close - open - 1));
    open = cell.find('`', close + 1);
  }
  return spans;
}

std::vector<std::string> LinkTargets(std::string_view document) {
  std::vector<std::string> targets;
  bool inFence = false, inCode = false;
  for (const std::string_view line : Lines(document)) {
    if (IsFence(line)) inFence = !inFence;
    // A blank line ends the paragraph, so a code span left open cannot swallow the links of later
    // paragraphs.
    if (line.empty()) inCode = false;
    // A line indented four spaces is treated as code. The closing fence line is not skipped, but
    // it holds no "](".
    if (inFence || line.starts_with("    ")) continue;
    const std::string text = WithoutCodeSpans(line, inCode);
    // Each "](" starts a target that runs to the first ')' after it; a "](" with no ')' after it
    // on the line gives nothing.
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
      const std::size_t end = text.find(')', at + 2);
      if (end != std::string::npos) targets.push_back(text.substr(at + 2, end - at - 2));
    }
  }
  return targets;
}

std::set<std::string> HeadingAnchors(std::string_view document) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  bool inFence = false;
  for (const std::string_view line : Lines(document)) {
    if (IsFence(line)) inFence = !inFence;
    if (inFence || !line.starts_with('#')) continue;
    const std::size_t text = line.find_first_not_of('#');
    // A heading needs a space after its run of '#', so "#tag" and a line of only '#' are not
    // headings.
    if (text == std::string_view::npos || line[text] != ' ') continue;
    const std::string anchor = Anchor(line.substr(text + 1));
    // seen counts earlier headings with the same anchor, so a second "Usage" gets "usage-1" and a
    // third "usage-2".
    const int repeats = seen[anchor]++;
    anchors.insert(repeats == 0 ? anchor : anchor + "-" + std::to_string(repeats));
  }
  return anchors;
}

}  // namespace markdown
