// The floor of the index job's library time: the documents the job makes of a mail store, put straight into the
// full-text library by a loop that does nothing else (figures, not a test).
//   corvidex_bare_loop INDEX STORE [--plain | --interleaved [N] | --interleaved-reading [N] |
//                                   --interleaved-decoding [N] | --pipelined] [--conversations [--attribute-indexes]]
// Every message file below STORE\Account is read and made into its document first, as the index job makes it with
// Corvidex.conf's decode=mime and reindex=changed (with --plain: undecoded, from the text in UTF-8), under the URI the
// job gives it. Then, timed: the creating open with the job's cache of 32 MiB, for each message a new document, its
// attributes, texts and put, and the close that flushes the words. No lookups, no informer, no free-space checks,
// no client. With --conversations each document also carries its conversation's links, filed in the index's link
// table as the job files them with Corvidex.conf's conversations=on (a journal record a put, sorted at the close;
// with --attribute-indexes in the library's three attribute indexes instead). Prints one line: "bare loop: <documents>
// documents, puts <s> s, close <s> s, total <s> s, processor <s> s" (the processor time of the timed part). The library
// is the estraier.dll beside the program (the platform's search order begins with its folder).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "external/kernel_handle.h"
#include "index/conversation_attributes.h"
#include "index/estraier_db.h"
#include "index/link_table_of_index.h"
#include "index/md5.h"
#include "index/message_document.h"
#include "mail/mail_message.h"
#include "mail/mime_message.h"
#include "text/code_page.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCacheSize = 32u << 20;  // the job's (index/estraier_db.cpp)

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The processor time this process has used so far, in seconds (user and kernel).
double ProcessorSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// One message made ready for its put: what the job has in hand when it calls the library.
struct Prepared {
  std::string path;  // the client's message path in UTF-8: "<folder>:<file name>"
  std::string raw;   // the message as the client gives it (code page 932 and 7-bit encodings)
  std::string stamp;
  std::string utf8;  // --plain: the text in UTF-8, which the parsed message points into
  DecodedMessage decoded;
};

std::string Utf8(const std::wstring& wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
  if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), bytes, nullptr, nullptr);
  return text;
}

std::vector<fs::path> MessageFiles(const fs::path& store) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(store / "Account")) {
    if (entry.is_regular_file() && entry.path().extension() == L".eml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // folder by folder, each in the order of its file names, as the job
  return files;
}

// The client's path of a message: "<folder>:<file name>".
std::string ClientPath(const fs::path& file) {
  return Utf8(file.parent_path().wstring()) + ":" + Utf8(file.filename().wstring());
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stamp and the text of a message whose bytes are in p.raw.
void Decode(bool plain, Prepared& p) {
  p.stamp = (plain ? "plain1:" : "mime1:") + Md5Hex(p.raw);
  if (plain) {
    CodePageConverter converter;
    const char* text = converter.Convert(p.raw.c_str(), kClientCodePage, kUtf8CodePage);
    p.utf8 = text ? text : "";
  } else {
    p.decoded = ReadMimeMessage(p.raw);
  }
}

// The message's bytes and path, not yet decoded.
void Read(const fs::path& file, Prepared& p) {
  p.raw = FileBytes(file);
  p.path = ClientPath(file);
}

void Prepare(const fs::path& file, bool plain, Prepared& p) {
  Read(file, p);
  Decode(plain, p);
}

// What the thread does between runs of puts: nothing (the documents are all made before the clock starts), or the
// making of the run's documents, in whole or in part (the rest made before the clock).
enum class Between { Nothing, ReadingAndDecoding, Reading, Decoding };

Between BetweenPuts(const std::string& option) {
  if (option == "--interleaved") return Between::ReadingAndDecoding;
  if (option == "--interleaved-reading") return Between::Reading;
  if (option == "--interleaved-decoding") return Between::Decoding;
  return Between::Nothing;
}

// --pipelined: a second thread reads and decodes the messages while the first puts them, a queue between them.
class CReadingThread {
 public:
  explicit CReadingThread(const std::vector<fs::path>& files) : m_files(files) {
    m_thread.Reset(CreateThread(nullptr, 0, &CReadingThread::Run, this, 0, nullptr));
  }
  CReadingThread(const CReadingThread&) = delete;
  CReadingThread& operator=(const CReadingThread&) = delete;
  ~CReadingThread() {
    if (m_thread.IsValid()) WaitForSingleObject(m_thread.Get(), INFINITE);
  }

  // The next message in order; false after the last.
  bool Take(Prepared& message) {
    AcquireSRWLockExclusive(&m_lock);
    while (m_queue.empty() && !m_ended) SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
    const bool taken = !m_queue.empty();
    if (taken) {
      message = std::move(m_queue.front());
      m_queue.pop_front();
      WakeAllConditionVariable(&m_changed);
    }
    ReleaseSRWLockExclusive(&m_lock);
    return taken;
  }

 private:
  static constexpr std::size_t kQueued = 64;

  static DWORD WINAPI Run(void* parameter) {
    auto& self = *static_cast<CReadingThread*>(parameter);
    for (const fs::path& file : self.m_files) {
      Prepared message;
      Prepare(file, false, message);
      AcquireSRWLockExclusive(&self.m_lock);
      while (self.m_queue.size() >= kQueued) SleepConditionVariableSRW(&self.m_changed, &self.m_lock, INFINITE, 0);
      self.m_queue.push_back(std::move(message));
      WakeAllConditionVariable(&self.m_changed);
      ReleaseSRWLockExclusive(&self.m_lock);
    }
    AcquireSRWLockExclusive(&self.m_lock);
    self.m_ended = true;
    WakeAllConditionVariable(&self.m_changed);
    ReleaseSRWLockExclusive(&self.m_lock);
    return 0;
  }

  const std::vector<fs::path>& m_files;
  SRWLOCK m_lock = SRWLOCK_INIT;
  CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
  std::deque<Prepared> m_queue;
  bool m_ended = false;
  CKernelHandle m_thread;
};

}  // namespace

int main(int argc, char** argv) {
  // --conversations and --attribute-indexes may stand anywhere after STORE; the other options keep their places.
  const auto indexesFlag = std::find(argv + 1, argv + argc, std::string_view("--attribute-indexes"));
  const bool attributeIndexes = indexesFlag != argv + argc;
  if (attributeIndexes) {
    std::copy(indexesFlag + 1, argv + argc, indexesFlag);
    --argc;
  }
  const auto flag = std::find(argv + 1, argv + argc, std::string_view("--conversations"));
  const bool conversations = flag != argv + argc;
  if (conversations) {
    const char* const given = *flag;
    argc = static_cast<int>(std::remove(argv + 1, argv + argc, given) - argv);
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: corvidex_bare_loop INDEX STORE [--plain | --interleaved [N] | --interleaved-reading [N] | "
                 "--interleaved-decoding [N] | --pipelined] [--conversations [--attribute-indexes]]\n");
    return 1;
  }
  const std::string option = argc > 3 ? argv[3] : "";
  const bool plain = option == "--plain";
  // --interleaved [N]: a run of N messages (default 1) is read from its files and decoded right before their puts,
  // as a job reads ahead, that time left out of the puts' (it is printed apart): what the library costs when its
  // work alternates with reading, which blocks the thread in system calls. --interleaved-reading [N]: the
  // documents are made before the clock, and each run's files are read again between the puts (the system calls
  // alone); --interleaved-decoding [N]: the files are read before the clock, and each run's messages are copied and
  // decoded between the puts (the memory work alone).
  const Between between = BetweenPuts(option);
  const bool interleaved = between != Between::Nothing;
  const std::size_t run = interleaved && argc > 4 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[4]))) : 1;
  // --pipelined: the messages are read and decoded on a second thread while this one puts them, the reading
  // counted in the time: what a job whose puts had a thread of their own could take.
  const bool pipelined = option == "--pipelined";
  const std::vector<fs::path> files = MessageFiles(fs::path(argv[2]));
  std::vector<Prepared> prepared(interleaved ? run : pipelined ? 1 : files.size());
  if (!interleaved && !pipelined) {
    for (std::size_t i = 0; i < files.size(); ++i) Prepare(files[i], plain, prepared[i]);
  }
  std::vector<Prepared> ready;  // --interleaved-reading: the documents; --interleaved-decoding: the files' bytes
  if (between == Between::Reading || between == Between::Decoding) {
    ready.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (between == Between::Reading) {
        Prepare(files[i], false, ready[i]);
      } else {
        Read(files[i], ready[i]);
      }
    }
  }
  std::vector<CMailMessage> parsed;  // --plain: the header fields and body of each text, read before the clock
  if (plain) {
    parsed.reserve(prepared.size());
    for (const Prepared& p : prepared) parsed.emplace_back(p.utf8.c_str());
  }

  CEstraierApi api;
  api.LoadLibraries(CModuleLoader::System());
  if (!api.Bind()) {
    std::fprintf(stderr, "corvidex_bare_loop: the full-text library cannot be loaded\n");
    return 2;
  }
  int ec = 0;
  const double processorAtStart = ProcessorSeconds();
  const auto start = Clock::now();
  ESTDB* db = api.est_db_open(argv[1], ESTDBWRITER | ESTDBCREAT | ESTDBLARGE, &ec);
  if (!db) {
    std::fprintf(stderr, "corvidex_bare_loop: cannot open %s (%d)\n", argv[1], ec);
    return 2;
  }
  api.est_db_set_cache_size(db, kCacheSize, -1, -1, -1);
  std::optional<CLinkJournal> links;
  if (conversations && attributeIndexes) {
    for (const char* attribute : kConversationIndexedAttributes)
      api.est_db_add_attr_index(db, attribute, ESTIDXATTRSTR);
  } else if (conversations) {
    WriteLinkTable(argv[1], {});
    api.est_db_add_meta(db, kLinkTableMetaName, kLinkTableMetaValue);
    links.emplace(argv[1]);
  }
  std::vector<LinkRecord> records;
  unsigned stored = 0;
  double reading = 0, readingProcessor = 0;
  std::optional<CReadingThread> reader;
  if (pipelined) reader.emplace(files);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (pipelined && !reader->Take(prepared[0])) break;
    if (interleaved && i % run == 0) {
      const auto readingStarts = Clock::now();
      const double processorBefore = ProcessorSeconds();
      for (std::size_t k = 0; k < run && i + k < files.size(); ++k) {
        if (between == Between::Reading) {
          FileBytes(files[i + k]);
          continue;
        }
        prepared[k] = Prepared{};
        if (between == Between::Decoding) {
          prepared[k].raw = ready[i + k].raw;
          prepared[k].path = ready[i + k].path;
          Decode(false, prepared[k]);
        } else {
          Prepare(files[i + k], false, prepared[k]);
        }
      }
      reading += Seconds(readingStarts);
      readingProcessor += ProcessorSeconds() - processorBefore;
    }
    const Prepared& p = between == Between::Reading ? ready[i] : prepared[interleaved ? i % run : pipelined ? 0 : i];
    if (plain ? !parsed[i].Body() : !p.decoded.hasBody) continue;
    ESTDOC* doc = api.est_doc_new();
    AddMessageAttributes(api, doc, p.path.c_str(), plain ? p.utf8.size() : p.raw.size());
    AddHeaderAttributes(api, doc, plain ? parsed[i].Headers() : p.decoded.headers);
    api.est_doc_add_attr(doc, kSourceStampAttribute, p.stamp.c_str());
    if (conversations)
      AddConversationAttributes(api, doc, ConversationLinksOf(plain ? parsed[i].Headers() : p.decoded.headers));
    if (plain) {
      api.est_doc_add_text(doc, parsed[i].Body());
    } else {
      api.est_doc_add_text(doc, p.decoded.text.c_str());
      for (const std::string& hidden : p.decoded.hiddenTexts) api.est_doc_add_hidden_text(doc, hidden.c_str());
    }
    if (api.est_db_put_doc(db, doc, ESTPDCLEAN)) {
      ++stored;
      if (links) {
        records.clear();
        AddLinkRecordsOf(api, doc, api.est_doc_id(doc), records);
        links->Append(records);
      }
    }
    api.est_doc_delete(doc);
  }
  const double puts = Seconds(start) - reading;
  const auto closing = Clock::now();
  if (links) {
    links->Close();
    CommitLinkJournal(argv[1]);
  }
  const bool closed = api.est_db_close(db, &ec) != 0;
  const double close = Seconds(closing);
  std::printf("bare loop: %u documents, puts %.3f s, close %.3f s, total %.3f s, processor %.3f s%s", stored, puts,
              close, puts + close, ProcessorSeconds() - processorAtStart - readingProcessor,
              closed ? "" : " (the close failed)");
  if (interleaved) std::printf(", reading apart %.3f s, processor %.3f s", reading, readingProcessor);
  std::printf("\n");
  api.FreeLibraries();
  return closed ? 0 : 2;
}
