/*
 * Builds the stamp that decides whether a message is stored again, and turns a database put result
 * into the indexer's outcome.
 */
#include "index/message_indexer.h"

#include "index/md5.h"
#include "mail/attached_files.h"

std::string CMessageIndexer::Stamp(std::string_view rawText) const {
  const char* format = m_format == DocumentFormat::kRaw ? "plain1" : "mime1";
  // A decoded message with files, in a database keeping links, gets "mime1+attachments1+threads1:"
  // followed by 32 hex digits.
  if (m_format == DocumentFormat::kDecodedWithFiles && HasAttachedFiles(rawText)) format = "mime1+attachments1";
  // Conversations change every document (each gets at least the mark that it was made with them).
  return format + std::string(m_db.KeepsConversationLinks() ? "+threads1" : "") + ":" + Md5Hex(rawText);
}

CMessageIndexer::Outcome CMessageIndexer::FromPut(CEstraierDb::PutResult put) {
  switch (put) {
    case CEstraierDb::PutResult::kStored:
      return Outcome::kStored;
    case CEstraierDb::PutResult::kRefused:
      return Outcome::kRefused;
    case CEstraierDb::PutResult::kFailed:
      return Outcome::kFailed;
    case CEstraierDb::PutResult::kSkipped:
      // A skipped put, like any value not listed, leaves the switch and reads as kSkipped.
      break;
  }
  return Outcome::kSkipped;
}
