#include "index/message_indexer.h"

#include "index/md5.h"

std::string CMessageIndexer::Stamp(std::string_view rawText) const {
  const char* format = m_format == DocumentFormat::kDecoded ? "mime1" : "plain1";
  return format + (":" + Md5Hex(rawText));
}
