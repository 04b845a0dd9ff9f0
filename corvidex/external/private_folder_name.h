// The names of the private folders that readers of attachments make in the user's temporary folder, and which
// process made one: a folder whose maker no longer runs is left over (a client that died, or was killed, while a
// helper read a file) and is swept at the next start. Nothing here needs Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kPrivateFolderPrefix = "cvx-";

// "cvx-<process id>-<counter>-<tick count>", each number as 8 lower-case hexadecimal digits.
std::string PrivateFolderName(unsigned processId, unsigned counter, unsigned tickCount);

// The id of the process that made the folder named name; nullopt for a name PrivateFolderName does not give (the
// sweep touches nothing else of the temporary folder).
std::optional<unsigned> PrivateFolderMaker(std::string_view name);
