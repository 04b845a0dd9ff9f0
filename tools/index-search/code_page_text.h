// UTF-8 texts in a Windows code page: the index path in the system's code page, a message path in the client's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvidex_search {

// UTF-8 text in the given Windows code page; nothing when a character has no exact form there.
std::optional<std::string> Utf8ToCodePage(std::string_view utf8, unsigned codePage);

}  // namespace corvidex_search
