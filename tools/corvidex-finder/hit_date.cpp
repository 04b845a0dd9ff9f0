/*
 * Turns a message's date text into "yyyy/mm/dd hh:mm" for the hit list by trying two sscanf
 * patterns in turn, the W3C form first and then the mail form. Each pattern must fill all five
 * fields and pass Plausible before Format writes them; otherwise the text comes back unchanged.
 */
#include "hit_date.h"

#include <cstdio>
#include <cstring>

namespace corvidex_finder {

namespace {

std::string Format(int year, int month, int day, int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
  return text;
}

bool Plausible(int year, int month, int day, int hour, int minute) {
  return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59;
}

int MonthOf(const char* name) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int i = 0; i < 12; ++i) {
    bool same = true;
    // Setting bit 0x20 lowers ASCII capitals, so "Aug" and "AUG" both match "aug"; %3s leaves at
    // most three characters, and name[3] must end the string.
    for (int k = 0; k < 3 && same; ++k) same = (name[k] | 0x20) == kMonths[i][k];
    if (same && name[3] == '\0') return i + 1;
  }
  return 0;
}

}  // namespace

std::string DisplayDate(const std::string& date) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  char monthName[8] = "";
  // The W3C form.
  if (std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) == 5 &&
      Plausible(year, month, day, hour, minute)) {
    return Format(year, month, day, hour, minute);
  }
  // The mail form, with or without the day's name.
  const char* text = date.c_str();
  // Reading from after the comma drops a day name such as "Sun,"; text without a comma is read
  // from its start.
  if (const char* comma = std::strchr(text, ',')) text = comma + 1;
  if (std::sscanf(text, " %2d %3s %4d %2d:%2d", &day, monthName, &year, &hour, &minute) == 5) {
    // An unknown month name gives 0, which Plausible rejects, so such a date is returned as it
    // came.
    month = MonthOf(monthName);
    if (Plausible(year, month, day, hour, minute)) return Format(year, month, day, hour, minute);
  }
  return date;
}

}  // namespace corvidex_finder
