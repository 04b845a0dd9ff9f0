// Just enough of Markdown to check the project's documents: the cells of its tables, the code spans of a cell, its
// relative links and the anchors of its headings.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace markdown {

// The rows of one table, the header row first and the row of dashes left out; each row the texts of its cells,
// trimmed, with "\|" read as '|'.
using Table = std::vector<std::vector<std::string>>;

// The first table whose header row begins with the cell firstHeader (as written, backticks included).
std::optional<Table> FindTable(std::string_view document, std::string_view firstHeader);

// The texts between backticks in a cell, in order.
std::vector<std::string> CodeSpans(std::string_view cell);

// The targets of the document's links and images outside code ("docs/design.md#conversations"), in order.
std::vector<std::string> LinkTargets(std::string_view document);

// The anchors that the document's headings get, as GitHub makes them: letters and digits in lower case, spaces as
// '-', other punctuation dropped, "-1", "-2" after repeats.
std::set<std::string> HeadingAnchors(std::string_view document);

}  // namespace markdown
