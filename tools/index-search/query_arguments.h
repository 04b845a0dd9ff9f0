// A query given as the arguments of a command line, as corvidex-search takes it.
#pragma once

#include <string>
#include <vector>

namespace corvidex_search {

// The arguments joined by single spaces into one query. An argument that holds an ASCII space or tab had quotes
// around it that the console took away, so it becomes one quoted phrase again: "紅葉 狩り" -> "\"紅葉 狩り\"",
// "-紅葉 狩り" -> "-\"紅葉 狩り\"", "from:山田 太郎" -> "from:\"山田 太郎\"". An argument that holds a quote of its
// own is taken as written. The ideographic space parts words as everywhere in the language.
std::string JoinQueryArguments(const std::vector<std::string>& arguments);

}  // namespace corvidex_search
