// cvx-test-filter.dll: document filters for the tests of the attachments read outside the client, one class per
// way a filter behaves. Wine has no filters of its own; the tests register these for extensions of their own.
//   text   (.cvxt)     each line of the file (UTF-8) is a text chunk, given a few characters a call, with a value
//                      chunk between the first two lines that a reader must leave out
//   crash  (.cvxcrash) writes through a null pointer in GetChunk
//   hang   (.cvxhang)  gives a chunk, then never returns from GetText
//   memory (.cvxmem)   commits and touches memory in GetChunk until none is left (or 1 GiB), then waits
#include <windows.h>
#include <filter.h>
#include <filterr.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Mode { kText, kCrash, kHang, kMemory };

// {C0B1D2E3-0000-4C56-8A17-00000000000n}, n = 1 + the mode.
CLSID ClassOf(Mode mode) {
  return {
      0xC0B1D2E3, 0x0000, 0x4C56, {0x8A, 0x17, 0, 0, 0, 0, 0, static_cast<unsigned char>(1 + static_cast<int>(mode))}};
}

std::atomic<long> g_objects{0};

std::wstring WideFromUtf8(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  wide.resize(length > 0 ? length : 0);
  return wide;
}

class CTestFilter final : public IFilter, public IPersistFile {
 public:
  explicit CTestFilter(Mode mode) : m_mode(mode) { ++g_objects; }
  ~CTestFilter() { --g_objects; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == __uuidof(IUnknown) || id == __uuidof(IFilter)) {
      *object = static_cast<IFilter*>(this);
    } else if (id == __uuidof(IPersistFile) || id == __uuidof(IPersist)) {
      *object = static_cast<IPersistFile*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  // IPersistFile
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    *id = ClassOf(m_mode);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR path, DWORD) override {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      m_lines.push_back(WideFromUtf8(bytes.substr(at, end - at)));
      at = end + 1;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  // IFilter
  SCODE STDMETHODCALLTYPE Init(ULONG, ULONG, const FULLPROPSPEC*, ULONG* flags) override {
    *flags = 0;
    m_chunk = 0;
    return S_OK;
  }
  SCODE STDMETHODCALLTYPE GetChunk(STAT_CHUNK* chunk) override {
    if (m_mode == Mode::kCrash) *static_cast<volatile int*>(nullptr) = 1;
    if (m_mode == Mode::kMemory) TakeAllMemory();
    // The chunks: line 0, a value chunk, then the other lines.
    const std::size_t chunks = m_lines.empty() ? 0 : m_lines.size() + 1;
    if (m_mode == Mode::kText && m_chunk >= chunks) return FILTER_E_END_OF_CHUNKS;
    std::memset(chunk, 0, sizeof *chunk);
    chunk->idChunk = static_cast<ULONG>(++m_chunk);
    chunk->breakType = CHUNK_EOP;
    chunk->attribute.guidPropSet = {0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}};
    chunk->attribute.psProperty.ulKind = PRSPEC_PROPID;
    chunk->attribute.psProperty.propid = 0x13;  // the contents
    const bool value = m_chunk == 2;
    chunk->flags = value ? CHUNK_VALUE : CHUNK_TEXT;
    m_line = m_chunk == 1 ? 0 : m_chunk - 2;
    m_offset = 0;
    return S_OK;
  }
  SCODE STDMETHODCALLTYPE GetText(ULONG* count, WCHAR* buffer) override {
    if (m_mode == Mode::kHang) {
      for (;;) Sleep(1000);
    }
    if (m_chunk == 2 || m_line >= m_lines.size()) return FILTER_E_NO_TEXT;
    const std::wstring& line = m_lines[m_line];
    if (m_offset >= line.size()) return FILTER_E_NO_MORE_TEXT;
    // A few characters a call, as filters with small buffers give them.
    ULONG n = static_cast<ULONG>(line.size() - m_offset);
    if (n > 5) n = 5;
    if (n > *count) n = *count;
    std::memcpy(buffer, line.data() + m_offset, n * sizeof(WCHAR));
    m_offset += n;
    *count = n;
    return S_OK;
  }
  SCODE STDMETHODCALLTYPE GetValue(PROPVARIANT** value) override {
    *value = nullptr;
    return FILTER_E_NO_VALUES;
  }
  SCODE STDMETHODCALLTYPE BindRegion(FILTERREGION, REFIID, void**) override { return E_NOTIMPL; }

 private:
  // At most 1 GiB, so that a system that holds no process to a limit is not starved by a test that fails.
  static void TakeAllMemory() {
    for (int blocks = 0; blocks < 128; ++blocks) {
      void* block = VirtualAlloc(nullptr, 8 << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
      if (!block) break;
      std::memset(block, 0xA5, 8 << 20);
    }
    for (;;) Sleep(1000);
  }

  Mode m_mode;
  std::atomic<ULONG> m_references{1};
  std::vector<std::wstring> m_lines;
  std::size_t m_chunk = 0;
  std::size_t m_line = 0;
  std::size_t m_offset = 0;
};

class CFactory final : public IClassFactory {
 public:
  explicit CFactory(Mode mode) : m_mode(mode) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id != __uuidof(IUnknown) && id != __uuidof(IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static objects
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CTestFilter* filter = new CTestFilter(m_mode);
    const HRESULT result = filter->QueryInterface(id, object);
    filter->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Mode m_mode;
};

CFactory g_factories[] = {CFactory(Mode::kText), CFactory(Mode::kCrash), CFactory(Mode::kHang),
                          CFactory(Mode::kMemory)};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID id, REFIID interfaceId, void** object) {
  for (const Mode mode : {Mode::kText, Mode::kCrash, Mode::kHang, Mode::kMemory}) {
    if (id == ClassOf(mode)) return g_factories[static_cast<int>(mode)].QueryInterface(interfaceId, object);
  }
  *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
