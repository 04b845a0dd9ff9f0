#include "index/message_indexer.h"

#include "index/md5.h"

std::string CMessageIndexer::Stamp(std::string_view rawText) const { return m_format + ":" + Md5Hex(rawText); }
