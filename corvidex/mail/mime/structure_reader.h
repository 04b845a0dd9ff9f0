// The walk over the MIME structure of a message that gathers what its document holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_message.h"

// What a walk gathers from one entity and the entities inside it.
struct GatheredText {
  std::string text;                      // readable text, parts separated by a line feed
  std::vector<std::string> hiddenTexts;  // subjects of embedded messages, names of attachments
  bool hasPlainText = false;             // some of the text came from a plain (not HTML) part

  void AddText(std::string_view piece);
  void Add(GatheredText&& other);
};

// Entities nested deeper than this are left out (with a note), which bounds the recursion of the walk.
constexpr int kMaxMimeDepth = 20;

class CStructureReader {
 public:
  // notes: where things worth a maintainer's attention are recorded (each once, and only the first few).
  explicit CStructureReader(std::vector<std::string>& notes) : m_notes(notes) {}

  // Reads an entity whose header fields are headers and whose content follows them, at the given depth of nesting.
  // digestPart: the entity is a part of a multipart/digest, whose parts are messages unless they say otherwise.
  void ReadEntity(const CMailMessage::HeaderTable& headers, std::string_view content, int depth, bool digestPart,
                  GatheredText& gathered);

 private:
  void ReadMultipart(std::string_view subtype, std::string_view boundary, std::string_view content, int depth,
                     GatheredText& gathered);
  void ReadEmbeddedMessage(std::string_view message, int depth, GatheredText& gathered);
  void Note(std::string note);

  std::vector<std::string>& m_notes;
};
