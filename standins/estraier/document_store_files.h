// The names of a database directory's files (document_store.h), shared by the parts of the storage.
#pragma once

#include <cstdlib>
#include <string>

namespace estraier_standin {

constexpr const char* kMetaName = "standin.meta";
constexpr const char* kMetaTemporaryName = "standin.meta.tmp";
constexpr const char* kLockName = "standin.lock";
// Present from a writer's open to its successful close.
constexpr const char* kOpenMarkName = "standin.open";
constexpr const char* kFormatLine = "estraier-standin-database 1";

// "docs-<n>.log"
inline bool IsLogName(const std::string& name) {
  if (name.size() < 10 || name.compare(0, 5, "docs-") != 0 || name.compare(name.size() - 4, 4, ".log") != 0)
    return false;
  for (size_t i = 5; i < name.size() - 4; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

inline unsigned long LogNumber(const std::string& logName) { return std::strtoul(logName.c_str() + 5, nullptr, 10); }

}  // namespace estraier_standin
