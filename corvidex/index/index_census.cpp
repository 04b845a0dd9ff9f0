/*
 * Writes a census as one log line, names the unclean mark that sits beside an index, and makes or
 * removes that mark for a writer.
 */
#include "index/index_census.h"

#include "index/index_files.h"

std::string DescribeIndexCensus(const IndexCensus& census) {
  std::string text = std::to_string(census.counted) + " documents counted by the library, " +
                     std::to_string(census.readBack) + " read back by their URIs";
  if (census.withoutDocument != 0) text += ", " + std::to_string(census.withoutDocument) + " URIs without a document";
  if (census.misplaced != 0) text += ", " + std::to_string(census.misplaced) + " URIs that lead to another's document";
  if (census.twice != 0) text += ", " + std::to_string(census.twice) + " documents that two URIs lead to";
  if (census.walkFailed) text += ", the walk over the URIs failed (" + std::to_string(census.errorCode) + ")";
  return text;
}

std::string UncleanMarkOf(const std::string& indexPath) {
  std::string base = indexPath;
  while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  return base + ".unclean";
}

CUncleanWriteMark::CUncleanWriteMark(const std::string& indexPath) : m_path(UncleanMarkOf(indexPath)) {
  // A mark that already exists is left alone and not claimed, so the destructor never removes a
  // mark that another writer left.
  m_made = !FileExists(m_path) && MakeEmptyFile(m_path);
}

CUncleanWriteMark::~CUncleanWriteMark() {
  if (m_made && m_clean) RemoveFile(m_path);
}
