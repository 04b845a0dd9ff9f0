#include "index/estraier_db.h"

#include <cstring>
#include <string>

#include "index/conversation_attributes.h"
#include "index/estraier_objects.h"
#include "index/library_time.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
constexpr std::size_t kCacheSize = 32u << 20;  // bytes of the library's index cache while a job writes
constexpr const char* kUriScheme = "cvdx:";
constexpr const char* kFolderExpressionHead = "@uri ISTRBW ";  // begins with, ignoring case

// Whether message begins with prefix, ignoring case: under the system's default locale on Windows, ASCII letters
// elsewhere. A message shorter than the prefix does not match.
bool BeginsWithIgnoringCase(const char* message, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  for (std::size_t i = 0; i < length; ++i) {
    if (message[i] == '\0') return false;
  }
#if defined(_WIN32)
  const int count = static_cast<int>(length);
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, message, count, prefix, count) == CSTR_EQUAL;
#else
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
  for (std::size_t i = 0; i < length; ++i) {
    if (lower(static_cast<unsigned char>(message[i])) != lower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
#endif
}
}  // namespace

CEstraierDb::CEstraierDb(const CModuleLoader& loader) {
  m_api.LoadLibraries(loader);
  m_loaded = m_api.Bind();
}

CEstraierDb::~CEstraierDb() {
  // The observer may be half destroyed by now (it usually owns this object): it hears nothing more.
  m_informer = nullptr;
  try {
    Close();
  } catch (...) {
    // Nothing may stop the libraries from being freed below.
    m_db = nullptr;
  }
  m_api.FreeLibraries();
}

bool CEstraierDb::Open(const char* path) {
  if (m_db) return true;
  m_errorCode = kEstErrorInvalid;
  if (!m_loaded || !path) return false;
  // The job runs on the client's user-interface thread: waiting for another program's lock would freeze the client.
  m_db = m_table->est_db_open(path, ESTDBWRITER | ESTDBCREAT | ESTDBLARGE | ESTDBLCKNB, &m_errorCode);
  if (!m_db && m_errorCode != kEstErrorLock && m_errorCode != kEstErrorDatabase) {
    m_db = m_table->est_db_open(path, ESTDBWRITER | ESTDBLCKNB, &m_errorCode);
  }
  if (m_db) {
    m_errorCode = kEstErrorNone;
    // With its default cache (64 MiB) the library's memory grows with the index (159 MiB after 45,000 puts, in a
    // 32-bit process). 16 MiB kept it at 95 MiB but made the real library flush so often that a first index of
    // 50,000 messages took 1.7 times as long (746 s) as with 32 MiB (431 s, peak 123 MB), which is also faster than
    // the default (472 s). The other limits stay the library's.
    m_table->est_db_set_cache_size(m_db, kCacheSize, -1, -1, -1);
    // The library refuses an index that is there already (and then changes nothing); one that it cannot make only
    // makes finding a conversation slower (it reads every document), so the open stands either way.
    m_folder = path;
    if (m_conversationLinks && !(m_linkStore == LinkStore::kLinkTable && OpenLinkTable(m_folder))) {
      for (const char* attribute : kConversationIndexedAttributes) {
        m_table->est_db_add_attr_index(m_db, attribute, ESTIDXATTRSTR);
      }
    }
  } else if (m_errorCode == kEstErrorNone) {
    m_errorCode = kEstErrorMisc;  // a failed open must not read as success
  }
  return m_db != nullptr;
}

bool CEstraierDb::OpenReader(const char* path) {
  if (m_db) return true;
  m_errorCode = kEstErrorInvalid;
  if (!m_loaded || !path) return false;
  m_db = m_table->est_db_open(path, ESTDBREADER | ESTDBLCKNB, &m_errorCode);
  if (m_db) {
    m_errorCode = kEstErrorNone;
  } else if (m_errorCode == kEstErrorNone) {
    m_errorCode = kEstErrorMisc;
  }
  return m_db != nullptr;
}

bool CEstraierDb::Repair(const char* path) {
  m_errorCode = kEstErrorInvalid;
  if (m_db || !m_loaded || !path) return false;
  const bool repaired = m_table->est_db_repair(path, 0, &m_errorCode) != 0;
  if (repaired) {
    m_errorCode = kEstErrorNone;
  } else if (m_errorCode == kEstErrorNone) {
    m_errorCode = kEstErrorMisc;
  }
  return repaired;
}

const char* CEstraierDb::ErrorText(int errorCode) const {
  const char* text = m_loaded ? m_table->est_err_msg(errorCode) : nullptr;
  return text ? text : "unknown error";
}

int CEstraierDb::ErrorCode() { return m_db ? m_table->est_db_error(m_db) : kEstErrorNone; }

bool CEstraierDb::IsFatal() { return m_db && m_table->est_db_fatal(m_db) != 0; }

bool CEstraierDb::Close() {
  if (!m_db) return true;
  CommitLinkTable();
  ESTDB* const db = m_db;
  m_db = nullptr;  // the library releases the handle whatever it reports
  return m_table->est_db_close(db, &m_errorCode) != 0;
}

void CEstraierDb::SetInformer(IInformerObserver* observer) {
  m_informer = observer;
  if (m_db) m_table->est_db_set_informer(m_db, &CEstraierDb::InformerProc, this);
}

void ESTRAIER_CALL CEstraierDb::InformerProc(const char* message, void* opaque) {
  auto* self = static_cast<CEstraierDb*>(opaque);
  if (!self || !self->m_informer || !message) return;
  if (BeginsWithIgnoringCase(message, "flushing")) {
    self->m_informer->OnInform(message, IInformerObserver::kFlushingStage);
  }
  if (BeginsWithIgnoringCase(message, "closing")) {
    self->m_informer->OnInform(message, IInformerObserver::kClosingStage);
  }
}

int* CEstraierDb::SearchFolder(const char* folder, int* count) {
  int ignoredCount = 0;
  int& hits = count ? *count : ignoredCount;
  hits = 0;
  // An empty prefix would match every document of the index: refuse it rather than hand out the whole index.
  if (!m_db || !folder || *folder == '\0') return nullptr;

  std::string expression = kFolderExpressionHead;
  expression += kUriScheme;
  expression += folder;
  CEstCondition condition(*m_table, m_table->est_cond_new());
  if (!condition.Get()) return nullptr;
  m_table->est_cond_add_attr(condition.Get(), expression.c_str());
  int* ids = m_table->est_db_search(m_db, condition.Get(), &hits, nullptr);
  if (!ids) hits = 0;
  return ids;
}

std::string CEstraierDb::StoredSourceStamp(const char* path) {
  if (!m_db || !path) return {};
  CORVIDEX_TIME_LIBRARY;
  const std::string uri = std::string(kUriScheme) + path;
  const int id = m_table->est_db_uri_to_id(m_db, uri.c_str());
  if (id <= 0) return {};
  char* value = m_table->est_db_get_doc_attr(m_db, id, kSourceStampAttribute);
  if (!value) return {};
  std::string stamp = value;
  m_table->free(value);
  return stamp;
}

void CEstraierDb::RemoveMessage(const char* path) {
  if (!m_db || !path) return;
  CORVIDEX_TIME_LIBRARY;
  const std::string uri = std::string(kUriScheme) + path;
  const int id = m_table->est_db_uri_to_id(m_db, uri.c_str());
  if (id > 0 && UriOfDocument(id) == uri) m_table->est_db_out_doc(m_db, id, ESTODCLEAN);
}

bool CEstraierDb::HasMessage(const char* path) {
  if (!m_db || !path || !*path) return false;
  CORVIDEX_TIME_LIBRARY;
  const std::string uri = std::string(kUriScheme) + path;
  return m_table->est_db_uri_to_id(m_db, uri.c_str()) > 0;
}

char* CEstraierDb::GetDocUri(int id) {
  if (!m_db) return nullptr;
  return m_table->est_db_get_doc_attr(m_db, id, "@uri");
}

void CEstraierDb::FreeMemory(void* memory) {
  if (memory && m_loaded) m_table->free(memory);
}

void CEstraierDb::RemoveDoc(int id, bool cleanWords) {
  if (m_db) m_table->est_db_out_doc(m_db, id, cleanWords ? ESTODCLEAN : 0);
}

int CEstraierDb::IdOfUri(const char* uri) {
  if (!m_db || !uri) return 0;
  const int id = m_table->est_db_uri_to_id(m_db, uri);
  return id > 0 ? id : 0;
}

bool CEstraierDb::Merge(const char* path) {
  if (!m_db || !path) return false;
  CORVIDEX_TIME_LIBRARY;
  return m_table->est_db_merge(m_db, path, 0) != 0;
}

bool CEstraierDb::Flush() { return !m_db || m_table->est_db_flush(m_db, -1) != 0; }

int CEstraierDb::GetDocNum() { return m_db ? m_table->est_db_doc_num(m_db) : 0; }

int CEstraierDb::GetWordNum() { return m_db ? m_table->est_db_word_num(m_db) : 0; }
