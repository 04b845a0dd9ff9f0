#include "autoindex/quiet_updater.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "index/index_files.h"
#include "index/index_path.h"
#include "jobs/job_constants.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"
#include "text/code_page.h"

namespace {

constexpr UINT_PTR kTimerId = 0x4356;  // 'CV', beside Pickwire's on the same window
// While watching, a few looks a second find a new folder or new mail soon enough. While a pass works, a slice
// follows at the system's shortest period: a timer message comes only when the client's queue holds nothing else,
// so input, painting and other programs' messages are always served between two slices.
constexpr UINT kWatchPeriod = 250;
constexpr UINT kWorkPeriod = USER_TIMER_MINIMUM;
// A slice reads messages for at most this long; one message more may overrun it by the client's time for it.
constexpr double kSliceMilliseconds = 12.0;
// A folder with more messages than this has its tail looked up first: new mail is appended there.
constexpr std::size_t kTailMessages = 256;
// The client's thread reads no further ahead of the writer than this many bytes of text.
constexpr std::size_t kQueueBound = 8u << 20;
// A failed pass starts over after this long: soon when a reader or job had the index, later when it is damaged
// or full.
constexpr unsigned kRetryBusyMilliseconds = 5000;
constexpr unsigned kRetryFailedMilliseconds = 60000;
// A merge that failed (the index busy with another program's job, or failing) is tried again after this long.
constexpr unsigned kMergeRetryMilliseconds = 300000;
// The status bar shows a pass's progress once it has taken this long, and then at most this often.
constexpr DWORD kProgressAfterMilliseconds = 1000;
constexpr DWORD kProgressPeriodMilliseconds = 500;

// Texts of the client's status bar, code page 932 bytes.
// Corvidex: インデックスを更新中 (the count follows)
constexpr const char kUpdatingStatus[] =
    "Corvidex: \x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8DX\x90V\x92\x86 ";
// Corvidex: インデックスを更新しました
constexpr const char kUpdatedStatus[] =
    "Corvidex: \x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xF0\x8DX\x90V\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// Corvidex: インデックスが使用中のため、更新は後で行います
constexpr const char kBusyStatus[] =
    "Corvidex: "
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xAA\x8Eg\x97p\x92\x86\x82\xCC\x82\xBD\x82\xDF\x81\x41\x8DX"
    "\x90V\x82\xCD\x8C\xE3\x82\xC5\x8Ds\x82\xA2\x82\xDC\x82\xB7";
// Corvidex: インデックスが壊れているため、更新できません
constexpr const char kDamagedStatus[] =
    "Corvidex: \x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82"
    "\xDF\x81\x41\x8DX\x90V\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// Corvidex: インデックスに書き込めません (ディスクの空き?)
constexpr const char kFailedStatus[] =
    "Corvidex: \x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82"
    "\xF1 (\x83\x66\x83\x42\x83X\x83N\x82\xCC\x8B\xF3\x82\xAB?)";

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A path or folder of the client in UTF-8; empty when it cannot be converted whole.
std::string ClientPathUtf8(const char* path) {
  char utf8[kUtf8PathSize];
  return ConvertCodePage(path, kClientCodePage, utf8, kUtf8CodePage, sizeof utf8) > 1 ? utf8 : "";
}

DWORD LastInputTime() {
  LASTINPUTINFO input{sizeof input, 0};
  return GetLastInputInfo(&input) ? input.dwTime : 0;
}

}  // namespace

CQuietUpdater::CQuietUpdater(HWND mainWindow, std::string indexPath, bool skipUnchanged, DocumentFormat format)
    : m_mainWindow(mainWindow), m_worker(indexPath, skipUnchanged, format) {
  m_recentDocuments = FolderExists(RecentIndexPath(indexPath)) ? 1 : 0;
}

CQuietUpdater::~CQuietUpdater() {
  if (m_period != 0 && m_mainWindow) KillTimer(m_mainWindow, kTimerId);
}

void CQuietUpdater::Start() {
  if (m_started || !m_mainWindow) return;
  m_started = true;
  ArmTimer(kWatchPeriod);
}

void CQuietUpdater::ArmTimer(UINT period) {
  if (period == m_period) return;
  if (SetTimer(m_mainWindow, kTimerId, period, &CQuietUpdater::TimerProc)) m_period = period;
}

void CALLBACK CQuietUpdater::TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // Runs from the client's message loop: nothing may leave it by an exception.
  try {
    if (CQuietUpdater* updater = g_corvidex.QuietUpdates()) updater->Tick();
  } catch (...) {
  }
}

ClientObservation CQuietUpdater::Observe() const {
  ClientObservation client;
  char folder[kEdmaxPathBufferSize] = {};
  g_edmax.EDA_GetCurrentCtxpath(folder);
  folder[sizeof folder - 1] = '\0';
  client.folder = folder;
  client.messageCount = client.folder.empty() ? 0 : g_edmax.EDA_GetMessageCount(0);
  client.communicating = g_edmax.EDA_IsCommunicatingNow() != 0;
  client.mainWindowEnabled = IsWindowEnabled(m_mainWindow) != FALSE;
  client.now = GetTickCount();
  client.idleMilliseconds = client.now - LastInputTime();
  return client;
}

void CQuietUpdater::Tick() {
  HandleReports();
  if (m_suspended) return;
  const ClientObservation client = Observe();
  const CQuietUpdatePolicy::Step step = m_policy.Observe(client);
  if (m_policy.TakeRestart()) {
    // What was handed over of the old pass is stored; the new pass reads from the first message again.
    if (m_burstOpen) HandOver(true, false);
    m_batch = UpdateBatch{};
    m_batchBytes = 0;
    m_present.clear();
    m_phase = Phase::kListing;
    m_cursor = -1;
    m_listed.clear();
    m_listedUtf8.clear();
    m_listingFirst = 0;
    m_unstamped.clear();
    m_unstampedRead = 0;
    m_readFirst.clear();
    m_read = 0;
    ++m_pass;
    m_passStarted = client.now;
    m_progressShown = false;
  }
  if (step != CQuietUpdatePolicy::Step::kWork) {
    Pause();
    MergeWhenQuiet(client);
    return;
  }
  ArmTimer(kWorkPeriod);
  // The writer catches up first; a listing waits for the writer's answer.
  if (m_worker.QueuedBytes() >= kQueueBound) return;
  switch (m_phase) {
    case Phase::kListing:
      if (ListSlice()) {
        const bool large = m_listed.size() > kTailMessages;
        HandOverListing(large ? m_listed.size() - kTailMessages : 0);
        m_phase = large ? Phase::kAwaitingTail : Phase::kAwaitingListing;
      }
      return;
    case Phase::kAwaitingTail:
    case Phase::kAwaitingListing:
      return;
    case Phase::kUnstampedTail:
      if (ReadUnstampedSlice()) {
        // New mail at the tail is searchable once the writer has closed the index after this batch; then the
        // whole listing is looked up.
        HandOver(true, false);
        HandOverListing(0);
        m_phase = Phase::kAwaitingListing;
      } else {
        HandOver(false, false);
      }
      return;
    case Phase::kUnstamped:
      if (ReadUnstampedSlice()) {
        // New mail is searchable once the writer has closed the index after this batch.
        HandOver(true, false);
        m_phase = Phase::kEveryMessage;
        m_cursor = -1;
      } else {
        HandOver(false, false);
      }
      ShowProgress();
      return;
    case Phase::kEveryMessage:
      if (ReadSlice()) {
        HandOver(true, true);
        m_policy.PassFinished();
        ArmTimer(kWatchPeriod);
      } else {
        HandOver(false, false);
        ShowProgress();
      }
      return;
  }
}

void CQuietUpdater::MergeWhenQuiet(const ClientObservation& client) {
  if (m_mergePending || m_burstOpen || !m_worker.IsIdle()) return;
  if (!m_policy.MergeDue(client, m_recentDocuments, m_mergeNotBefore)) return;
  UpdateBatch batch;
  batch.merge = true;
  if (m_worker.Submit(std::move(batch))) m_mergePending = true;
}

void CQuietUpdater::Pause() {
  // The user is back, a dialog is up, or there is nothing to do: the writer lets the index go.
  if (m_burstOpen) HandOver(true, false);
  ArmTimer(kWatchPeriod);
}

namespace {

struct SliceClock {
  LARGE_INTEGER frequency{}, start{};
  DWORD inputAtStart = LastInputTime();
  SliceClock() {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
  }
  // The slice's time is up, or the user did something (any key or click ends it at once), or a dialog came up.
  bool Over(HWND mainWindow) const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return Milliseconds(start, now, frequency) >= kSliceMilliseconds || LastInputTime() != inputAtStart ||
           !IsWindowEnabled(mainWindow);
  }
};

}  // namespace

bool CQuietUpdater::NextMessagePath(char (&path)[kEdmaxPathBufferSize]) {
  const int cursor = g_edmax.EDA_GetNextMessagePath(m_cursor, path, 0);
  if (cursor == -1) return false;
  m_cursor = cursor;
  path[sizeof path - 1] = '\0';
  return true;
}

bool CQuietUpdater::ListSlice() {
  const SliceClock clock;
  char path[kEdmaxPathBufferSize];
  while (NextMessagePath(path)) {
    m_listed.emplace_back(path);
    // Converted here, a slice at a time: a whole large folder's paths at once would hold the client up.
    // A path that cannot be converted whole keeps its place (the writer answers with places) and matches no
    // document.
    m_listedUtf8.push_back(ClientPathUtf8(path));
    if (clock.Over(m_mainWindow)) return false;
  }
  return true;
}

std::string CQuietUpdater::FolderUtf8() const { return ClientPathUtf8(m_policy.Folder().c_str()); }

void CQuietUpdater::HandOverListing(std::size_t first) {
  UpdateBatch batch;
  batch.pass = m_pass;
  batch.folderUtf8 = FolderUtf8();
  first = std::min(first, m_listedUtf8.size());
  batch.presentPaths.assign(m_listedUtf8.begin() + static_cast<std::ptrdiff_t>(first), m_listedUtf8.end());
  m_listingFirst = first;
  batch.listing = true;
  m_burstOpen = true;
  m_worker.Submit(std::move(batch));
}

bool CQuietUpdater::ReadMessage(const char* path) {
  if (const char* text = g_edmax.EDA_GetMessage(path)) {
    // A message the client cannot give (or gives empty) counts as gone, as the purge takes it; a path that
    // cannot be converted whole is left out rather than stored under a cut URI.
    std::string utf8Path = *text ? ClientPathUtf8(path) : std::string();
    if (!utf8Path.empty()) {
      m_batch.messages.push_back(QueuedMessage{utf8Path, text});
      m_batchBytes += m_batch.messages.back().rawText.size();
      m_present.push_back(std::move(utf8Path));
    }
    g_edmax.EDA_ReleaseEdmaxBuffer();
  }
  ++m_read;
  return m_worker.QueuedBytes() + m_batchBytes < kQueueBound;
}

bool CQuietUpdater::ReadUnstampedSlice() {
  const SliceClock clock;
  while (m_unstampedRead < m_unstamped.size()) {
    const int index = m_unstamped[m_unstampedRead++];
    if (index < 0 || static_cast<std::size_t>(index) >= m_listed.size()) continue;
    const std::string& path = m_listed[static_cast<std::size_t>(index)];
    if (!m_readFirst.insert(path).second) continue;  // read with the tail already
    if (!ReadMessage(path.c_str()) || clock.Over(m_mainWindow)) return m_unstampedRead >= m_unstamped.size();
  }
  return true;
}

bool CQuietUpdater::ReadSlice() {
  const SliceClock clock;
  char path[kEdmaxPathBufferSize];
  while (NextMessagePath(path)) {
    if (m_readFirst.count(path) != 0) continue;  // stored already in this pass
    if (!ReadMessage(path) || clock.Over(m_mainWindow)) return false;
  }
  return true;
}

void CQuietUpdater::HandOver(bool closeAfter, bool complete) {
  if (m_batch.messages.empty() && !closeAfter) return;
  if (!m_burstOpen && m_batch.messages.empty() && !complete) return;  // nothing open, nothing to store
  UpdateBatch batch = std::exchange(m_batch, UpdateBatch{});
  m_batchBytes = 0;
  batch.pass = m_pass;
  batch.folderUtf8 = FolderUtf8();
  batch.closeAfter = closeAfter;
  // Without the folder's name no document can be told to be in it: nothing is removed then.
  batch.complete = complete && !batch.folderUtf8.empty();
  if (batch.complete) batch.presentPaths = std::move(m_present);
  m_burstOpen = !closeAfter;
  m_worker.Submit(std::move(batch));
}

void CQuietUpdater::HandleReports() {
  for (CUpdateWorker::Report& report : m_worker.TakeReports()) {
    const auto fault = report.outcome.fault;
    if (report.recentDocuments >= 0) m_recentDocuments = report.recentDocuments;
    if (report.merge) {
      m_mergePending = false;
      if (fault != CBatchWriter::Fault::kNone) m_mergeNotBefore = GetTickCount() + kMergeRetryMilliseconds;
      char line[160];
      std::snprintf(line, sizeof line, "quiet update: %d documents of recent mail merged into the index (fault %d)",
                    report.outcome.merged, static_cast<int>(fault));
      LogDiagnostic(line);
      if (fault == CBatchWriter::Fault::kNone) continue;
    }
    if (report.listing && fault == CBatchWriter::Fault::kNone && report.pass == m_pass &&
        (m_phase == Phase::kAwaitingTail || m_phase == Phase::kAwaitingListing)) {
      m_unstamped = std::move(report.outcome.unstamped);
      for (int& place : m_unstamped) place += static_cast<int>(m_listingFirst);
      m_unstampedRead = 0;
      m_phase = m_phase == Phase::kAwaitingTail ? Phase::kUnstampedTail : Phase::kUnstamped;
    }
    if (fault == CBatchWriter::Fault::kNone) {
      if (report.closed) m_reportedFault = 0;
      if (report.closed && m_progressShown && !m_policy.PassNeeded()) {
        ShowStatus(kUpdatedStatus);
        m_progressShown = false;
      }
      continue;
    }
    if (report.pass == m_pass) {
      m_policy.PassFailed(GetTickCount(),
                          fault == CBatchWriter::Fault::kBusy ? kRetryBusyMilliseconds : kRetryFailedMilliseconds);
      m_burstOpen = false;  // the writer closed the index on the failure
    }
    // Told once, not at every retry: the status bar and the diagnostic log.
    if (m_reportedFault == static_cast<int>(fault)) continue;
    m_reportedFault = static_cast<int>(fault);
    const char* text = fault == CBatchWriter::Fault::kBusy      ? kBusyStatus
                       : fault == CBatchWriter::Fault::kDamaged ? kDamagedStatus
                                                                : kFailedStatus;
    ShowStatus(text);
    char line[160];
    std::snprintf(line, sizeof line, "quiet update: the index could not be written (fault %d, library error %d)",
                  static_cast<int>(fault), report.outcome.errorCode);
    LogDiagnostic(line);
  }
}

void CQuietUpdater::ShowProgress() {
  const DWORD now = GetTickCount();
  if (now - m_passStarted < kProgressAfterMilliseconds) return;
  if (m_progressShown && now - m_progressShownAt < kProgressPeriodMilliseconds) return;
  char text[96];
  std::snprintf(text, sizeof text, "%s%d/%d", kUpdatingStatus, m_read, g_edmax.EDA_GetMessageCount(0));
  ShowStatus(text);
  m_progressShown = true;
  m_progressShownAt = now;
}

void CQuietUpdater::ShowStatus(const char* text) { g_edmax.EDA_DispMessageOnStatusBar(text); }

bool CQuietUpdater::SuspendForJob(const std::function<void()>& yield) {
  m_suspended = true;
  m_batch = UpdateBatch{};
  m_batchBytes = 0;
  m_burstOpen = false;
  m_worker.DropQueued();
  const bool waited = !m_worker.IsIdle();
  while (!m_worker.IsIdle()) yield();
  HandleReports();
  m_policy.Restart();
  return waited;
}

void CQuietUpdater::ResumeAfterJob() { m_suspended = false; }
