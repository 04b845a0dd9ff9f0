// Structured MIME header fields (Content-Type, Content-Disposition): a leading token and parameters, with RFC 2231
// extended and continued parameter values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ContentField {
  // The leading token in lower case ("text/plain", "attachment"); empty when the field has none.
  std::string token;
  // Parameters in the order written: names in lower case, values unquoted but otherwise as written.
  std::vector<std::pair<std::string, std::string>> parameters;
};

// Reads a field value. Lenient: unquoted values run to the next ';' (blanks kept inside), an unterminated quoted
// string runs to the end.
ContentField ParseContentField(std::string_view value);

// The parameter's value as written (first of the name), for values that are tokens (boundary, charset).
std::optional<std::string> FindParameter(const ContentField& field, std::string_view name);

// The parameter's value as text in UTF-8: from its RFC 2231 form ("name*=charset'lang'%XX", or the continuations
// "name*0*=", "name*1*=", "name*1=" ...) where there is one, else from the plain value, whose encoded words are
// decoded (as many mail programs write file names). nullopt when the field has neither.
std::optional<std::string> FindTextParameter(const ContentField& field, std::string_view name);
