#include "index/message_document.h"

#include <string>

#include "index/header_attribute_map.h"

namespace {
// The document's URI is this scheme followed directly by the message path: the purge job drops exactly these
// five bytes to get the path back, and the folder search looks for this scheme followed by the folder path.
constexpr const char* kUriScheme = "cvdx:";
constexpr const char* kMessageType = "message/rfc822";

// A vertical bar inside a name would read as a separator: the full-width one stands for it.
constexpr std::string_view kFullWidthBar = "\xEF\xBD\x9C";  // U+FF5C

void AppendName(std::string& names, std::string_view name) {
  if (!names.empty()) names += kAttachmentNamesSeparator;
  for (const char c : name) {
    if (c == '|') {
      names += kFullWidthBar;
    } else {
      names.push_back(c);
    }
  }
}

// What the library keeps of a text: it drops one of blanks and control characters alone.
bool KeptAsText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x20) return true;
  }
  return false;
}
}  // namespace

void AddMessageAttributes(const CEstraierApi& api, ESTDOC* document, const char* path, std::size_t size) {
  const std::string uri = std::string(kUriScheme) + path;
  api.est_doc_add_attr(document, "@uri", uri.c_str());
  api.est_doc_add_attr(document, "@type", kMessageType);
  api.est_doc_add_attr(document, "@size", std::to_string(size).c_str());
}

void AddHeaderAttributes(const CEstraierApi& api, ESTDOC* document, const CMailMessage::HeaderTable& headers) {
  // In table order (byte order of the names): of two fields whose names differ only in case, the one written last
  // gives the attribute, and each adds its own hidden text.
  for (const auto& [name, value] : headers) {
    const CHeaderAttributeMap::Row* row = CHeaderAttributeMap::Find(name.c_str());
    if (!row) continue;
    switch (row->kind) {
      case HeaderKind::Attribute:
        api.est_doc_add_attr(document, row->attributeName, value.c_str());
        break;
      case HeaderKind::AttributeAndHiddenText:
        api.est_doc_add_attr(document, row->attributeName, value.c_str());
        api.est_doc_add_hidden_text(document, value.c_str());
        break;
      case HeaderKind::Dates:
        api.est_doc_add_attr(document, "@cdate", value.c_str());
        api.est_doc_add_attr(document, "@mdate", value.c_str());
        break;
    }
  }
}

void AddAttachedFiles(const CEstraierApi& api, ESTDOC* document, const std::vector<AttachedFile>& files) {
  if (files.empty()) return;
  std::string names, namesOfTexts;
  for (const AttachedFile& file : files) {
    AppendName(names, file.name);
    if (!KeptAsText(file.text)) continue;
    AppendName(namesOfTexts, file.name);
    api.est_doc_add_text(document, file.text.c_str());
  }
  api.est_doc_add_attr(document, kAttachmentsAttribute, names.c_str());
  if (!namesOfTexts.empty()) api.est_doc_add_attr(document, kAttachmentTextsAttribute, namesOfTexts.c_str());
}

std::vector<std::string> SplitAttachmentNames(std::string_view value) {
  std::vector<std::string> names;
  while (!value.empty()) {
    const std::size_t end = value.find(kAttachmentNamesSeparator);
    names.emplace_back(value.substr(0, end));
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + kAttachmentNamesSeparator.size());
  }
  return names;
}
