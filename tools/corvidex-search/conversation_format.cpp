/*
 * Formats one line of a reply tree for corvidex-search --thread, as a tab-separated line or as a
 * JSON object. A message stored in several folders is shown through its first copy, while every
 * copy's URI is kept. A placeholder line, a message that was named but is not indexed, has only
 * its id. The parent is found through the line's index into conversation.lines.
 */
#include "conversation_format.h"

#include "hit_display.h"
#include "hit_format.h"
#include "json_string.h"

namespace corvidex_search {
namespace {

constexpr std::string_view kCopySeparator = " | ";

// This joins the URIs of all copies in order with " | ". That separator never occurs inside a
// message path, which keeps the joined field splittable.
std::string JoinedUris(const ConversationLine& line) {
  std::string uris;
  for (const SearchHit& copy : line.copies) {
    if (!uris.empty()) uris += kCopySeparator;
    uris += copy.uri;
  }
  return uris;
}

void AppendMember(std::string& json, std::string_view name, std::string_view value) {
  json += ",\"";
  json += name;
  json += "\":";
  AppendJsonString(json, value);
}

void AppendParent(std::string& json, const Conversation& conversation, const ConversationLine& line) {
  // A negative parent marks the root of the tree, which gets no parent member.
  if (line.parent < 0) return;
  const ConversationLine& parent = conversation.lines[static_cast<std::size_t>(line.parent)];
  // A placeholder has no copies, so its Message-ID stands in for the URI that it lacks.
  if (parent.IsPlaceholder()) {
    AppendMember(json, "parentId", parent.id);
  } else {
    AppendMember(json, "parent", parent.copies.front().uri);
  }
}

}  // namespace

std::string FormatConversationLine(int n, const Conversation& conversation, std::size_t index) {
  const ConversationLine& line = conversation.lines[index];
  SearchHit shown;
  if (line.IsPlaceholder()) {
    // Every other field of shown stays empty, so the hit line shows blank date, sender and URI.
    shown.subject = "(not in the index) " + line.id;
  } else {
    shown = ForDisplay(line.copies.front());
    shown.uri = JoinedUris(line);
  }
  return std::to_string(line.depth) + "\t" + FormatHitLine(n, shown);
}

std::string FormatConversationJson(int n, const Conversation& conversation, std::size_t index) {
  const ConversationLine& line = conversation.lines[index];
  std::string json;
  if (line.IsPlaceholder()) {
    // "id" is a document's number on every other line; the id a placeholder stands for is a Message-ID.
    json = "{\"rank\":" + std::to_string(n);
    AppendMember(json, "messageId", line.id);
  } else {
    json = FormatHitJson(n, ForDisplay(line.copies.front()));
    // This depends on FormatHitJson always ending with "}\n"; removing those two bytes reopens the
    // object so that more members can be appended.
    json.resize(json.size() - 2);  // the closing "}\n"
    if (!line.id.empty()) AppendMember(json, "messageId", line.id);
    if (line.copies.size() > 1) {
      json += ",\"copies\":[";
      for (std::size_t i = 0; i < line.copies.size(); ++i) {
        if (i) json += ',';
        AppendJsonString(json, line.copies[i].uri);
      }
      json += ']';
    }
  }
  // The depth and the parent are appended to both kinds of line, after whichever members the
  // branch above wrote.
  json += ",\"depth\":" + std::to_string(line.depth);
  AppendParent(json, conversation, line);
  return json + "}\n";
}

}  // namespace corvidex_search
