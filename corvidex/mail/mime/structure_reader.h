// The walk over the MIME structure of a message that gathers what its document holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/attached_files.h"
#include "mail/mail_message.h"

// What a walk gathers from one entity and the entities inside it.
struct GatheredText {
  std::string text;                      // readable text, parts separated by a line feed
  std::vector<std::string> hiddenTexts;  // subjects of embedded messages, names of attachments
  bool hasPlainText = false;             // some of the text came from a plain (not HTML) part
  std::vector<AttachedFile> files;       // when files are read: every attached file, in the order of the message

  void AddText(std::string_view piece);
  void Add(GatheredText&& other);
};

// Entities nested deeper than this are left out (with a note), which bounds the recursion of the walk.
constexpr int kMaxMimeDepth = 20;

class CStructureReader {
 public:
  // notes: where things worth a maintainer's attention are recorded (each once, and only the first few).
  // files: reads the attached files when their text is wanted (null: only their names are kept, as hidden texts).
  // Then every part that IsAttachedFile is a file (a named text part too), and the files of every alternative of a
  // multipart/alternative are kept, not only those of the alternative whose text is read.
  explicit CStructureReader(std::vector<std::string>& notes, CAttachedFileReader* files = nullptr)
      : m_notes(notes), m_files(files) {}

  // Reads an entity whose header fields are headers and whose content follows them, at the given depth of nesting.
  // digestPart: the entity is a part of a multipart/digest, whose parts are messages unless they say otherwise.
  void ReadEntity(const CMailMessage::HeaderTable& headers, std::string_view content, int depth, bool digestPart,
                  GatheredText& gathered);

 private:
  void ReadMultipart(std::string_view subtype, std::string_view boundary, std::string_view content, int depth,
                     GatheredText& gathered);
  void ReadEmbeddedMessage(std::string_view message, int depth, GatheredText& gathered);
  void Note(std::string note);
  void ReadFile(const PartHeaders& part, std::string_view content, GatheredText& gathered);
  // Keeps the files of an alternative whose text is not read, with their names as hidden texts.
  static void TakeFiles(GatheredText& alternative, GatheredText& gathered);

  std::vector<std::string>& m_notes;
  CAttachedFileReader* m_files;
};
