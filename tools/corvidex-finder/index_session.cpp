/*
 * Serves the window's searches, snippets and conversations from the index and the recent database.
 * Each call takes the exclusive SRW lock, binds the library on first use, locates the index anew,
 * opens the databases as readers and closes them before it returns. SearchPage and
 * ReadConversation go through WithOpenDatabases, which opens both databases as a pair; Snippet
 * opens only the database its hit came from. A failure at any step becomes an IndexFailure whose
 * detail names a place a person would recognise, with the library's message where one exists.
 */
#include "index_session.h"

#include <windows.h>

#include "code_page_text.h"
#include "hit_snippet.h"
#include "index/index_path.h"
#include "index/index_reader.h"
#include "index_location.h"
#include "text/code_page.h"
#include "wide_text.h"

namespace corvidex_finder {

namespace {

IndexFailure Failure(IndexProblem problem, std::wstring detail = {}, std::wstring libraryMessage = {}) {
  return IndexFailure{problem, std::move(detail), std::move(libraryMessage)};
}

// Converts system code page text to wide text by way of UTF-8; when the conversion yields nothing,
// the bytes go to Utf8ToWide as they are.
std::wstring AnsiToWide(const std::string& ansi) {
  CodePageConverter converter;
  const char* utf8 = converter.Convert(ansi.c_str(), CP_ACP, CP_UTF8);
  return Utf8ToWide(utf8 ? utf8 : ansi);
}

// Holds a slim reader/writer lock exclusively for its scope.
class CExclusiveLock {
 public:
  explicit CExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
  ~CExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
  CExclusiveLock(const CExclusiveLock&) = delete;
  CExclusiveLock& operator=(const CExclusiveLock&) = delete;

 private:
  SRWLOCK& m_lock;
};

// Seconds since construction from the performance counter, e.g. a difference of 5,000,000 counts
// at a frequency of 10,000,000 gives 0.5.
class CStopwatch {
 public:
  CStopwatch() {
    QueryPerformanceFrequency(&m_frequency);
    QueryPerformanceCounter(&m_start);
  }
  double Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - m_start.QuadPart) / static_cast<double>(m_frequency.QuadPart);
  }

 private:
  LARGE_INTEGER m_frequency{}, m_start{};
};

}  // namespace

CIndexSession::CIndexSession(std::optional<std::string> indexDir) : m_indexDir(std::move(indexDir)) {}

CIndexSession::~CIndexSession() = default;

IndexFailure CIndexSession::BindLibrary() {
  // m_api is set only after both libraries load and Bind succeeds, so a failure leaves it null and
  // the next call tries again.
  if (m_api) return {};
  auto api = std::make_unique<CEstraierApi>();
  api->LoadLibraries();
  if (!api->searchLibrary || !api->runtimeLibrary) return Failure(IndexProblem::kNoLibrary);
  if (!api->Bind()) return Failure(IndexProblem::kIncompleteLibrary);
  m_api = std::move(api);
  return {};
}

IndexFailure CIndexSession::Locate(std::string& path, std::wstring& shown) const {
  if (m_indexDir) {
    // The path is handed on as char text in the system code page; a --index folder that cannot be
    // written in that code page is reported as missing, under its UTF-8 name.
    std::optional<std::string> ansi = corvidex_search::Utf8ToCodePage(*m_indexDir, CP_ACP);
    if (!ansi) return Failure(IndexProblem::kMissing, Utf8ToWide(*m_indexDir));
    path = std::move(*ansi);
    shown = Utf8ToWide(*m_indexDir);
    return {};
  }
  const corvidex_search::IndexLocation location = corvidex_search::LocateIndex();
  // An empty path means LocateIndex found none; the detail then names the configuration file it
  // looked for.
  if (location.path.empty()) return Failure(IndexProblem::kNoConfiguration, AnsiToWide(location.configPath));
  path = location.path;
  shown = AnsiToWide(location.path);
  return {};
}

IndexFailure CIndexSession::OpenFailure(const corvidex_search::PairOpenFailure& failure,
                                        const std::wstring& shown) const {
  switch (failure.Kind()) {
    case IndexOpenFailure::kBusy:
      return Failure(IndexProblem::kBusy, shown);
    case IndexOpenFailure::kDamaged:
      return Failure(IndexProblem::kDamaged, shown);
    default:
      break;
  }
  // Open failures other than busy and damaged come here and are told apart by the library's error
  // code.
  if (corvidex_search::NoDatabaseThere(failure.errorCode, failure.path)) {
    // The library finds no database there: the folder is missing, or Corvidex has not written one into it yet.
    const DWORD attributes = GetFileAttributesA(failure.path.c_str());
    // Only an absent path or a folder counts as missing; a file in its place, like any other
    // error, ends as unreadable with the library's message.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Failure(IndexProblem::kMissing, shown);
    }
  }
  const char* message = m_api->est_err_msg(failure.errorCode);
  return Failure(IndexProblem::kUnreadable, shown, Utf8ToWide(message ? message : "unknown error"));
}

template <class Work>
IndexFailure CIndexSession::WithOpenDatabases(Work work) {
  if (IndexFailure failure = BindLibrary(); !failure.Ok()) return failure;
  std::string path;
  std::wstring shown;
  if (IndexFailure failure = Locate(path, shown); !failure.Ok()) return failure;
  // A writer's short burst is waited out (a second at most, on the search thread) rather than shown as "busy".
  const corvidex_search::CDatabasePairReader databases(*m_api, path,
                                                       corvidex_search::CDatabasePairReader::kBusyRetryMilliseconds);
  // The index is shown as the user gave it or the configuration says; the recent database by its own folder.
  auto shownOf = [&](corvidex_search::HitDatabase database) {
    // The index keeps the name Locate gave it; the recent database is named by the path the pair
    // reader opened.
    return database == corvidex_search::HitDatabase::kIndex ? shown : AnsiToWide(databases.PathOf(database));
  };
  if (!databases.Ok()) return OpenFailure(*databases.Failure(), shownOf(databases.Failure()->database));
  return work(databases, shownOf);
}

PageOutcome CIndexSession::SearchPage(const corvidex_search::SearchQuery& query, const std::string& order, int skip,
                                      int pageSize) {
  // The lock spans the whole call, so a snippet asked for on the window thread waits until a
  // running search or conversation read has finished.
  const CExclusiveLock lock(m_lock);
  PageOutcome outcome;
  const CStopwatch stopwatch;
  double sizesSeconds = 0;
  outcome.failure = WithOpenDatabases([&](const corvidex_search::CDatabasePairReader& databases, auto shownOf) {
    corvidex_search::HitDatabase failed = corvidex_search::HitDatabase::kIndex;
    std::optional<corvidex_search::HitPage> page =
        corvidex_search::SearchHitPage(*m_api, databases.Get(), query, order, skip, pageSize, &failed);
    // SearchHitPage reports through failed which database the search broke on; the library's
    // message is read from that one.
    if (!page) {
      const char* message = m_api->est_err_msg(m_api->est_db_error(databases.Get().Of(failed)));
      return Failure(IndexProblem::kUnreadable, shownOf(failed), Utf8ToWide(message ? message : ""));
    }
    outcome.page = std::move(*page);
    const CStopwatch counting;
    outcome.conversationSizes = corvidex_search::ConversationSizesOf(*m_api, databases.Get(), outcome.page.hits);
    sizesSeconds = counting.Seconds();
    return IndexFailure{};
  });  // closed by now (the readers' locks keep Corvidex's writers out), before the time is taken
  // The conversation sizes' time is taken out, so seconds covers open, search, page and close: 0.8
  // s in all with 0.3 s of sizes gives 0.5. The stopwatch is read after the lambda has returned
  // and the databases are closed.
  if (outcome.failure.Ok()) outcome.seconds = stopwatch.Seconds() - sizesSeconds;
  return outcome;
}

SnippetOutcome CIndexSession::Snippet(const corvidex_search::SearchHit& hit, const std::vector<std::string>& words) {
  const CExclusiveLock lock(m_lock);
  SnippetOutcome outcome;
  if (IndexFailure failure = BindLibrary(); !failure.Ok()) {
    outcome.failure = failure;
    return outcome;
  }
  std::string path;
  std::wstring shown;
  if (IndexFailure failure = Locate(path, shown); !failure.Ok()) {
    outcome.failure = failure;
    return outcome;
  }
  const bool recent = hit.database == corvidex_search::HitDatabase::kRecent;
  // A hit from the recent database is read from RecentIndexPath of the located path, not from the
  // index.
  if (recent) path = RecentIndexPath(path);
  CIndexReader database(*m_api, path.c_str());  // only the database the hit came from
  if (!database.Get()) {
    // A recent database that is gone was merged into the index since the search: the hit's document is no more.
    if (!(recent && corvidex_search::NoDatabaseThere(database.ErrorCode(), path))) {
      outcome.failure = OpenFailure({hit.database, database.ErrorCode(), path}, recent ? AnsiToWide(path) : shown);
    }
    return outcome;
  }
  std::optional<corvidex_search::SourcedSnippet> snippet =
      corvidex_search::MakeSourcedHitSnippet(*m_api, database.Get(), hit.id, words);
  // When no snippet is made, snippet and attachment stay empty and no failure is set.
  if (snippet) {
    outcome.snippet = std::move(snippet->snippet);
    outcome.attachment = std::move(snippet->attachment);
  }
  return outcome;
}

ConversationOutcome CIndexSession::ReadConversation(const corvidex_search::SearchHit& hit) {
  const CExclusiveLock lock(m_lock);
  ConversationOutcome outcome;
  outcome.failure = WithOpenDatabases([&](const corvidex_search::CDatabasePairReader& databases, auto shownOf) {
    ESTDB* database = databases.Get().Of(hit.database);
    // A null database for the hit's side gives an empty conversation instead of nothing, so the
    // window can tell a document that is gone from a failure.
    if (!database) {
      // The recent database of the hit was merged into the index since the search: its document is no more.
      outcome.conversation.emplace();
      return IndexFailure{};
    }
    std::optional<corvidex_search::Conversation> conversation =
        corvidex_search::FindConversation(*m_api, databases.Get(), hit);
    if (!conversation) {
      // The error is read from the hit's own database, though FindConversation reads both.
      const char* message = m_api->est_err_msg(m_api->est_db_error(database));
      return Failure(IndexProblem::kUnreadable, shownOf(hit.database), Utf8ToWide(message ? message : ""));
    }
    outcome.conversation = std::move(*conversation);
    return IndexFailure{};
  });  // closed by now, before the window lays the lines out
  return outcome;
}

}  // namespace corvidex_finder
