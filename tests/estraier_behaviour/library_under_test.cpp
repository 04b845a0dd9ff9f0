/*
 * Loads the full-text library at run time with LoadLibrary or dlopen, fills each entry-point
 * pointer of LibraryUnderTest by name and adds the run-time library's free.
 */
#include "library_under_test.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
// The stand-in beside the test program.
std::string DefaultPath() {
  char module[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path(module, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + "estraier.dll";
}
void* OpenLibrary(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return module;
}
void* Symbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
// On Windows, free comes from MSVCRT.dll, the run-time the library allocates with, which need not
// be the test program's own.
void* RuntimeFree() { return Symbol(LoadLibraryA("MSVCRT.dll"), "free"); }
#else
std::string DefaultPath() { return std::string(MAILINDEX_BIN_DIR) + "/libestraier.so"; }
void* OpenLibrary(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) error = dlerror();
  return module;
}
void* Symbol(void* module, const char* name) { return dlsym(module, name); }
// The library and the process share one allocator natively.
void* RuntimeFree() { return dlsym(RTLD_DEFAULT, "free"); }
#endif

}  // namespace

bool LibraryUnderTest::Load() {
  const char* configured = std::getenv("ESTRAIER_LIBRARY");
  // An ESTRAIER_LIBRARY that is set but empty counts as unset, so the default path is used.
  path = configured && *configured ? configured : DefaultPath();
  void* module = OpenLibrary(path, loadError);
  if (!module) return false;
#define LIBRARY_UNDER_TEST_BIND(name, ret, params)                \
  name = reinterpret_cast<decltype(name)>(Symbol(module, #name)); \
  if (!name) missingNames.push_back(#name);
  // Each entry point expands to one lookup. A name the library lacks stays null and is listed in
  // missingNames, yet Load still returns true.
  ESTRAIER_ENTRY_POINTS(LIBRARY_UNDER_TEST_BIND)
#undef LIBRARY_UNDER_TEST_BIND
  isStandIn = Symbol(module, "est_standin_identity") != nullptr;
  free = reinterpret_cast<decltype(free)>(RuntimeFree());
  if (!free) missingNames.push_back("free (run-time library)");
  return true;
}

LibraryUnderTest& TheLibrary() {
  // Built on the first call and shared afterwards, so every caller sees the pointers that one Load
  // filled.
  static LibraryUnderTest library;
  return library;
}
