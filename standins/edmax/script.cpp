/*
 * Parses script text into Statement records. LoadScript splits a file into lines, skips blank and
 * '#' lines, and passes each remaining line to ParseStatement. ParseStatement splits off the verb,
 * then checks and splits the rest of the line by verb. Verbs whose arguments may hold blanks split
 * from the right with SplitLastWord or keep the whole rest, while verbs of plain numbers use
 * Words. Errors are collected for each line rather than stopping at the first one.
 */
#include "script.h"

#include <cstdlib>

#include "mail_store.h"

namespace {

// Strips spaces, tabs and carriage returns at both ends, so CR-LF files parse like LF ones; a line
// of only blanks gives an empty string.
std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// True only when strtol consumes the whole text: "12" and "-3" pass, while "12ms", "-" and ""
// fail.
bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

// Splits off the last blank-separated word: "Archive (2009) 0001.eml" gives "Archive (2009)" and "0001.eml".
bool SplitLastWord(const std::string& rest, std::string& head, std::string& last) {
  const auto blank = rest.find_last_of(" \t");
  if (blank == std::string::npos) return false;
  head = TrimBlanks(rest.substr(0, blank));
  last = rest.substr(blank + 1);
  return !last.empty();
}

// Splits on runs of spaces and tabs: " a  b\t" gives "a" and "b", and blank-only input gives no
// words.
std::vector<std::string> Words(const std::string& rest) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < rest.size()) {
    const auto start = rest.find_first_not_of(" \t", i);
    if (start == std::string::npos) break;
    const auto end = rest.find_first_of(" \t", start);
    words.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    i = end == std::string::npos ? rest.size() : end;
  }
  return words;
}

}  // namespace

// Fills statement from one line and returns false with error set when the verb is unknown or its
// arguments do not fit. The statement is reset first, so no field of a previous statement
// survives. The verb is the text before the first blank, or the whole line if it has none.
bool ParseStatement(const std::string& rawLine, int number, Statement& statement, std::string& error) {
  const std::string line = TrimBlanks(rawLine);
  statement = Statement{};
  statement.line = number;
  statement.text = line;
  const auto blank = line.find_first_of(" \t");
  statement.verb = line.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : TrimBlanks(line.substr(blank + 1));
  const std::string& verb = statement.verb;
  auto& args = statement.args;

  if (verb == "select" || verb == "snap" || verb == "wait-file" || verb == "touch" || verb == "show" ||
      verb == "save-view" || verb == "follow") {
    // A bare select is allowed and keeps an empty path as its argument.
    if (rest.empty() && verb != "select") {
      error = verb + " needs a path";
      return false;
    }
    args.push_back(rest);  // paths may hold blanks
    return true;
  }
  if (verb == "delete" || verb == "snap-dialog") {
    std::string head, last;
    // The last word is the second argument and everything before it the first: "delete Old Mail
    // 0003.eml" gives "Old Mail" and "0003.eml".
    if (!SplitLastWord(rest, head, last) || head.empty()) {
      error = verb + " needs two arguments";
      return false;
    }
    if (verb == "snap-dialog" && !IsNumber(last)) {
      error = "snap-dialog needs a count";
      return false;
    }
    args = {head, last};
    return true;
  }
  if (verb == "deliver" || verb == "receive") {
    // deliver <folder> <file name> <source file>; receive <ms> <folder> <source directory>
    std::string head, source, folder, second;
    if (!SplitLastWord(rest, head, source)) {
      error = verb + " needs three arguments";
      return false;
    }
    if (verb == "deliver") {
      // Two splits from the right: "deliver Old Mail 0001.eml C:\in\a.eml" gives the folder "Old
      // Mail", the file name "0001.eml" and the source "C:\in\a.eml", so only the folder may hold
      // blanks.
      if (!SplitLastWord(head, folder, second) || folder.empty()) {
        error = "deliver needs a folder, a file name and a source file";
        return false;
      }
      args = {folder, second, source};
      return true;
    }
    // The time is the first word before the source: "receive 500 Old Mail C:\in" gives "500", "Old
    // Mail" and "C:\in".
    const auto blank = head.find_first_of(" \t");
    if (blank == std::string::npos || !IsNumber(head.substr(0, blank))) {
      error = "receive needs a time in milliseconds, a folder and a source folder";
      return false;
    }
    args = {head.substr(0, blank), TrimBlanks(head.substr(blank + 1)), source};
    return true;
  }
  if (verb == "input") {
    if (rest != "key" && rest != "mouse") {
      error = "input needs key or mouse";
      return false;
    }
    args.push_back(rest);
    return true;
  }
  if (verb == "msgbox") {
    const auto blank = rest.find_first_of(" \t");
    // With no text after the time, the text argument is empty; with no time at all, args[0] is
    // empty and fails the number check.
    args = {rest.substr(0, blank), blank == std::string::npos ? std::string() : TrimBlanks(rest.substr(blank + 1))};
    if (!IsNumber(args[0])) {
      error = "msgbox needs a time in milliseconds";
      return false;
    }
    return true;
  }
  if (verb == "command" || verb == "invoke" || verb == "event" || verb == "wait" || verb == "typing" ||
      verb == "wait-call") {
    args = Words(rest);
    // wait and typing take one number. event takes a name and two numbers, and command, invoke and
    // wait-call take a name and one number, so their number checks start after the name.
    const std::size_t wanted = verb == "wait" || verb == "typing" ? 1 : verb == "event" ? 3 : 2;
    if (args.size() != wanted) {
      error = verb + " needs " + std::to_string(wanted) + " arguments";
      return false;
    }
    for (std::size_t i = verb == "wait" || verb == "typing" ? 0 : 1; i < args.size(); ++i) {
      if (!IsNumber(args[i])) {
        error = verb + ": not a number: " + args[i];
        return false;
      }
    }
    return true;
  }
  if (verb == "quit" || verb == "receive-begin" || verb == "receive-end" || verb == "idle") {
    if (!rest.empty()) {
      error = verb + " takes no arguments";
      return false;
    }
    return true;
  }
  error = "unknown statement";
  return false;
}

// Returns the statements that parsed, and errors gets a "line: reason: text" entry for each line
// that did not. An unreadable file gives no statements and a single error numbered 0.
std::vector<Statement> LoadScript(const std::wstring& path, std::vector<std::string>& errors) {
  std::vector<Statement> statements;
  const auto content = ReadWholeFile(path);
  if (!content) {
    errors.push_back("0: cannot read the script");
    return statements;
  }
  std::size_t start = 0;
  int number = 0;
  while (start < content->size()) {
    auto end = content->find('\n', start);
    if (end == std::string::npos) end = content->size();
    std::string line = content->substr(start, end - start);
    start = end + 1;
    // Every line is counted, blank and comment lines too, so error numbers match the lines of the
    // file.
    ++number;
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a UTF-8 byte-order mark
    const std::string trimmed = TrimBlanks(line);
    // Only a line whose first non-blank character is '#' is a comment; a '#' later in a line stays
    // part of it.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    Statement statement;
    std::string error;
    if (ParseStatement(trimmed, number, statement, error)) {
      statements.push_back(std::move(statement));
    } else {
      errors.push_back(std::to_string(number) + ": " + error + ": " + trimmed);
    }
  }
  return statements;
}
