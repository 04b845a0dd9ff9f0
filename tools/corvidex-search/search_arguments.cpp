/*
 * Reads corvidex-search's command line into SearchArguments and supplies the help text.
 * ParseSearchArguments walks the arguments once, checking each in a fixed order: help, an option
 * name written with one dash, a word, "--", "--json", and then an option that takes the next
 * argument as its value. After the loop it checks the combined result. The first problem found
 * stops the parse, and Refuse puts its message into ArgumentParse::error. FindOption and
 * IsOptionWithOneDash both look names up in kSearchOptions, so a name added there is recognised by
 * both.
 */
#include "search_arguments.h"

#include <string_view>

#include "query_arguments.h"

namespace corvidex_search {

namespace {

// A count option's value: decimal digits only, from 1 to kLargestCount.
std::optional<int> ParseCount(std::string_view text) {
  // The length limit comes before the sum, so at most 7 digits are added and the value cannot
  // overflow an int. Leading zeros count toward it: "0000005" gives 5, but "00000005" is refused.
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // "0" passes the digit loop with value 0 and is refused here. So is "1000001", which is one past
  // kLargestCount.
  if (value < 1 || value > kLargestCount) return std::nullopt;
  return value;
}

const CommandOption* FindOption(std::string_view arg) {
  for (const CommandOption& option : kSearchOptions) {
    // Only an exact match counts, so "--max=5" is no option. The pointer refers into the static
    // kSearchOptions array.
    if (arg == option.name) return &option;
  }
  return nullptr;
}

// True for the names of the options that begin with two dashes, written with one ("-max").
bool IsOptionWithOneDash(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return false;
  for (const CommandOption& option : kSearchOptions) {
    // This compares the name without its two dashes to the argument without its one dash: "-max"
    // matches "--max". The size test keeps "--" itself out, and "-h" and "-?" never match because
    // they do not begin with "--".
    if (option.name.size() > 2 && option.name.starts_with("--") && option.name.substr(2) == arg.substr(1)) return true;
  }
  return false;
}

bool IsHelp(std::string_view arg) {
  const CommandOption* option = FindOption(arg);
  // Help is recognised only as a whole argument. An argument taken as an option's value never
  // reaches this test, so "--max --help" is refused as a bad count.
  return option && (option->name == "--help" || option->name == "-h" || option->name == "-?");
}

// The arguments stay at their defaults. Callers must check Ok() before using them.
ArgumentParse Refuse(std::string error) {
  ArgumentParse parse;
  parse.error = std::move(error);
  return parse;
}

}  // namespace

// The words are joined in the order they were given.
std::string SearchArguments::QueryText() const { return JoinQueryArguments(words); }

ArgumentParse ParseSearchArguments(const std::vector<std::string>& args) {
  ArgumentParse parse;
  SearchArguments& out = parse.arguments;
  bool maxGiven = false;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help returns at once, even if later arguments are bad. Errors in earlier arguments have
    // already returned.
    if (!optionsEnded && IsHelp(arg)) {
      out.help = true;
      return parse;
    }
    // After "--" a one-dash name such as "-max" is an ordinary word. Before it, the name is
    // refused so that a mistyped option is not searched for.
    if (!optionsEnded && IsOptionWithOneDash(arg)) {
      return Refuse("unknown option " + arg + " (did you mean -" + arg + "? to leave the word " + arg.substr(1) +
                    " out, put it after \"--\")");
    }
    // Any argument not starting with "--" is a word, including "-広告", which the query language
    // reads as a word to leave out.
    if (optionsEnded || !arg.starts_with("--")) {
      // An empty argument also gives npos here and is refused, as is one made only of spaces and
      // tabs.
      if (arg.find_first_not_of(" \t") == std::string::npos) return Refuse("an empty word cannot be searched for");
      out.words.push_back(arg);
      continue;
    }
    // A second "--" comes in through the word branch above, because optionsEnded is already true.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--json") {
      out.json = true;
      continue;
    }
    const CommandOption* option = FindOption(arg);
    // "--help", "--json" and "--" were handled above, so only options that take a value get past
    // this test.
    if (!option || option->value.empty()) {
      return Refuse("unknown option " + arg + " (words that begin with \"--\" go after \"--\")");
    }
    if (i + 1 == args.size()) return Refuse(arg + " needs a value");
    // The value is taken as written, even if it looks like an option: "--index --json" sets the
    // folder to "--json".
    const std::string& value = args[++i];
    if (arg == "--index") {
      // Only an empty folder is refused; a folder made of blanks passes.
      if (value.empty()) return Refuse("--index needs a folder");
      out.indexDir = value;
    } else if (arg == "--attr") {
      if (value.find_first_not_of(" \t") == std::string::npos) return Refuse("--attr needs an expression");
      out.attributeExpressions.push_back(value);
    } else {
      const std::optional<int> count = ParseCount(value);
      if (!count) {
        return Refuse(arg + " needs a whole number from 1 to " + std::to_string(kLargestCount) + ", not \"" + value +
                      "\"");
      }
      if (arg == "--max") {
        out.maxHits = *count;
        maxGiven = true;
      } else if (arg == "--open") {
        out.openHit = *count;
      } else {
        out.threadHit = *count;
      }
    }
  }

  // An --attr expression alone is enough to search with, without any words.
  if (out.words.empty() && out.attributeExpressions.empty()) return Refuse("no words to search for");
  if (out.openHit && out.threadHit) return Refuse("--open and --thread cannot be given together");
  // At most one of the two hits can be set here, because the check above refuses both. Without
  // --max, "--open 150" raises maxHits from 100 to 150. With it, "--max 20 --open 30" is refused
  // as "--open 30 lies beyond --max 20".
  for (const auto& [name, hit] : {std::pair{"--open", out.openHit}, std::pair{"--thread", out.threadHit}}) {
    if (!hit || *hit <= out.maxHits) continue;
    if (maxGiven)
      return Refuse(std::string(name) + " " + std::to_string(*hit) + " lies beyond --max " +
                    std::to_string(out.maxHits));
    out.maxHits = *hit;
  }
  return parse;
}

// The text is a string literal with static storage, and the caller does not free it.
const char* UsageText() {
  return "usage: corvidex-search [--index DIR] [--max N] [--json] [--attr EXPR]... [--open N | --thread N] QUERY...\n"
         "\n"
         "Lists the mail messages in Corvidex's index that match the QUERY, one hit a line: rank, date, sender,\n"
         "subject and URI (and the names of its attached files, when the index names them), separated by tabs.\n"
         "The arguments are joined into one query; an argument that holds a space (the console took its quotes\n"
         "away) is one phrase.\n"
         "\n"
         "  --index DIR  the index to search; without it, the one that Corvidex.conf beside Corvidex.dll names\n"
         "               (Corvidex.dll is expected in the folder of corvidex-search.exe)\n"
         "  --max N      list at most N hits (default 100)\n"
         "  --json       a first line {\"query\",\"reading\",\"phrase\",\"attributes\",\"order\",\"notUnderstood\"}\n"
         "               (the query as understood), then one JSON object a hit, in UTF-8:\n"
         "               {\"rank\",\"id\",\"uri\",\"date\",\"from\",\"subject\"}, and \"attachments\"\n"
         "               when the hit names attached files\n"
         "  --attr EXPR  only documents whose attributes match EXPR, e.g. \"@author ISTRINC tanaka\"\n"
         "               (attribute, operator, value; may be given more than once); STRRX and ISTRRX\n"
         "               are refused: the estraier.dll of the package has no regular expressions\n"
         "  --open N     show hit N in the mail client through Pickwire, and list only that hit\n"
         "  --thread N   list the conversation of hit N instead of the hits (an index made with\n"
         "               conversations=on in Corvidex.conf): its messages in every folder, linked through\n"
         "               Message-ID, In-Reply-To and References, a message before its answers and answers\n"
         "               oldest first; each line is the depth in the reply tree, a tab, and the hit line\n"
         "               (a message in several folders has every copy's URI, separated by \" | \"); a message\n"
         "               that is named but not in the index has \"(not in the index) <id>\" as its subject.\n"
         "               With --json: the hit's object with \"depth\", \"parent\" (its URI) or \"parentId\",\n"
         "               \"messageId\" and \"copies\"; a message not in the index has \"messageId\" alone, no\n"
         "               \"id\" and no \"uri\"\n"
         "  --           every later argument is a word, also one that begins with \"--\"\n"
         "\n"
         "The query (full-width forms are the same as ASCII ones):\n"
         "  紅葉 温泉           messages that hold every word (text or subject)\n"
         "  \"紅葉 狩り\"         the words next to each other, in this order\n"
         "  -広告  -\"a b\"      leave out messages that hold the word or phrase\n"
         "  紅葉 OR 温泉        either word (OR in capitals, or |, between words or phrases)\n"
         "  from:山田  to:  cc:  subject:   part of the field, letter case ignored; \"quote values\" with spaces\n"
         "  folder:taro/受信箱  in:受信箱    the folder as the search window shows it, and its subfolders\n"
         "  after:2009-08-14  before:2009/08  date:2009   on or after / before / within a day, month or year;\n"
         "                     also today, yesterday, 7d, 2w, 3m, 1y (from that long ago); local time\n"
         "  has:attachment      messages with attached files (by their names where Corvidex.conf has\n"
         "                      attachments=text, else messages sent as multipart/mixed)\n"
         "  filename:見積書     part of the name of an attached file (attachments=text; file:, ファイル名:)\n"
         "  -from:x  -after:..  a filter with '-' is turned round\n"
         "  [RX] pattern        refused: the estraier.dll of the package has no regular expressions\n"
         "Without a word wanted (only filters), the newest messages come first; otherwise the best matches. What\n"
         "is not understood is searched as plain words or ignored, and said on the error stream.\n"
         "\n"
         "Exit status:\n"
         "  0  hits were listed (with --open: the hit was sent to Pickwire)\n"
         "  1  no hits\n"
         "  2  bad arguments\n"
         "  3  no index there (or Corvidex.conf missing beside Corvidex.dll)\n"
         "  4  estraier.dll missing or incomplete\n"
         "  5  the hit number of --open is out of range\n"
         "  6  Pickwire is not running (the request could not be delivered)\n"
         "  7  the hit cannot be sent to Pickwire (its URI makes no request that Pickwire accepts)\n"
         "  8  Corvidex is indexing right now (try again when its job has ended)\n"
         "  9  the index is damaged (the next index job of Corvidex repairs it)\n"
         " 10  the query asks for a regular expression ([RX], --attr with STRRX or ISTRRX), which the\n"
         "     estraier.dll of the package does not have\n";
}

}  // namespace corvidex_search
