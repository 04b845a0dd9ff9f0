// The message paths of the folder on screen as the quiet updates last listed them, in the client's order, with the
// enumeration cursor that came with each: what new mail and gone messages are told by, without a text read.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CFolderListing {
 public:
  CFolderListing() = default;
  // Moved, never copied: the set of views refers to the paths' own storage.
  CFolderListing(CFolderListing&&) = default;
  CFolderListing& operator=(CFolderListing&&) = default;
  CFolderListing(const CFolderListing&) = delete;
  CFolderListing& operator=(const CFolderListing&) = delete;

  // cursor: what the client's enumeration returned with path (the cursor of the call that gives the next one).
  void Add(std::string path, int cursor);
  void Clear();

  std::size_t Size() const { return m_paths.size(); }
  bool Empty() const { return m_paths.empty(); }
  const std::string& Path(std::size_t place) const { return m_paths[place]; }
  bool Contains(std::string_view path) const { return m_known.count(path) != 0; }
  std::vector<std::string> Paths() const { return {m_paths.begin(), m_paths.end()}; }

  // The client appends new mail: the enumeration is asked again from CursorBeforeLast() (-1 from the start), and
  // when it gives LastPath() again, what follows is what came after it. LastPath is empty for an empty listing.
  int CursorBeforeLast() const { return m_paths.size() >= 2 ? m_cursors[m_paths.size() - 2] : -1; }
  const std::string& LastPath() const;

  // What a fresh listing of the folder holds that this one does not (its places in fresh), and what this one holds
  // that the fresh one lacks (the paths of messages gone).
  struct Changes {
    std::vector<std::size_t> added;
    std::vector<std::string> gone;
  };
  Changes ChangesTo(const CFolderListing& fresh) const;

 private:
  std::deque<std::string> m_paths;  // a deque: the views in m_known stay valid as paths are added
  std::vector<int> m_cursors;
  std::unordered_set<std::string_view> m_known;
};
