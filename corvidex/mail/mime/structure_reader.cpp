/*
 * Walks a message's MIME tree and gathers its readable text, its hidden texts (file names,
 * subjects of embedded messages) and, when m_files is set, its attached files. ReadEntity
 * dispatches on the part's type. Multiparts go to ReadMultipart and embedded messages to
 * ReadEmbeddedMessage; both call ReadEntity again with depth + 1 and stop at kMaxMimeDepth. Leaf
 * text parts are transfer-decoded, converted to UTF-8 and, for HTML, reduced to text. Problems go
 * through Note, which keeps at most kMaxNotes distinct notes.
 */
#include "mail/mime/structure_reader.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "mail/charset/charset.h"
#include "mail/mime/content_field.h"
#include "mail/mime/encoded_words.h"
#include "mail/mime/html_text.h"
#include "mail/mime/mime_entity.h"
#include "mail/mime/multipart.h"
#include "mail/mime/part_headers.h"
#include "mail/mime/transfer_encoding.h"

namespace {

constexpr std::size_t kMaxNotes = 16;

// A name from the message as it may stand in a note: printable ASCII, and not too long.
std::string Printable(std::string_view name) {
  // Keeps 40 bytes, and every byte outside printable ASCII, including each byte of a UTF-8
  // character, becomes '?'.
  std::string printable(name.substr(0, 40));
  for (char& c : printable) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return printable;
}

std::string FieldValue(const CMailMessage::HeaderTable& headers, std::string_view name) {
  const std::string* value = FindHeaderField(headers, name);
  return value ? *value : std::string();
}

}  // namespace

void GatheredText::AddText(std::string_view piece) {
  if (piece.empty()) return;
  // Pieces are joined by one line break; empty pieces add nothing, so no empty lines appear
  // between them.
  if (!text.empty()) text.push_back('\n');
  text += piece;
}

void GatheredText::Add(GatheredText&& other) {
  AddText(other.text);
  for (std::string& hidden : other.hiddenTexts) hiddenTexts.push_back(std::move(hidden));
  hasPlainText = hasPlainText || other.hasPlainText;
  for (AttachedFile& file : other.files) files.push_back(std::move(file));
}

// Keeps the files of an alternative that was not chosen, and the names of the named ones as hidden
// texts. Its other text is dropped.
void CStructureReader::TakeFiles(GatheredText& alternative, GatheredText& gathered) {
  for (AttachedFile& file : alternative.files) {
    if (file.named) gathered.hiddenTexts.push_back(file.name);
    gathered.files.push_back(std::move(file));
  }
}

void CStructureReader::ReadFile(const PartHeaders& part, std::string_view content, GatheredText& gathered) {
  std::optional<std::string> note;
  gathered.files.push_back(m_files->Read(part, content, note));
  if (note) Note(std::move(*note));
}

void CStructureReader::Note(std::string note) {
  // A note is dropped when it is already recorded or kMaxNotes notes exist.
  if (m_notes.size() >= kMaxNotes || std::find(m_notes.begin(), m_notes.end(), note) != m_notes.end()) return;
  m_notes.push_back(std::move(note));
}

void CStructureReader::ReadEntity(const CMailMessage::HeaderTable& headers, std::string_view content, int depth,
                                  bool digestPart, GatheredText& gathered) {
  const PartHeaders part = ReadPartHeaders(headers, digestPart);
  const ContentField& type = part.type;
  const TransferEncoding encoding = part.encoding;
  const std::string_view subtype = part.Subtype();

  if (part.IsMultipart()) {
    const std::optional<std::string> boundary = FindParameter(type, "boundary");
    if (boundary && !boundary->empty()) return ReadMultipart(subtype, *boundary, content, depth, gathered);
    // With no usable boundary, the multipart falls through and is read as a text leaf.
    Note("multipart entity without a boundary read as text");
  } else if (part.IsMessage()) {
    if (part.Named()) gathered.hiddenTexts.push_back(*part.fileName);
    if (m_files && IsAttachedFile(part)) ReadFile(part, content, gathered);
    // Without transfer encoding the content is read in place. Otherwise the decoded string is a
    // temporary that lives until the call returns.
    if (encoding == TransferEncoding::kIdentity) return ReadEmbeddedMessage(content, depth, gathered);
    return ReadEmbeddedMessage(DecodeTransfer(encoding, content), depth, gathered);
  } else if (m_files ? IsAttachedFile(part) : part.disposition.token == "attachment" || part.Major() != "text") {
    // Without files read, attachments give their names, never their bytes.
    if (part.Named()) gathered.hiddenTexts.push_back(*part.fileName);
    if (m_files) ReadFile(part, content, gathered);
    return;
  }

  std::string decodedBytes;
  std::string_view bytes = content;
  // decodedBytes owns the decoded bytes and bytes views them, so it must outlive every later use
  // of bytes.
  if (encoding != TransferEncoding::kIdentity) bytes = decodedBytes = DecodeTransfer(encoding, content);
  std::string text;
  std::optional<std::string> charsetName = FindParameter(type, "charset");
  // An HTML part whose Content-Type names no charset may declare one in its own head.
  if (!charsetName && subtype == "html") {
    const std::string_view declared = FindHtmlCharset(bytes);
    if (!declared.empty()) charsetName = std::string(declared);
  }
  const std::optional<Charset> charset = charsetName ? FindCharset(*charsetName) : std::nullopt;
  if (charset) {
    AppendDecoded(*charset, bytes, text);
  } else {
    // A missing or empty charset name reads the bytes unlabelled without a note; only a named but
    // unknown charset is noted.
    if (charsetName && !charsetName->empty()) {
      Note("unknown charset \"" + Printable(*charsetName) + "\" read as code page 932");
    }
    AppendUnlabelled(bytes, text);
  }
  // HTML text leaves hasPlainText unset, which lets ReadMultipart prefer a plain alternative.
  if (subtype == "html") {
    gathered.AddText(HtmlToText(text));
  } else {
    gathered.AddText(text);
    gathered.hasPlainText = true;
  }
}

void CStructureReader::ReadMultipart(std::string_view subtype, std::string_view boundary, std::string_view content,
                                     int depth, GatheredText& gathered) {
  if (depth >= kMaxMimeDepth) {
    Note("MIME structure nested deeper than " + std::to_string(kMaxMimeDepth) + " levels: inner parts left out");
    return;
  }
  const MultipartBody body = SplitMultipart(content, boundary);
  if (!body.closed) Note("multipart entity without its closing boundary");
  const bool digest = subtype == "digest";
  // Mixed, related, digest and other subtypes read every part in order into the same gathered
  // text. Digest parts default to message/rfc822.
  if (subtype != "alternative") {
    for (const std::string_view part : body.parts) {
      const MimeEntity entity = SplitMimeEntity(part);
      ReadEntity(entity.headers, entity.content, depth + 1, digest, gathered);
    }
    return;
  }

  // Alternatives: the first that has plain text, else the last that has any text (the richest, HTML); when none
  // has text, the names of whatever they attach.
  std::vector<GatheredText> alternatives(body.parts.size());
  for (std::size_t i = 0; i < body.parts.size(); ++i) {
    const MimeEntity entity = SplitMimeEntity(body.parts[i]);
    ReadEntity(entity.headers, entity.content, depth + 1, false, alternatives[i]);
  }
  // For example, with parts [text/plain with no text, text/html "x"], no plain part has text, so
  // the search from the end picks the HTML. std::prev(last.base()) turns that reverse iterator
  // into a forward one to the same element.
  auto chosen = std::find_if(alternatives.begin(), alternatives.end(),
                             [](const GatheredText& a) { return a.hasPlainText && !a.text.empty(); });
  if (chosen == alternatives.end()) {
    auto last =
        std::find_if(alternatives.rbegin(), alternatives.rend(), [](const GatheredText& a) { return !a.text.empty(); });
    if (last != alternatives.rend()) chosen = std::prev(last.base());
  }
  // With no text anywhere, every alternative is merged so that its files and hidden texts are
  // kept.
  if (chosen == alternatives.end()) {
    for (GatheredText& alternative : alternatives) gathered.Add(std::move(alternative));
    return;
  }
  for (auto alternative = alternatives.begin(); alternative != alternatives.end(); ++alternative) {
    if (alternative == chosen) {
      gathered.Add(std::move(*alternative));
    } else if (m_files) {
      TakeFiles(*alternative, gathered);
    }
  }
}

void CStructureReader::ReadEmbeddedMessage(std::string_view message, int depth, GatheredText& gathered) {
  if (depth >= kMaxMimeDepth) {
    Note("MIME structure nested deeper than " + std::to_string(kMaxMimeDepth) + " levels: inner parts left out");
    return;
  }
  const MimeEntity entity = SplitMimeEntity(message);
  // The embedded message's subject is decoded and kept only as hidden text.
  const std::string subject = DecodeEncodedWords(FieldValue(entity.headers, "Subject"));
  if (!subject.empty()) gathered.hiddenTexts.push_back(subject);
  ReadEntity(entity.headers, entity.content, depth + 1, false, gathered);
}
