/*
 * Formats a hit as one tab-separated text line or as one JSON object. In text, each field is
 * written in a fixed order and every control byte becomes a space, so no value can break the line.
 * In JSON, values are escaped instead, and attachment names become an array.
 */
#include "hit_format.h"

#include <string_view>
#include <vector>

#include "index/message_document.h"

#include "json_string.h"

namespace corvidex_search {

namespace {

void AppendField(std::string& line, std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and 0x7F are replaced. Bytes of 0x80 and above pass through, so
    // multi-byte UTF-8 characters stay intact.
    line += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
  }
}

void AppendMember(std::string& json, std::string_view name, std::string_view value) {
  json += ",\"";
  json += name;
  json += "\":";
  AppendJsonString(json, value);
}

}  // namespace

std::string FormatHitLine(int rank, const SearchHit& hit) {
  std::string line = std::to_string(rank);
  // The order of fields is the output format: rank, date, sender, subject, URI.
  for (const std::string* field : {&hit.date, &hit.from, &hit.subject, &hit.uri}) {
    line += '\t';
    AppendField(line, *field);
  }
  if (!hit.attachments.empty()) {
    line += '\t';
    AppendField(line, hit.attachments);
  }
  line += "\r\n";
  return line;
}

std::string FormatHitJson(int rank, const SearchHit& hit) {
  std::string json = "{\"rank\":" + std::to_string(rank) + ",\"id\":" + std::to_string(hit.id);
  AppendMember(json, "uri", hit.uri);
  AppendMember(json, "date", hit.date);
  AppendMember(json, "from", hit.from);
  AppendMember(json, "subject", hit.subject);
  if (!hit.attachments.empty()) {
    json += ",\"attachments\":[";
    const std::vector<std::string> names = SplitAttachmentNames(hit.attachments);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) json += ',';
      AppendJsonString(json, names[i]);
    }
    json += ']';
  }
  json += "}\n";
  return json;
}

}  // namespace corvidex_search
