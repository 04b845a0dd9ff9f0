// The window's way to the index and the recent-mail database beside it: the library bound once, the databases opened
// as readers only for the length of one search, snippet or conversation and closed at once, so that Corvidex's writers
// never wait for the window.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversation.h"
#include "conversation_sizes.h"
#include "database_pair.h"
#include "hit_page.h"
#include "index/estraier_api.h"
#include "index_search.h"
#include "search_hit.h"

namespace corvidex_finder {

enum class IndexProblem {
  kNone,
  kNoConfiguration,    // Corvidex.conf beside Corvidex.dll cannot be read (detail: its path)
  kNoLibrary,          // estraier.dll (or its run-time library) cannot be loaded
  kIncompleteLibrary,  // estraier.dll lacks entry points
  kMissing,            // no index at the place yet, nor a recent database beside it (detail: the place)
  kBusy,               // Corvidex holds the index or the recent database for writing
  kDamaged,            // the library calls the index or the recent database damaged (detail: its place)
  kUnreadable,         // another failure to open or search (detail: the place; libraryMessage: the library's text)
};

struct IndexFailure {
  IndexProblem problem = IndexProblem::kNone;
  std::wstring detail;
  std::wstring libraryMessage;

  bool Ok() const { return problem == IndexProblem::kNone; }
};

struct PageOutcome {
  IndexFailure failure;
  corvidex_search::HitPage page;
  // One a hit of the page: how many messages its conversation holds, where that was cheap to know.
  std::vector<std::optional<corvidex_search::ConversationSize>> conversationSizes;
  double seconds = 0;  // open, search, read the page and close (the sizes left out)
};

struct SnippetOutcome {
  IndexFailure failure;
  std::optional<std::string> snippet;  // nothing when the document is gone or the library made none
  std::string attachment;              // the name of the attached file the snippet is from; empty: the message's own
};

struct ConversationOutcome {
  IndexFailure failure;
  // Nothing on a failure; no lines when the hit's document is gone since the search.
  std::optional<corvidex_search::Conversation> conversation;
};

// The window searches and reads conversations on threads of their own and makes snippets on its own thread; the
// session lets one of them use the library at a time.
class CIndexSession {
 public:
  // indexDir: --index, UTF-8; without it the configuration beside the plug-in says where the index lies (looked up
  // again at every search, so that a configuration or index that appears later is found on retry).
  explicit CIndexSession(std::optional<std::string> indexDir);
  ~CIndexSession();
  CIndexSession(const CIndexSession&) = delete;
  CIndexSession& operator=(const CIndexSession&) = delete;

  PageOutcome SearchPage(const corvidex_search::SearchQuery& query, const std::string& order, int skip, int pageSize);
  // The snippet of a hit, read from the database the hit came from.
  SnippetOutcome Snippet(const corvidex_search::SearchHit& hit, const std::vector<std::string>& words);
  // The conversation of a hit, gathered from the index and the recent database together (FindConversation).
  ConversationOutcome ReadConversation(const corvidex_search::SearchHit& hit);

 private:
  // Binds the library when it is not bound yet (a failed binding is tried again next time).
  IndexFailure BindLibrary();
  // The index path in the system's code page and its form for people; a failure when it cannot be known.
  IndexFailure Locate(std::string& path, std::wstring& shown) const;
  IndexFailure OpenFailure(const corvidex_search::PairOpenFailure& failure, const std::wstring& shown) const;
  // Binds, finds and opens the index and the recent database as readers, hands them to work(databases, shown) and
  // closes them again; the failure of any step, or what work returns.
  template <class Work>
  IndexFailure WithOpenDatabases(Work work);

  SRWLOCK m_lock = SRWLOCK_INIT;
  std::optional<std::string> m_indexDir;
  std::unique_ptr<CEstraierApi> m_api;  // bound; null until a binding succeeds
};

}  // namespace corvidex_finder
