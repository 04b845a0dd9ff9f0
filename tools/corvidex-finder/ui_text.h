// The window's texts, in Japanese where the user's interface language is Japanese and in English elsewhere.
#pragma once

namespace corvidex_finder {

enum class Text {
  kWindowTitle,
  kSearchLabel,
  kSearchButton,
  kReadingHint,    // the line under the box before a query: an example
  kReading,        // "%1": the query as it was read
  kNotUnderstood,  // "%1": the pieces searched as plain words or left out
  kUnavailable,    // "%1": the pieces left out because they ask for a regular expression
  kHelpButton,
  kHelpTitle,
  kHelpText,
  kPreviousPage,
  kNextPage,
  kRetry,
  kColumnRank,
  kColumnDate,
  kColumnSender,
  kColumnSubject,
  kColumnFolder,
  kColumnConversationSize,  // the hit list's column of how many messages a hit's conversation holds
  kReady,                   // before the first search
  kSearching,
  kHitsSummary,  // "%1-%2 / %3 hits (%4 s)"
  kNoHits,       // "no hits (%1 s)"
  kNothingToSearch,
  kIndexBusy,        // Corvidex is writing the index
  kIndexMissing,     // "%1": the folder
  kIndexDamaged,     // "%1": the folder
  kIndexUnreadable,  // "%1": the folder, "%2": the library's message
  kNoConfiguration,  // "%1": the configuration file
  kNoLibrary,
  kIncompleteLibrary,
  kPreviewSender,
  kPreviewDate,
  kPreviewFolder,
  kPreviewNoSnippet,
  kPreviewGone,
  kOpening,       // "%1": subject
  kOpened,        // "%1": subject
  kNotDelivered,  // Pickwire did not answer
  kPickwireBusy,
  kNotSendable,  // "%1": why
  kMessageGone,
  kGoneMark,         // put before the subject of a hit whose message is gone
  kAttachmentsMark,  // put after the subject of a hit with attached files; "%1": their names
  kPreviewAttachments,
  kPreviewFromAttachment,  // before a passage of an attached file's text; "%1": its name
  kConversationButton,
  kConversationReading,
  kConversationSummary,       // "%1": the number of messages
  kConversationPlaceholder,   // the subject of a message named but not in the index; "%1": its Message-ID
  kConversationWithoutLinks,  // documents made before conversations=on: the conversation may lack messages
  kConversationCut,           // "%1": the number of messages shown
  kConversationNoHit,         // Ctrl+T with no hit selected
};

// The text in the interface language: Japanese when the user's UI language is Japanese, else English.
const wchar_t* UiText(Text text);

// True when the window speaks Japanese.
bool UsesJapanese();

}  // namespace corvidex_finder

#include <initializer_list>
#include <string>

namespace corvidex_finder {

// pattern with "%1".."%9" replaced by the arguments in order; a placeholder without an argument stays as it is.
std::wstring FormatText(const wchar_t* pattern, std::initializer_list<std::wstring> arguments);

}  // namespace corvidex_finder
