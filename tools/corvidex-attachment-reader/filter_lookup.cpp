/*
 * Finds and makes the document filter for an extension, then gives it the file. The persistent
 * handler is looked up in HKEY_CLASSES_ROOT; if there is one, query.dll's LoadIFilter is tried
 * first. Otherwise the handler's registry entries name the filter's class, which is made with
 * CoCreateInstance or, if that fails, by loading its InprocServer32 library and calling
 * DllGetClassObject directly. The file goes in through IPersistFile or, failing that,
 * IPersistStream on a file stream. The result is left in LoadedFilter: a filter, or a null filter
 * and an outcome that says why.
 */
#include "filter_lookup.h"

#include <shlwapi.h>

#include <optional>

#include "external/wide_text.h"
#include "registry_key.h"

namespace {

// The value name read under PersistentAddinsRegistered, as in the chain described in
// filter_lookup.h.
constexpr const wchar_t* kFilterInterfaceKey = L"{89BCB740-6119-101A-BCB7-00DD010655AF}";

using LoadIFilterFunction = HRESULT(WINAPI*)(const WCHAR*, IUnknown*, void**);
using DllGetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// std::nullopt when the key does not exist.
std::optional<std::wstring> ClassesText(const std::wstring& path, const wchar_t* name = nullptr) {
  CRegistryKey key;
  if (!key.Open(HKEY_CLASSES_ROOT, path)) return std::nullopt;
  return key.Text(name);
}

// Example for "xyz": ".xyz\PersistentHandler" is read first; if absent, the default of ".xyz"
// names a ProgID such as Xyz.File, whose "Xyz.File\CLSID" gives a class, and "CLSID\{that
// class}\PersistentHandler" gives the handler.
std::optional<std::wstring> PersistentHandler(const std::wstring& extension) {
  const std::wstring dotted = L"." + extension;
  if (auto handler = ClassesText(dotted + L"\\PersistentHandler")) return handler;
  // Handlers registered with the file's type rather than its extension.
  const auto progId = ClassesText(dotted);
  if (!progId) return std::nullopt;
  const auto typeClass = ClassesText(*progId + L"\\CLSID");
  if (!typeClass) return std::nullopt;
  return ClassesText(L"CLSID\\" + *typeClass + L"\\PersistentHandler");
}

// The system's own way, where it has one: a filter given the file already.
bool LoadSystemFilter(const std::wstring& path, CComPtr<IFilter>& filter) {
  const HMODULE query = LoadLibraryExW(L"query.dll", nullptr, 0);
  if (!query) return false;
  // query.dll stays loaded: the filter it gives may be its own.
  const auto load =
      reinterpret_cast<LoadIFilterFunction>(reinterpret_cast<void*>(GetProcAddress(query, "LoadIFilter")));
  // Success needs both a success code and a non-null filter.
  return load && SUCCEEDED(load(path.c_str(), nullptr, filter.PutVoid())) && filter;
}

// The library stays in loaded.library; declared before filter in LoadedFilter, it is destroyed
// after it, so the filter's code stays mapped while the filter is released.
HRESULT CreateWithoutCom(const CLSID& filterClass, const std::wstring& server, LoadedFilter& loaded) {
  if (!loaded.library.Load(server)) return HRESULT_FROM_WIN32(GetLastError());
  const auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(
      reinterpret_cast<void*>(GetProcAddress(loaded.library.Get(), "DllGetClassObject")));
  if (!getClassObject) return HRESULT_FROM_WIN32(GetLastError());
  CComPtr<IClassFactory> factory;
  const HRESULT made = getClassObject(filterClass, __uuidof(IClassFactory), factory.PutVoid());
  // A success with a null factory becomes E_NOINTERFACE.
  if (FAILED(made) || !factory) return FAILED(made) ? made : E_NOINTERFACE;
  return factory->CreateInstance(nullptr, __uuidof(IFilter), loaded.filter.PutVoid());
}

// IPersistFile is preferred; a filter that only has IPersistStream gets a read-only stream on the
// file that denies writers.
HRESULT GiveFile(const std::wstring& path, IFilter* filter) {
  CComPtr<IPersistFile> file;
  if (SUCCEEDED(filter->QueryInterface(__uuidof(IPersistFile), file.PutVoid())) && file) {
    return file->Load(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE);
  }
  CComPtr<IPersistStream> persistStream;
  if (FAILED(filter->QueryInterface(__uuidof(IPersistStream), persistStream.PutVoid())) || !persistStream) {
    return E_NOINTERFACE;
  }
  CComPtr<IStream> stream;
  const HRESULT opened = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL,
                                                FALSE, nullptr, stream.Put());
  if (FAILED(opened)) return opened;
  return persistStream->Load(stream.Get());
}

}  // namespace

void LoadFilter(const std::wstring& path, const std::string& extension, LoadedFilter& loaded) {
  const std::wstring wideExtension = WideFromUtf8(extension);
  const auto handler = PersistentHandler(wideExtension);
  if (!handler) {
    loaded.outcome = NoReaderOutcome("no document filter for ." + extension);
    return;
  }
  if (LoadSystemFilter(path, loaded.filter)) return;

  const auto classText = ClassesText(L"CLSID\\" + *handler + L"\\PersistentAddinsRegistered\\" + kFilterInterfaceKey);
  CLSID filterClass{};
  if (!classText || FAILED(CLSIDFromString(classText->c_str(), &filterClass))) {
    loaded.outcome = NoReaderOutcome("the persistent handler of ." + extension + " names no document filter");
    return;
  }
  // A failure, or a success with a null filter, falls back to loading the class's InprocServer32
  // library directly; without that registry entry the code from CoCreateInstance stays.
  HRESULT made =
      CoCreateInstance(filterClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFilter), loaded.filter.PutVoid());
  if (FAILED(made) || !loaded.filter) {
    const auto server = ClassesText(L"CLSID\\" + *classText + L"\\InprocServer32");
    made = server ? CreateWithoutCom(filterClass, *server, loaded) : made;
  }
  // A success with a null filter is reported as E_NOINTERFACE.
  if (FAILED(made) || !loaded.filter) {
    loaded.outcome = FailedOutcome("the document filter of ." + extension + " could not be made (" +
                                   HresultText(FAILED(made) ? made : E_NOINTERFACE) + ")");
    return;
  }
  if (const HRESULT given = GiveFile(path, loaded.filter.Get()); FAILED(given)) {
    loaded.outcome =
        FailedOutcome("the document filter of ." + extension + " did not take the file (" + HresultText(given) + ")");
    // Releasing the filter makes it null, the sign to the caller that outcome holds the reason.
    loaded.filter = CComPtr<IFilter>();
  }
}
