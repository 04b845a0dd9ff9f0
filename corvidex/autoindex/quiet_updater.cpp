#include "autoindex/quiet_updater.h"

#include <algorithm>
#include <utility>

#include "autoindex/quiet_updater_texts.h"
#include "index/index_files.h"
#include "index/index_path.h"
#include "jobs/job_constants.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"
#include "text/code_page.h"

namespace {

constexpr UINT_PTR kTimerId = 0x4356;  // 'CV', beside Pickwire's on the same window
// While watching, a look four times a second at the folder's name and count finds new mail soon enough, and costs
// nothing else. While work runs, a slice follows at the system's shortest period: a timer message comes only when
// the client's queue holds nothing else, so input, painting and other programs' messages are always served between
// two slices.
constexpr UINT kWatchPeriod = 250;
constexpr UINT kWorkPeriod = USER_TIMER_MINIMUM;
// A slice works for at most this long; one message more may overrun it by the client's time for it.
constexpr double kSliceMilliseconds = 12.0;
// The client's thread reads no further ahead of the writer than this many bytes of text.
constexpr std::size_t kQueueBound = 8u << 20;

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

DWORD LastInputTime() {
  LASTINPUTINFO input{sizeof input, 0};
  return GetLastInputInfo(&input) ? input.dwTime : 0;
}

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

std::string CQuietUpdater::ClientPathUtf8(const char* path) {
  char utf8[kUtf8PathSize];
  return ConvertCodePage(path, kClientCodePage, utf8, kUtf8CodePage, sizeof utf8) > 1 ? utf8 : "";
}

CQuietUpdater::CQuietUpdater(HWND mainWindow, std::string indexPath, bool skipUnchanged, DocumentFormat format,
                             bool conversations)
    : m_mainWindow(mainWindow),
      m_indexPath(indexPath),
      m_worker(std::move(indexPath), skipUnchanged, format, conversations) {
  m_recentDocuments = FolderExists(RecentIndexPath(m_indexPath)) ? 1 : 0;
  m_recentChangedAt = GetTickCount();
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
  if (m_policy.TakeFolderChange()) ForgetFolder();
  if (step == CQuietUpdatePolicy::Step::kWork && m_phase == Phase::kIdle) StartNext();
  if (step != CQuietUpdatePolicy::Step::kWork || m_phase == Phase::kIdle) {
    Pause();
    MergeWhenQuiet(client);
    return;
  }
  ArmTimer(kWorkPeriod);
  // The writer catches up first.
  if (m_worker.QueuedBytes() >= kQueueBound) return;
  RunPhase();
}

void CQuietUpdater::StartNext() {
  CQuietUpdatePolicy::Work work = m_policy.Next();
  if (work == CQuietUpdatePolicy::Work::kNone) {
    // A sweep whose every text was handed over only waits for the writer's word on its last batch.
    if (m_sweep.active && m_sweep.next < m_sweep.paths.size()) {
      m_phase = Phase::kSweeping;
      m_phaseStarted = GetTickCount();
    }
    return;
  }
  // Without a listing of this folder there is nothing to compare with or to continue: it is visited.
  if (!m_listed) work = CQuietUpdatePolicy::Work::kVisit;
  m_policy.Take(work);
  m_work = work;
  m_phaseStarted = GetTickCount();
  m_progressShown = false;
  m_toRead.clear();
  m_toReadDone = 0;
  m_cursor = -1;
  if (work == CQuietUpdatePolicy::Work::kTail) {
    m_phase = Phase::kTail;
    return;
  }
  m_fresh.Clear();
  m_freshUtf8.clear();
  m_phase = Phase::kListing;
}

void CQuietUpdater::RunPhase() {
  switch (m_phase) {
    case Phase::kIdle:
    case Phase::kAwaitingLookup:
      return;
    case Phase::kListing:
      if (ListSlice()) ListingDone();
      return;
    case Phase::kTail:
      if (TailSlice()) {
        // What the tail did not explain (mail inserted elsewhere, messages gone meanwhile) needs a listing.
        if (m_listing.Size() != static_cast<std::size_t>(g_edmax.EDA_GetMessageCount(0))) m_policy.NeedRelist();
        m_phase = Phase::kReading;
      }
      return;
    case Phase::kReading:
      if (ReadNewSlice()) {
        ReadingDone();
      } else {
        HandOver();
        ShowProgress(kUpdatingStatus, m_toReadDone, m_toRead.size());
      }
      return;
    case Phase::kSweeping:
      if (m_policy.Needed()) {
        // New mail, a deletion or another folder first: the sweep goes on where it is afterwards.
        HandOver();
        m_phase = Phase::kIdle;
        return;
      }
      if (SweepSlice()) {
        HandOver(true);
        m_phase = Phase::kIdle;
        // Every text was read: the documents of messages gone meanwhile unseen go too (the purge's rule).
        SubmitRemovalsByListing();
      } else {
        HandOver();
        ShowProgress(kSweepStatus, m_sweep.next, m_sweep.paths.size());
      }
      return;
  }
}

void CQuietUpdater::ForgetFolder() {
  HandOver();  // what was read of the old folder is still its mail
  if (m_sweep.active && m_sweep.confirmed > 0) m_sweepStops[m_sweep.folder] = m_sweep.paths[m_sweep.confirmed - 1];
  m_sweep = Sweep{};
  m_removalsDropped = false;  // the next visit of that folder compares its documents with its listing
  m_listing.Clear();
  m_listed = false;
  m_fresh.Clear();
  m_freshUtf8.clear();
  m_toRead.clear();
  m_phase = Phase::kIdle;
  ++m_pass;
}

void CQuietUpdater::AbandonWork() {
  m_batch = UpdateBatch{};
  m_batchBytes = 0;
  m_fresh.Clear();
  m_freshUtf8.clear();
  m_toRead.clear();
  m_sweep.next = m_sweep.confirmed;
  m_sweep.handedEnds.clear();
  m_phase = Phase::kIdle;
  ++m_pass;
}

bool CQuietUpdater::NextMessagePath(char (&path)[kEdmaxPathBufferSize]) {
  const int cursor = g_edmax.EDA_GetNextMessagePath(m_cursor, path, 0);
  if (cursor == -1) return false;
  m_cursor = cursor;
  path[sizeof path - 1] = '\0';
  return true;
}

bool CQuietUpdater::ListSlice() {
  const SliceClock clock;
  const bool visit = m_work == CQuietUpdatePolicy::Work::kVisit;
  char path[kEdmaxPathBufferSize];
  while (NextMessagePath(path)) {
    m_fresh.Add(path, m_cursor);
    // Converted here, a slice at a time: a whole large folder's paths at once would hold the client up. A path
    // that cannot be converted whole keeps its place (the writer answers with places) and matches no document.
    if (visit) m_freshUtf8.push_back(ClientPathUtf8(path));
    if (clock.Over(m_mainWindow)) return false;
  }
  return true;
}

void CQuietUpdater::ListingDone() {
  if (m_work == CQuietUpdatePolicy::Work::kVisit) {
    UpdateBatch lookup;
    lookup.kind = UpdateBatch::Kind::kLookup;
    lookup.paths = m_freshUtf8;
    Submit(std::move(lookup));
    m_phase = Phase::kAwaitingLookup;
    return;
  }
  // A relist: what the fresh listing has that the last one did not is new mail; what it lacks is gone.
  CFolderListing::Changes changes = m_listing.ChangesTo(m_fresh);
  UpdateBatch gone;
  gone.kind = UpdateBatch::Kind::kRemoveGone;
  for (const std::string& path : changes.gone) gone.paths.push_back(ClientPathUtf8(path.c_str()));
  if (!gone.paths.empty()) Submit(std::move(gone));
  for (const std::size_t place : changes.added) m_toRead.push_back(m_fresh.Path(place));
  m_listing = std::move(m_fresh);
  m_fresh = CFolderListing{};
  m_listed = true;
  m_phase = Phase::kReading;
}

bool CQuietUpdater::TailSlice() {
  const SliceClock clock;
  char path[kEdmaxPathBufferSize];
  if (m_cursor == -1 && !m_listing.Empty()) {
    // The enumeration must give the last message listed again where it was: then what follows is new.
    const int cursor = g_edmax.EDA_GetNextMessagePath(m_listing.CursorBeforeLast(), path, 0);
    path[sizeof path - 1] = '\0';
    if (cursor == -1 || m_listing.LastPath() != path) {
      m_policy.NeedRelist();
      return true;
    }
    m_cursor = cursor;
  }
  while (NextMessagePath(path)) {
    if (m_listing.Contains(path)) {
      m_policy.NeedRelist();  // the order changed: only a listing tells what is new
      return true;
    }
    m_listing.Add(path, m_cursor);
    m_toRead.emplace_back(path);
    if (clock.Over(m_mainWindow)) return false;
  }
  return true;
}

bool CQuietUpdater::ReadNewSlice() {
  const SliceClock clock;
  while (m_toReadDone < m_toRead.size()) {
    if (!ReadMessage(m_toRead[m_toReadDone++].c_str()) || clock.Over(m_mainWindow))
      return m_toReadDone >= m_toRead.size();
  }
  return true;
}

void CQuietUpdater::ReadingDone() {
  HandOver();  // new mail is searchable once the writer has stored this batch
  m_phase = Phase::kIdle;
  if (m_work == CQuietUpdatePolicy::Work::kVisit) {
    // The documents of messages gone while the folder was not on screen: found among its documents without a
    // text read, after the new mail.
    UpdateBatch absent;
    absent.kind = UpdateBatch::Kind::kRemoveAbsent;
    absent.background = true;
    absent.paths = std::move(m_freshUtf8);
    m_freshUtf8.clear();
    Submit(std::move(absent));
    m_removalsDropped = false;
    DecideSweep(m_visitAllNew);
  }
  if (m_progressShown && !m_sweep.active) ShowDone();
}

bool CQuietUpdater::SweepSlice() {
  const SliceClock clock;
  while (m_sweep.next < m_sweep.paths.size()) {
    if (!ReadMessage(m_sweep.paths[m_sweep.next++].c_str()) || clock.Over(m_mainWindow))
      return m_sweep.next >= m_sweep.paths.size();
  }
  return true;
}

bool CQuietUpdater::ReadMessage(const char* path) {
  if (const char* text = g_edmax.EDA_GetMessage(path)) {
    // A message the client cannot give (or gives empty) counts as gone, as the purge takes it; a path that
    // cannot be converted whole is left out rather than stored under a cut URI.
    std::string utf8Path = *text ? ClientPathUtf8(path) : std::string();
    if (!utf8Path.empty()) {
      m_batch.messages.push_back(QueuedMessage{std::move(utf8Path), text});
      m_batchBytes += m_batch.messages.back().rawText.size();
    }
    g_edmax.EDA_ReleaseEdmaxBuffer();
  }
  return m_worker.QueuedBytes() + m_batchBytes < kQueueBound;
}

std::string CQuietUpdater::FolderUtf8() const { return ClientPathUtf8(m_policy.Folder().c_str()); }

void CQuietUpdater::Submit(UpdateBatch batch) {
  batch.pass = m_pass;
  batch.folderUtf8 = FolderUtf8();
  m_worker.Submit(std::move(batch));
}

void CQuietUpdater::SubmitRemovalsByListing() {
  UpdateBatch absent;
  absent.kind = UpdateBatch::Kind::kRemoveAbsent;
  absent.background = true;
  absent.paths = m_listing.Paths();
  absent.clientPaths = true;
  Submit(std::move(absent));
}

void CQuietUpdater::HandOver(bool sweepEnd) {
  if (m_batch.messages.empty() && !sweepEnd) return;
  UpdateBatch batch = std::exchange(m_batch, UpdateBatch{});
  m_batchBytes = 0;
  batch.kind = UpdateBatch::Kind::kStore;
  batch.background = m_phase == Phase::kSweeping;
  batch.sweepEnd = sweepEnd;
  if (batch.background) m_sweep.handedEnds.push_back(m_sweep.next);
  Submit(std::move(batch));
}

void CQuietUpdater::Pause() {
  // The user is back, a dialog is up, or there is nothing to do: what was read is stored meanwhile.
  HandOver();
  ArmTimer(kWatchPeriod);
}

void CQuietUpdater::MergeWhenQuiet(const ClientObservation& client) {
  if (m_mergePending) return;
  const bool busy = m_phase != Phase::kIdle || m_sweep.active || !m_worker.IsIdle();
  if (!m_policy.MergeDue(client, busy, m_recentDocuments, client.now - m_recentChangedAt, m_mergeNotBefore)) return;
  UpdateBatch batch;
  batch.kind = UpdateBatch::Kind::kMerge;
  if (m_worker.Submit(std::move(batch))) m_mergePending = true;
}
