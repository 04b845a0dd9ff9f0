// A folder of the user's temporary folder that one attachment's read owns: made with a fresh name, readable by the
// user alone, and removed with whatever is in it when its owner goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CPrivateFolder {
 public:
  CPrivateFolder() = default;
  CPrivateFolder(const CPrivateFolder&) = delete;
  CPrivateFolder& operator=(const CPrivateFolder&) = delete;
  ~CPrivateFolder();

  // Makes the folder; false when none could be made (the reason is then in Error()).
  bool Create();
  const std::wstring& Path() const { return m_path; }
  std::wstring PathOf(std::string_view name) const;

  bool WriteFile(std::string_view name, std::string_view bytes);
  // The file's first maxBytes bytes; nullopt when it cannot be opened.
  std::optional<std::string> ReadFile(std::string_view name, std::size_t maxBytes) const;

  const std::string& Error() const { return m_error; }

 private:
  void Remove();

  std::wstring m_path;  // with a trailing backslash; empty until made
  std::string m_error;
};
