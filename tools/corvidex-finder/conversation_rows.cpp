#include "conversation_rows.h"

#include <algorithm>

#include "hit_date.h"
#include "hit_display.h"
#include "message_folder.h"

namespace corvidex_finder {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000: as wide as a kanji in any Japanese font
constexpr std::string_view kReplyMark = "\xE2\x94\x94 ";        // U+2514 and a space: "└ "

std::string Indented(int depth, std::string_view text) {
  std::string line;
  const int levels = std::clamp(depth, 0, kMaxShownDepth);
  for (int i = 1; i < levels; ++i) line += kIdeographicSpace;
  if (levels > 0) line += kReplyMark;
  line += text;
  return line;
}

std::string Placeholder(std::string_view pattern, std::string_view id) {
  std::string text(pattern);
  if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, id);
  return text;
}

// The folders of the copies, each once, in the copies' order; a copy whose URI names no client folder adds none.
std::string FoldersOf(const std::vector<corvidex_search::SearchHit>& copies) {
  std::vector<std::string> folders;
  for (const corvidex_search::SearchHit& copy : copies) {
    std::optional<std::string> folder = ClientFolderOfUri(copy.uri);
    if (folder && std::find(folders.begin(), folders.end(), *folder) == folders.end()) {
      folders.push_back(std::move(*folder));
    }
  }
  std::string joined;
  for (const std::string& folder : folders) joined += (joined.empty() ? "" : ", ") + folder;
  return joined;
}

}  // namespace

ConversationRows MakeConversationRows(const corvidex_search::Conversation& conversation,
                                      std::string_view placeholderPattern) {
  ConversationRows result;
  result.rows.reserve(conversation.lines.size());
  for (const corvidex_search::ConversationLine& line : conversation.lines) {
    ConversationRow row;
    if (line.IsPlaceholder()) {
      row.subject = Indented(line.depth, Placeholder(placeholderPattern, line.id));
      ++result.placeholders;
    } else {
      const corvidex_search::SearchHit first = corvidex_search::ForDisplay(line.copies.front());
      row.subject = Indented(line.depth, first.subject);
      row.sender = first.from;
      row.date = DisplayDate(first.date);
      row.folders = FoldersOf(line.copies);
      row.opens = line.copies.front();  // as stored: its URI is what Pickwire is asked to open
      ++result.messages;
    }
    result.rows.push_back(std::move(row));
  }
  if (conversation.hitLine >= 0 && static_cast<std::size_t>(conversation.hitLine) < result.rows.size()) {
    result.hitRow = conversation.hitLine;
  }
  return result;
}

}  // namespace corvidex_finder
