// The body parts of a multipart entity.
#pragma once

#include <string_view>
#include <vector>

struct MultipartBody {
  std::vector<std::string_view> parts;  // each without the line break that belongs to the next delimiter
  bool closed = false;                  // the closing delimiter was found
};

// Splits body at the delimiter lines of boundary: lines that begin with "--" and the boundary and go on with nothing
// but blanks (or "--" for the closing one), so that text that merely holds the boundary does not split. The
// preamble and the epilogue are left out; without a closing delimiter the last part runs to the end.
MultipartBody SplitMultipart(std::string_view body, std::string_view boundary);
