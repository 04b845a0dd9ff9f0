#include "autoindex/update_worker.h"

#include <utility>

#include "autoindex/folder_removals.h"
#include "external_attachment_reader.h"
#include "text/code_page.h"

class CUpdateWorker::CLock {
 public:
  explicit CLock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
  ~CLock() { LeaveCriticalSection(&m_section); }
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

 private:
  CRITICAL_SECTION& m_section;
};

namespace {

// Longest a stop waits for the batch being written: a close of a large index flushes for seconds. A helper reading
// an attached file is not waited for (the reader's yield ends it).
constexpr DWORD kStopWaitMilliseconds = 15000;
// A reader holds the index for a search (a fraction of a second); the writer tries again this often, for this
// long, before it gives the batch up as busy (another program that keeps the index open).
constexpr DWORD kBusyRetryMilliseconds = 100;
constexpr DWORD kBusyWaitMilliseconds = 5000;
// The readers of both databases stay open while batches follow each other, and are closed once none has come for
// this long: the opens are not paid again for every slice of the client's reading.
constexpr DWORD kLingerMilliseconds = 300;
// After the writer let the recent database go for readers in a run of stores, it waits this long before it takes
// it again: a reader that found it busy tries again within that time.
constexpr DWORD kReaderTurnMilliseconds = 150;

std::size_t TextBytes(const UpdateBatch& batch) {
  std::size_t bytes = 0;
  for (const QueuedMessage& message : batch.messages) bytes += message.rawText.size();
  return bytes;
}

}  // namespace

CUpdateWorker::CUpdateWorker(std::string indexPath, bool skipUnchanged, DocumentFormat format, bool conversations)
    : m_indexPath(std::move(indexPath)),
      m_skipUnchanged(skipUnchanged),
      m_format(format),
      m_conversations(conversations) {
  InitializeCriticalSection(&m_section);
}

CUpdateWorker::~CUpdateWorker() {
  if (m_thread) {
    // At the end of the process the thread is gone already (its handle is signalled) and nothing can be waited
    // for. When the client unloads the plug-in, this runs under the loader lock, so the thread's own end cannot be
    // waited for (it needs that lock): the thread signals m_finished after its last call of the library and then
    // only returns.
    if (WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT) {
      {
        const CLock lock(m_section);
        m_stop = true;
      }
      SetEvent(m_wake);
      WaitForSingleObject(m_finished, kStopWaitMilliseconds);
    }
    CloseHandle(m_thread);
  }
  if (m_wake) CloseHandle(m_wake);
  if (m_finished) CloseHandle(m_finished);
  DeleteCriticalSection(&m_section);
}

bool CUpdateWorker::StartThread() {
  if (m_thread) return true;
  if (!m_recentDb) m_recentDb = std::make_unique<CEstraierDb>();
  if (!m_recentDb->IsLoaded()) return false;
  if (!m_indexDb) m_indexDb = std::make_unique<CEstraierDb>(m_recentDb->Loader());
  if (!m_indexDb->IsLoaded()) return false;
  m_recentDb->KeepConversationLinks(m_conversations);
  m_indexDb->KeepConversationLinks(m_conversations, CEstraierDb::LinkStore::kLinkTable);
  if (!m_wake) m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_finished) m_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_wake || !m_finished) return false;
  m_thread = CreateThread(nullptr, 0, &CUpdateWorker::ThreadProc, this, 0, nullptr);
  return m_thread != nullptr;
}

bool CUpdateWorker::Submit(UpdateBatch batch) {
  if (!StartThread()) return false;
  {
    const CLock lock(m_section);
    m_queuedBytes += TextBytes(batch);
    // New mail goes ahead of the background's removals, which must then count it present.
    NoteStoredInWaitingRemovals(m_background, batch);
    NoteStoredInWaitingRemovals(m_urgent, batch);
    (batch.background ? m_background : m_urgent).push_back(std::move(batch));
  }
  SetEvent(m_wake);
  return true;
}

std::size_t CUpdateWorker::QueuedBytes() const {
  const CLock lock(m_section);
  return m_queuedBytes;
}

bool CUpdateWorker::IsIdle() const {
  const CLock lock(m_section);
  return m_urgent.empty() && m_background.empty() && !m_writing && !m_open;
}

CUpdateWorker::Dropped CUpdateWorker::DropQueued() {
  Dropped dropped;
  {
    const CLock lock(m_section);
    for (const std::deque<UpdateBatch>* queue : {&m_urgent, &m_background}) {
      for (const UpdateBatch& batch : *queue) {
        dropped.any = true;
        dropped.removals = dropped.removals || batch.kind == UpdateBatch::Kind::kRemoveGone ||
                           batch.kind == UpdateBatch::Kind::kRemoveAbsent;
      }
    }
    m_urgent.clear();
    m_background.clear();
    m_queuedBytes = 0;
    m_closeNext = true;
  }
  if (m_wake) SetEvent(m_wake);
  return dropped;
}

std::vector<CUpdateWorker::Report> CUpdateWorker::TakeReports() {
  const CLock lock(m_section);
  return std::exchange(m_reports, {});
}

DWORD WINAPI CUpdateWorker::ThreadProc(void* self) {
  auto* worker = static_cast<CUpdateWorker*>(self);
  worker->Run();
  SetEvent(worker->m_finished);
  return 0;  // nothing of this module runs after the event but this return
}

bool CUpdateWorker::TakeNext(UpdateBatch& batch, bool& storeFollows) {
  std::deque<UpdateBatch>& queue = m_urgent.empty() ? m_background : m_urgent;
  if (queue.empty()) return false;
  batch = std::move(queue.front());
  queue.pop_front();
  m_queuedBytes -= TextBytes(batch);
  const UpdateBatch* next = !m_urgent.empty()       ? &m_urgent.front()
                            : !m_background.empty() ? &m_background.front()
                                                    : nullptr;
  storeFollows = next && next->kind == UpdateBatch::Kind::kStore;
  return true;
}

void CUpdateWorker::Run() {
  CodePageConverter converter;  // one growing buffer for the texts of undecoded documents
  std::string text;
  DWORD busySince = 0;
  bool waitingForReaders = false;
  const auto busyWait = [&] {
    const DWORD now = GetTickCount();
    if (!waitingForReaders) {
      waitingForReaders = true;
      busySince = now;
    }
    {
      const CLock lock(m_section);
      if (m_stop || m_closeNext) return false;  // the plug-in unloads, or a menu job takes over
    }
    if (now - busySince >= kBusyWaitMilliseconds) return false;
    Sleep(kBusyRetryMilliseconds);
    return true;
  };
  CBatchWriter writer(
      *m_recentDb, *m_indexDb, m_indexPath, m_skipUnchanged, m_format,
      [&](std::string_view raw) {
        text.assign(raw);
        return converter.Convert(text.c_str(), kClientCodePage, kUtf8CodePage);
      },
      busyWait);
  // Made and used on this thread only: the job's reader is the job's. A helper reading a file when the plug-in
  // unloads is killed within a slice of its wait, and no other is started: the stop does not wait for one.
  const auto notStopped = [this] {
    const CLock lock(m_section);
    return !m_stop;
  };
  const std::unique_ptr<IExternalAttachmentReader> externalReader =
      m_format == DocumentFormat::kDecodedWithFiles ? MakeExternalAttachmentReader(notStopped) : nullptr;
  writer.SetExternalReader(externalReader.get());
  for (;;) {
    UpdateBatch batch;
    bool haveBatch = false;
    bool storeFollows = false;
    bool closeOnly = false;
    {
      const CLock lock(m_section);
      if (m_stop) break;
      haveBatch = TakeNext(batch, storeFollows);
      if (haveBatch) {
        m_writing = true;
        m_open = true;  // until the writer says otherwise below
      } else if (m_closeNext) {
        closeOnly = true;
        m_writing = true;
      }
      m_closeNext = false;
    }
    if (closeOnly) {
      writer.Close();
      const CLock lock(m_section);
      m_writing = false;
      m_open = false;
      continue;
    }
    if (!haveBatch) {
      // Nothing to write: the readers are let go after a moment without batches.
      if (writer.IsOpen() && WaitForSingleObject(m_wake, kLingerMilliseconds) == WAIT_OBJECT_0) continue;
      if (writer.IsOpen()) {
        writer.Close();
        const CLock lock(m_section);
        m_open = false;
        continue;
      }
      WaitForSingleObject(m_wake, INFINITE);
      continue;
    }
    Report report;
    report.pass = batch.pass;
    report.kind = batch.kind;
    report.background = batch.background;
    report.sweepEnd = batch.sweepEnd;
    waitingForReaders = false;
    report.outcome = writer.Write(batch, storeFollows);
    report.recentDocuments = writer.RecentDocuments();
    const bool readersTurn = report.outcome.releasedForReaders;
    {
      const CLock lock(m_section);
      m_writing = false;
      m_open = writer.IsOpen();
      m_reports.push_back(std::move(report));
    }
    if (readersTurn) Sleep(kReaderTurnMilliseconds);
  }
  writer.Close();
}
