#include "index/message_indexer.h"

#include "index/md5.h"

std::string CMessageIndexer::Stamp(std::string_view rawText) const {
  const char* format = m_format == DocumentFormat::kDecoded ? "mime1" : "plain1";
  return format + (":" + Md5Hex(rawText));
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
      break;
  }
  return Outcome::kSkipped;
}
