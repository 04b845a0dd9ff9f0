// What a hit's URI says about its message: the folder as the mail client names it, and the message's file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvidex_finder {

// The folder of a Corvidex document URI ("cvdx:" + message path, UTF-8), as the client's folder tree names it: the
// path below "Account\" up to the last ':' (the account first), with '/' between the levels, e.g. "taro/受信箱".
// Nothing when the URI holds no such path (then the window shows the whole message path's folder part, or nothing).
std::optional<std::string> ClientFolderOfUri(std::string_view uri);

// The file that holds the message of a URI: the message path's folder, a backslash and the part after the last ':'
// ("Z:\store\Account\taro\受信箱:0001.eml" -> "Z:\store\Account\taro\受信箱\0001.eml"). Nothing for a URI that is
// no Corvidex document URI or names no file.
std::optional<std::string> MessageFileOfUri(std::string_view uri);

}  // namespace corvidex_finder
