#include "index/message_document.h"

#include <string>

#include "index/header_attribute_map.h"

namespace {
// The document's URI is this scheme followed directly by the message path: the purge job drops exactly these
// five bytes to get the path back, and the folder search looks for this scheme followed by the folder path.
constexpr const char* kUriScheme = "cvdx:";
constexpr const char* kMessageType = "message/rfc822";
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
