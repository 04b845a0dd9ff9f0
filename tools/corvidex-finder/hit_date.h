// The date of a hit as the list shows it: the message's own date and time, shorter than its Date field.
#pragma once

#include <string>

namespace corvidex_finder {

// "Sun, 09 Aug 2009 19:04:00 +0900" (the mail form, day name and seconds optional) or "2009-08-09T19:04:00+09:00"
// (the W3C form) becomes "2009/08/09 19:04", in the time zone the message was written in. Any other text is
// returned as it is, so that nothing the message says is lost.
std::string DisplayDate(const std::string& date);

}  // namespace corvidex_finder
