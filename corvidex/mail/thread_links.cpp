#include "mail/thread_links.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips a comment or a quoted string that begins at value[at] (its opening character), with backslash escapes and
// nested comments; returns the position after its end, or the end of value when it never ends.
std::size_t SkipDelimited(std::string_view value, std::size_t at) {
  const char open = value[at];
  const char close = open == '(' ? ')' : '"';
  int depth = 0;
  for (std::size_t i = at; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\') {
      ++i;
    } else if (open == '(' && c == '(') {
      ++depth;
    } else if (c == close && (open == '"' ? i > at : --depth == 0)) {
      return i + 1;
    }
  }
  return value.size();
}

// The id between the brackets that open at value[at], and the position after its '>'; nullopt for the id when the
// brackets never close, hold nothing or too much.
std::optional<MessageKey> ReadBracketed(std::string_view value, std::size_t at, std::size_t& next) {
  MessageKey key = "<";
  bool quoted = false;
  for (std::size_t i = at + 1; i < value.size(); ++i) {
    const char c = value[i];
    if (!quoted && c == '>') {
      next = i + 1;
      if (key.size() == 1 || key.size() > kMaxMessageIdBytes) return std::nullopt;
      return key + ">";
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && IsBlank(c)) continue;  // folding and careless programs' blanks
    if (key.size() <= kMaxMessageIdBytes) key.push_back(c);
  }
  next = value.size();
  return std::nullopt;
}

// Calls take(key) for each id of value in order, until it returns false.
template <class Take>
void ForEachId(std::string_view value, Take&& take) {
  std::size_t at = 0;
  while (at < value.size()) {
    const char c = value[at];
    if (c == '(' || c == '"') {
      at = SkipDelimited(value, at);
    } else if (c == '<') {
      std::size_t next = at + 1;
      const std::optional<MessageKey> key = ReadBracketed(value, at, next);
      at = next;
      if (key && !take(*key)) return;
    } else {
      ++at;
    }
  }
}

}  // namespace

std::vector<MessageKey> ReadMessageIds(std::string_view value) {
  // The first id and the last ones: what a mail program that trims a long list keeps too.
  std::vector<MessageKey> first;
  std::deque<MessageKey> last;
  ForEachId(value, [&](const MessageKey& key) {
    if (first.empty()) {
      first.push_back(key);
    } else {
      last.push_back(key);
      if (last.size() > kMaxReferences - 1) last.pop_front();
    }
    return true;
  });
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

std::optional<MessageKey> ReadInReplyTo(std::string_view value) {
  std::optional<MessageKey> first;
  std::optional<MessageKey> withAt;
  ForEachId(value, [&](const MessageKey& key) {
    if (!first) first = key;
    if (key.find('@') != MessageKey::npos) {
      withAt = key;
      return false;
    }
    return true;
  });
  return withAt ? withAt : first;
}

ThreadLinks ReadThreadLinks(std::string_view messageId, std::string_view inReplyTo, std::string_view references) {
  ThreadLinks links;
  std::vector<MessageKey> own = ReadMessageIds(messageId);
  if (!own.empty()) links.id = std::move(own.front());
  std::unordered_set<MessageKey> seen;
  if (links.id) seen.insert(*links.id);
  for (MessageKey& key : ReadMessageIds(references)) {
    if (seen.insert(key).second) links.references.push_back(std::move(key));
  }
  std::optional<MessageKey> answered = ReadInReplyTo(inReplyTo);
  if (answered && answered != links.id) links.inReplyTo = std::move(answered);
  return links;
}

std::optional<MessageKey> ThreadLinks::Parent() const {
  if (inReplyTo) return inReplyTo;
  if (!references.empty()) return references.back();
  return std::nullopt;
}

std::optional<MessageKey> ThreadLinks::Root() const {
  if (references.empty() || references.front() == Parent()) return std::nullopt;
  return references.front();
}

std::vector<MessageKey> ThreadLinks::Named() const {
  std::vector<MessageKey> named = references;
  if (inReplyTo && std::find(named.begin(), named.end(), *inReplyTo) == named.end()) named.push_back(*inReplyTo);
  return named;
}

std::vector<MessageKey> ThreadLinks::Middle() const {
  const std::optional<MessageKey> root = Root();
  const std::optional<MessageKey> parent = Parent();
  std::vector<MessageKey> middle;
  for (const MessageKey& key : Named()) {
    if (key != root && key != parent) middle.push_back(key);
  }
  return middle;
}
