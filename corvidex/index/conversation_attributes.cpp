/*
 * Encodes message ids for a document's conversation attributes and back, derives the hidden words
 * for ids named in the middle of References, and writes both to a document. ConversationKeyValue
 * and ConversationKeyOfValue are inverse, and Joined relies on the encoding leaving no space
 * inside a key, which lets SplitNamedKeys split at spaces.
 */
#include "index/conversation_attributes.h"

#include "index/md5.h"
#include "mail/mime/mime_entity.h"

namespace {

// Printable ASCII other than space, comma and '%'; DEL and every byte from 0x80 are encoded: "a
// b,c" becomes a%20b%2Cc.
bool KeptAsItIs(unsigned char c) { return c > 0x20 && c < 0x7F && c != ',' && c != '%'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string FieldValue(const CMailMessage::HeaderTable& headers, std::string_view name) {
  const std::string* value = FindHeaderField(headers, name);
  // An absent field reads as empty text.
  return value ? *value : std::string();
}

std::string Joined(const std::vector<MessageKey>& keys) {
  std::string joined;
  for (const MessageKey& key : keys) {
    if (!joined.empty()) joined.push_back(' ');
    joined += ConversationKeyValue(key);
  }
  return joined;
}

}  // namespace

std::string ConversationKeyValue(std::string_view key) {
  std::string value;
  value.reserve(key.size());
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsItIs(byte)) {
      value.push_back(c);
    } else {
      value.push_back('%');
      value.push_back("0123456789ABCDEF"[byte >> 4]);
      value.push_back("0123456789ABCDEF"[byte & 0xF]);
    }
  }
  return value;
}

std::string ConversationKeyOfValue(std::string_view value) {
  std::string key;
  key.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A '%' not followed by two hex digits is kept as it is; lower-case digits are read too,
    // though ConversationKeyValue writes upper case.
    if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
      key.push_back(static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2])));
      i += 2;
    } else {
      key.push_back(value[i]);
    }
  }
  return key;
}

std::string ConversationMiddleWord(std::string_view key) {
  // 13 letters of the digest: 61 bits, so that two ids of one index share a word by chance almost never, and a
  // word found is checked against the document's kConversationNamedAttribute anyway.
  const std::string digest = Md5Hex(key);
  unsigned long long bits = 0;
  // The first 16 hex digits of the digest give 64 bits, of which the letters below take the 13
  // lowest base-26 digits, least significant first.
  for (int i = 0; i < 16; ++i) bits = bits << 4 | static_cast<unsigned>(HexValue(digest[i]));
  // With the prefix the word is always 20 letters.
  std::string word = "cvdxref";
  for (int i = 0; i < 13; ++i, bits /= 26) word.push_back(static_cast<char>('a' + bits % 26));
  return word;
}

ThreadLinks ConversationLinksOf(const CMailMessage::HeaderTable& headers) {
  return ReadThreadLinks(FieldValue(headers, "message-id"), FieldValue(headers, "in-reply-to"),
                         FieldValue(headers, "references"));
}

void AddConversationAttributes(const CEstraierApi& api, ESTDOC* document, const ThreadLinks& links) {
  // The version attribute is always added; the others only where links name the id.
  api.est_doc_add_attr(document, kConversationVersionAttribute, kConversationVersion);
  if (links.id) api.est_doc_add_attr(document, kConversationIdAttribute, ConversationKeyValue(*links.id).c_str());
  if (const auto parent = links.Parent()) {
    api.est_doc_add_attr(document, kConversationParentAttribute, ConversationKeyValue(*parent).c_str());
  }
  if (const auto root = links.Root()) {
    api.est_doc_add_attr(document, kConversationRootAttribute, ConversationKeyValue(*root).c_str());
  }
  const std::vector<MessageKey> named = links.Named();
  if (!named.empty()) api.est_doc_add_attr(document, kConversationNamedAttribute, Joined(named).c_str());
  std::string words;
  for (const MessageKey& key : links.Middle()) {
    if (!words.empty()) words.push_back(' ');
    words += ConversationMiddleWord(key);
  }
  if (!words.empty()) api.est_doc_add_hidden_text(document, words.c_str());
}

std::vector<std::string> SplitNamedKeys(std::string_view value) {
  std::vector<std::string> keys;
  while (!value.empty()) {
    const std::size_t space = value.find(' ');
    const std::string_view piece = value.substr(0, space);
    // Empty pieces from repeated, leading or trailing spaces give no key: "a%20b  c" gives "a b"
    // and "c".
    if (!piece.empty()) keys.push_back(ConversationKeyOfValue(piece));
    value = space == std::string_view::npos ? std::string_view() : value.substr(space + 1);
  }
  return keys;
}
