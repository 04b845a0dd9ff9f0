// A count of the index's documents as a reader finds them, against the count the full-text library keeps, to tell
// whether an index that a job left unfinished (a killed client, a write that a full disk cut short) holds what the
// library says it holds.
//
// What the real library leaves behind after such a repair, seen on indexes that a full disk interrupted: records
// of documents that no URI leads to any more, so that est_db_doc_num counts up to half as many documents again as
// a search finds; a URI that maps to an id with no document (every put of its message fails); and a URI that maps
// to an id the library then gave another message's document, so that the walk over the URIs reads that document
// twice. None of it is healed by the library; a rebuild from the documents that read back is.
//
// The census walks the URIs (est_db_iter_init/next visits every URI in byte order and gives its id), reads each
// id's "@uri" and looks that URI up again: one attribute read and one lookup a document, cheap enough for every
// job that opens an index left unfinished.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

struct IndexCensus {
  int counted = 0;               // the library's count of documents (est_db_doc_num)
  unsigned uris = 0;             // URIs the walk visited
  unsigned readBack = 0;         // documents read back under a URI that maps to them, each counted once
  unsigned withoutDocument = 0;  // URIs that map to an id holding no document
  unsigned misplaced = 0;        // ids whose document's own URI maps to another id
  unsigned twice = 0;            // ids that a second URI maps to, after the first
  bool walkFailed = false;       // the walk could not be begun or ended early with an error
  int errorCode = 0;             // the library's error of that failure

  // True when every URI leads to its own document, each once, and the library counts exactly those.
  bool Sound() const {
    return !walkFailed && withoutDocument == 0 && misplaced == 0 && twice == 0 && counted >= 0 &&
           readBack == static_cast<unsigned>(counted);
  }
};

// Takes the census of an open database. Index has the walk of CEstraierDb: BeginIteration(), NextDocumentId() (0 at
// the end, negative on an error), UriOfDocument(id) (empty when there is no document), IdOfUri(uri) (0 when none),
// GetDocNum() and ErrorCode(). tick() is called after each URI (a job yields to its dialog there).
template <class Index, class Tick>
IndexCensus TakeIndexCensus(Index& index, Tick&& tick) {
  IndexCensus census;
  census.counted = index.GetDocNum();
  if (!index.BeginIteration()) {
    census.walkFailed = true;
    census.errorCode = index.ErrorCode();
    return census;
  }
  std::vector<int> sound;
  for (int id = index.NextDocumentId(); id != 0; id = index.NextDocumentId()) {
    if (id < 0) {
      census.walkFailed = true;
      census.errorCode = index.ErrorCode();
      break;
    }
    ++census.uris;
    const std::string uri = index.UriOfDocument(id);
    if (uri.empty()) {
      ++census.withoutDocument;
    } else if (index.IdOfUri(uri.c_str()) != id) {
      ++census.misplaced;
    } else {
      sound.push_back(id);
    }
    tick();
  }
  std::sort(sound.begin(), sound.end());
  const auto distinct = std::unique(sound.begin(), sound.end());
  census.twice = static_cast<unsigned>(sound.end() - distinct);
  census.readBack = static_cast<unsigned>(distinct - sound.begin());
  return census;
}

// The mark beside the index, "<index>.unclean" (trailing separators are not part of the index's name). A writer
// makes it before its first write and removes it only once it has closed the index with no write failed; the
// quiet updates make it when they repair the index. Found by a job, it says that the writer before was killed, that
// a write of the library failed (a full disk) or that the index was repaired: the job takes a census first.
std::string UncleanMarkOf(const std::string& indexPath);

// The mark for the writes of a writer that takes no census of its own (the quiet updates' merge and removals),
// made once the index is open as a writer: the mark goes again after Clean() only when this writer made it, so that
// a mark another writer left waits for the next job's census.
class CUncleanWriteMark {
 public:
  explicit CUncleanWriteMark(const std::string& indexPath);
  ~CUncleanWriteMark();
  CUncleanWriteMark(const CUncleanWriteMark&) = delete;
  CUncleanWriteMark& operator=(const CUncleanWriteMark&) = delete;
  // The writes ended and the index was closed without an error.
  void Clean() { m_clean = true; }

 private:
  std::string m_path;
  bool m_made = false;
  bool m_clean = false;
};

// One line for the diagnostic log: "<counted> counted, <readBack> read back, ..." with the faults found.
std::string DescribeIndexCensus(const IndexCensus& census);
