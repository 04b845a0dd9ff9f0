// The command line of corvidex-search, read from its arguments in UTF-8.
//
//   corvidex-search [--index DIR] [--max N] [--json] [--attr EXPR]... [--open N | --thread N] WORDS...
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_option.h"

namespace corvidex_search {

// Every option of the command line, as ParseSearchArguments reads it.
inline constexpr CommandOption kSearchOptions[] = {
    {"--index", "DIR"}, {"--max", "N"}, {"--json", ""}, {"--attr", "EXPR"}, {"--open", "N"},
    {"--thread", "N"},  {"--help", ""}, {"-h", ""},     {"-?", ""},         {"--", ""},
};

// How many hits are listed when --max is not given.
constexpr int kDefaultMaxHits = 100;
// The largest number --max and --open take.
constexpr int kLargestCount = 1000000;

struct SearchArguments {
  bool help = false;
  std::optional<std::string> indexDir;  // --index, UTF-8; without it the configuration beside the plug-in says
  int maxHits = kDefaultMaxHits;        // at least 1; never below openHit
  bool json = false;
  std::vector<std::string> attributeExpressions;  // --attr, in the order given
  std::optional<int> openHit;                     // --open: rank of the hit to show, from 1
  std::optional<int> threadHit;                   // --thread: rank of the hit whose conversation is listed
  std::vector<std::string> words;                 // the query, one argument each

  // The words as one query of the query language (JoinQueryArguments: an argument with a space is a phrase).
  std::string QueryText() const;
};

struct ArgumentParse {
  SearchArguments arguments;
  std::string error;  // empty when the command line is sound

  bool Ok() const { return error.empty(); }
};

// Reads the arguments that follow the program name. "--" ends the options; every later argument is a word.
// An argument that begins with "--" and is no option is refused, and so is an option's name written with one dash
// ("-max"), so that a mistyped option never becomes a word; any other argument that begins with '-' is a word of the
// query (one left out: "-広告").
// There must be at least one word or one --attr. Without --max, a --open or --thread beyond the default count raises
// the count to it; with --max, one beyond it is refused. --open and --thread exclude each other.
ArgumentParse ParseSearchArguments(const std::vector<std::string>& args);

// The text that --help prints, exit codes included.
const char* UsageText();

}  // namespace corvidex_search
