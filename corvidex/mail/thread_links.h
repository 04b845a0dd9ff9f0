// What a message says of the conversation it belongs to: its own Message-ID and the ids of the messages it answers
// (In-Reply-To) and follows (References), read as mail programs really write them. Nothing here needs Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A message id as a key: the text between the angle brackets, without the blanks and comments that folding and
// careless programs put there (blanks inside a quoted local part are kept), between '<' and '>'. Ids compare
// exactly (case matters, as two programs may make ids that differ only in case).
using MessageKey = std::string;

struct ThreadLinks {
  std::optional<MessageKey> id;         // Message-ID; none when the message has none (an id is never made up)
  std::vector<MessageKey> references;   // References in order, oldest first, without repeats and without id
  std::optional<MessageKey> inReplyTo;  // In-Reply-To's id, when it names one that is not id

  // The message this one answers: In-Reply-To's id, else the last of References.
  std::optional<MessageKey> Parent() const;
  // The first of References: the conversation's first message as this one knows it (mail programs that trim
  // References keep it); none when References names none or only the parent.
  std::optional<MessageKey> Root() const;
  // Every id the message names, each once: References in order, then In-Reply-To's when References lacks it.
  std::vector<MessageKey> Named() const;
  // The ids it names that are neither Root() nor Parent().
  std::vector<MessageKey> Middle() const;
};

// The bounds of what one message may make the reader keep. A References field of a long list thread holds tens of
// ids; one with more keeps its first and its last ones, as mail programs trim it themselves.
inline constexpr std::size_t kMaxReferences = 100;
inline constexpr std::size_t kMaxMessageIdBytes = 250;

// The ids of a References or Message-ID field's value: every <...> outside comments and quoted strings, in order.
// An id longer than kMaxMessageIdBytes or without a character between its brackets is skipped.
std::vector<MessageKey> ReadMessageIds(std::string_view value);

// The id that an In-Reply-To field's value names: of its <...> outside comments and quoted strings ("<id> (your
// message of Monday)", "Your message of \"...\" <id>"), the first that holds an '@', else the first.
std::optional<MessageKey> ReadInReplyTo(std::string_view value);

// The links of a message from its three fields' values (empty when absent), within the bounds above.
ThreadLinks ReadThreadLinks(std::string_view messageId, std::string_view inReplyTo, std::string_view references);
