/*
 * Matches document URIs to one folder and tracks which message paths are still present, folding
 * ASCII case on both sides. NoteStoredInWaitingRemovals extends waiting removal batches so their
 * comparison sees mail stored meanwhile.
 */
#include "autoindex/folder_removals.h"

namespace {

constexpr std::string_view kUriScheme = "cvdx:";

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

}  // namespace

bool IsMessageOfFolder(std::string_view uri, std::string_view folderUtf8) {
  // At least one character must follow scheme, folder and ':'. For the folder "Inbox" (5
  // characters), the URI must be longer than 11 characters, which also keeps front() below in
  // range.
  if (folderUtf8.empty() || uri.size() <= kUriScheme.size() + folderUtf8.size() + 1) return false;
  // Only the folder part is case-folded; the scheme must match exactly.
  if (uri.substr(0, kUriScheme.size()) != kUriScheme) return false;
  uri.remove_prefix(kUriScheme.size());
  if (Folded(uri.substr(0, folderUtf8.size())) != Folded(folderUtf8)) return false;
  uri.remove_prefix(folderUtf8.size());
  if (uri.front() != ':') return false;
  uri.remove_prefix(1);
  // A ':' or '\' in the rest marks a deeper path, not a direct message.
  return uri.find_first_of(":\\") == std::string_view::npos;
}

CPresentMessages::CPresentMessages(const std::vector<std::string>& paths) {
  m_folded.reserve(paths.size());
  for (const std::string& path : paths) m_folded.insert(Folded(path));
}

void CPresentMessages::Add(std::string_view path) { m_folded.insert(Folded(path)); }

// Each lookup folds a copy of path.
bool CPresentMessages::Contains(std::string_view path) const { return m_folded.count(Folded(path)) != 0; }

void NoteStoredInWaitingRemovals(std::deque<UpdateBatch>& queue, const UpdateBatch& store) {
  if (store.kind != UpdateBatch::Kind::kStore) return;
  for (UpdateBatch& waiting : queue) {
    // The folder names are compared exactly here, not folded.
    if (waiting.kind != UpdateBatch::Kind::kRemoveAbsent || waiting.folderUtf8 != store.folderUtf8) continue;
    for (const QueuedMessage& message : store.messages) waiting.storedSince.push_back(message.utf8Path);
  }
}
