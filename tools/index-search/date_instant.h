// The instant of a message's date as the index holds it ("@cdate"), so that hits from two databases are put in
// date order by when they were written, whatever time zone each was written in.
#pragma once

#include <optional>
#include <string_view>

namespace corvidex_search {

// Seconds since 1970-01-01 UTC of a date in the W3C form, "2009-08-14T10:00:00+09:00" (seconds, their fraction and
// the time may be left out; "Z" or no zone: UTC), or in the mail form, "Fri, 14 Aug 2009 10:00:00 +0900" (day name
// and seconds optional; a two-digit year is 19xx from 50 on, else 20xx; the zone an offset, "GMT", "UT", "UTC",
// "Z", "JST" or a North American name; none: UTC). Blanks around it are ignored. Nothing for any other text.
std::optional<long long> DateInstant(std::string_view text);

}  // namespace corvidex_search
