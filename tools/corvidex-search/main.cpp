// corvidex-search: lists the mail messages in Corvidex's index that hold the given words, and shows one of them in
// the mail client through Pickwire. The usage text (search_arguments.cpp) gives the command line and exit codes.
//
// The index, and the recent-mail database of the quiet updates beside it when there is one, are read through the
// same run-time binding of estraier.dll as the plug-in uses, opened as readers that never wait for a lock
// (CDatabasePairReader), and only for the time of the search: a reader keeps Corvidex's writers out. Texts go to the
// library in UTF-8, except the index path, which stays in the system's code page as the plug-in gives it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "code_page_text.h"
#include "command_line.h"
#include "console_output.h"
#include "conversation.h"
#include "conversation_format.h"
#include "index/estraier_api.h"
#include "database_pair.h"
#include "exit_codes.h"
#include "hit_display.h"
#include "hit_format.h"
#include "index_location.h"
#include "index_search.h"
#include "open_request.h"
#include "pipe_client.h"
#include "query_clock.h"
#include "search_arguments.h"
#include "search_plan.h"

namespace {

using namespace corvidex_search;

const CConsoleOutput& Out() {
  static const CConsoleOutput out(STD_OUTPUT_HANDLE);
  return out;
}

const CConsoleOutput& Err() {
  static const CConsoleOutput err(STD_ERROR_HANDLE);
  return err;
}

void Note(const std::string& message) { Err().WriteText("corvidex-search: " + message + "\r\n"); }

int Fail(int exitCode, const std::string& message) {
  Note(message);
  return exitCode;
}

// A text of the system's code page (a path the configuration gave) in UTF-8, for messages.
std::string AnsiForPeople(const std::string& ansi) {
  CodePageConverter converter;
  const char* utf8 = converter.Convert(ansi.c_str(), CP_ACP, CP_UTF8);
  return utf8 ? utf8 : ansi;
}

// The library's text for one of its error codes.
std::string ErrorText(const CEstraierApi& api, int errorCode) {
  const char* text = api.est_err_msg(errorCode);
  return text ? text : "error " + std::to_string(errorCode);
}

void PrintHit(int rank, const SearchHit& hit, bool json) {
  const SearchHit shown = ForDisplay(hit);
  if (json) {
    Out().WriteUtf8(FormatHitJson(rank, shown));
  } else {
    Out().WriteText(FormatHitLine(rank, shown));
  }
}

// Where to search: --index, or where the plug-in beside this program keeps its index. Sets indexPath (system code
// page) and shownPath (UTF-8); on failure tells why and gives the exit code.
std::optional<int> ResolveIndex(const SearchArguments& arguments, std::string& indexPath, std::string& shownPath) {
  if (arguments.indexDir) {
    std::optional<std::string> ansi = Utf8ToCodePage(*arguments.indexDir, CP_ACP);
    if (!ansi) {
      return Fail(kExitBadArguments,
                  "--index " + *arguments.indexDir + ": the system's code page cannot represent this folder name");
    }
    indexPath = std::move(*ansi);
    shownPath = *arguments.indexDir;
    return std::nullopt;
  }
  const IndexLocation location = LocateIndex();
  if (location.path.empty()) {
    return Fail(kExitNoIndex, "cannot read " + AnsiForPeople(location.configPath) +
                                  ", which says where Corvidex keeps its index (Corvidex.dll and Corvidex.conf are "
                                  "expected beside corvidex-search.exe); give the index with --index DIR");
  }
  indexPath = location.path;
  shownPath = AnsiForPeople(location.path);
  return std::nullopt;
}

// Loads and binds estraier.dll as the plug-in does; on failure tells why and gives the exit code.
std::optional<int> BindLibrary(CEstraierApi& api) {
  api.LoadLibraries();
  if (!api.searchLibrary) {
    return Fail(kExitNoLibrary, "estraier.dll cannot be loaded (error " + std::to_string(GetLastError()) +
                                    "); put it and the DLLs it needs beside this program or on the PATH");
  }
  if (!api.runtimeLibrary) return Fail(kExitNoLibrary, "MSVCRT.dll cannot be loaded");
  if (!api.Bind()) {
    return Fail(kExitNoLibrary,
                "estraier.dll lacks entry points that Corvidex needs (an incomplete or "
                "different library)");
  }
  return std::nullopt;
}

int OpenHit(const SearchHit& hit) {
  const OpenRequest open = MakeOpenRequest(hit.uri, [](std::string_view utf8) { return Utf8ToCodePage(utf8, 932); });
  if (!open.Ok()) return Fail(kExitNotSendable, "hit " + hit.uri + " cannot be shown: " + open.refusal);
  const pickwire::SendResult sent = pickwire::SendRequest(open.request);
  if (sent.outcome != pickwire::SendOutcome::kSent) {
    return Fail(kExitNotDelivered, std::string("not delivered: ") + pickwire::DescribeSendOutcome(sent.outcome) +
                                       " (error " + std::to_string(sent.error) + ")");
  }
  return kExitHits;
}

// The conversation of hit rank of a search that found found hits: its lines, and what the user should know of it.
int PrintConversation(int rank, std::size_t found, const std::optional<Conversation>& conversation, bool json) {
  if (rank > static_cast<int>(found) || !conversation) {
    return Fail(kExitHitOutOfRange, "--thread " + std::to_string(rank) + " is out of range: the search found " +
                                        std::to_string(found) + " hit" + (found == 1 ? "" : "s"));
  }
  if (conversation->madeWithoutLinks) {
    Note(
        "the index holds messages stored before Corvidex.conf had conversations=on, so this conversation may lack "
        "messages: run Corvidex's index job once (with reindex=changed it stores each message again once)");
  }
  if (conversation->cut) {
    Note("the conversation has more than " + std::to_string(kMaxConversationMessages) +
         " messages: those nearest the hit are listed");
  }
  for (std::size_t i = 0; i < conversation->lines.size(); ++i) {
    const int n = static_cast<int>(i + 1);
    if (json) {
      Out().WriteUtf8(FormatConversationJson(n, *conversation, i));
    } else {
      Out().WriteText(FormatConversationLine(n, *conversation, i));
    }
  }
  return kExitHits;
}

// Why the index or the recent database beside it did not open, told the user's way, with the exit code. shownPath
// is the index's folder as the user gave or the configuration says it.
int FailOpen(const CEstraierApi& api, const PairOpenFailure& failure, const std::string& shownPath) {
  const std::string shown = failure.database == HitDatabase::kIndex ? shownPath : AnsiForPeople(failure.path);
  const std::string what = failure.database == HitDatabase::kIndex ? "the index" : "the recent-mail database";
  switch (failure.Kind()) {
    case IndexOpenFailure::kBusy:
      return Fail(kExitIndexBusy, "Corvidex is indexing right now (its job holds " + what + " at " + shown +
                                      "); try again when the job has ended");
    case IndexOpenFailure::kDamaged:
      return Fail(kExitIndexDamaged, what + " at " + shown + " is damaged (" + ErrorText(api, failure.errorCode) +
                                         "), probably by an index job that was cut short; the next index job of "
                                         "Corvidex repairs it");
    default:
      if (failure.database == HitDatabase::kRecent) {
        return Fail(kExitNoIndex, "the recent-mail database at " + shown + " cannot be read (" +
                                      ErrorText(api, failure.errorCode) + ")");
      }
      return Fail(kExitNoIndex, "no index at " + shownPath + " (" + ErrorText(api, failure.errorCode) + ")");
  }
}

int Run() {
  const std::optional<std::vector<std::string>> args = Utf8Arguments();
  if (!args) return Fail(kExitBadArguments, "the command line cannot be read");
  const ArgumentParse parse = ParseSearchArguments(*args);
  if (!parse.Ok()) return Fail(kExitBadArguments, parse.error + " (corvidex-search --help shows the usage)");
  const SearchArguments& arguments = parse.arguments;
  if (arguments.help) {
    Out().WriteText(UsageText());
    return kExitHits;
  }

  const SearchPlan plan = PlanSearch(arguments, CurrentQueryClock());
  if (!plan.unavailable.empty()) return Fail(kExitUnavailable, plan.unavailable);
  if (!plan.Ok()) return Fail(kExitBadArguments, plan.problem);
  if (const std::string note = ReadingNote(plan); !note.empty()) Note(note);

  std::string indexPath, shownPath;
  if (const std::optional<int> failure = ResolveIndex(arguments, indexPath, shownPath)) return *failure;

  CEstraierApi api;  // declared before the index, so that the index is closed before the library is freed
  if (const std::optional<int> failure = BindLibrary(api)) return *failure;

  std::optional<std::vector<SearchHit>> hits;
  std::optional<Conversation> conversation;
  {
    // A writer's short burst is waited out (a second at most) rather than answered with "busy".
    const CDatabasePairReader databases(api, indexPath, CDatabasePairReader::kBusyRetryMilliseconds);
    if (!databases.Ok()) return FailOpen(api, *databases.Failure(), shownPath);
    HitDatabase failed = HitDatabase::kIndex;
    hits = SearchIndex(api, databases.Get(), plan.query, plan.order, &failed);
    if (!hits) {
      const std::string shown = failed == HitDatabase::kIndex ? shownPath : AnsiForPeople(databases.PathOf(failed));
      return Fail(kExitNoIndex, std::string(failed == HitDatabase::kIndex ? "the index" : "the recent-mail database") +
                                    " at " + shown + " cannot be searched (" +
                                    ErrorText(api, api.est_db_error(databases.Get().Of(failed))) + ")");
    }
    if (arguments.threadHit && *arguments.threadHit <= static_cast<int>(hits->size())) {
      const SearchHit& hit = (*hits)[static_cast<std::size_t>(*arguments.threadHit - 1)];
      conversation = FindConversation(api, databases.Get(), hit);
      if (!conversation) {
        return Fail(kExitNoIndex, "the conversation of hit " + std::to_string(*arguments.threadHit) +
                                      " cannot be read (" +
                                      ErrorText(api, api.est_db_error(databases.Get().Of(hit.database))) + ")");
      }
    }
  }  // both closed before the hits are printed or sent: Corvidex's jobs need not wait for this program's output
  if (arguments.json) Out().WriteUtf8(FormatQueryJson(plan));
  if (hits->empty()) return Fail(kExitNoHits, "no hits");

  if (arguments.threadHit) return PrintConversation(*arguments.threadHit, hits->size(), conversation, arguments.json);
  if (arguments.openHit) {
    const int rank = *arguments.openHit;
    if (rank > static_cast<int>(hits->size())) {
      return Fail(kExitHitOutOfRange, "--open " + std::to_string(rank) + " is out of range: the search found " +
                                          std::to_string(hits->size()) + " hit" + (hits->size() == 1 ? "" : "s"));
    }
    const SearchHit& hit = (*hits)[static_cast<std::size_t>(rank - 1)];
    PrintHit(rank, hit, arguments.json);
    return OpenHit(hit);
  }
  for (std::size_t i = 0; i < hits->size(); ++i) PrintHit(static_cast<int>(i + 1), (*hits)[i], arguments.json);
  return kExitHits;
}

}  // namespace

int main() { return Run(); }
