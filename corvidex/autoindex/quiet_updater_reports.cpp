// The quiet updates on the client's thread: what the writer reports, when a folder is swept for changed messages,
// what the user is told, and the menu jobs' turn with the index.
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "autoindex/check_record.h"
#include "autoindex/quiet_updater.h"
#include "autoindex/quiet_updater_texts.h"
#include "log/diagnostic_log.h"
#include "plugin_module.h"

namespace {

// Work that failed is done again after this long: soon when a reader or job had the index, later when it is
// damaged or full.
constexpr unsigned kRetryBusyMilliseconds = 5000;
constexpr unsigned kRetryFailedMilliseconds = 60000;
// A merge that failed (the index busy with another program's job, or failing) is tried again after this long.
constexpr unsigned kMergeRetryMilliseconds = 300000;
// The status bar shows the progress of reading once it has taken this long, and then at most this often.
constexpr DWORD kProgressAfterMilliseconds = 1000;
constexpr DWORD kProgressPeriodMilliseconds = 500;

}  // namespace

void CQuietUpdater::HandleReports() {
  for (CUpdateWorker::Report& report : m_worker.TakeReports()) {
    const auto fault = report.outcome.fault;
    if (report.recentDocuments >= 0) m_recentDocuments = report.recentDocuments;
    if (report.outcome.stored > 0 || report.outcome.removed > 0) m_recentChangedAt = GetTickCount();
    if (report.kind == UpdateBatch::Kind::kMerge) {
      m_mergePending = false;
      if (fault != CBatchWriter::Fault::kNone) m_mergeNotBefore = GetTickCount() + kMergeRetryMilliseconds;
      char line[160];
      std::snprintf(line, sizeof line, "quiet update: %d documents of recent mail merged into the index (fault %d)",
                    report.outcome.merged, static_cast<int>(fault));
      LogDiagnostic(line);
      if (fault == CBatchWriter::Fault::kNone) continue;
    }
    if (fault != CBatchWriter::Fault::kNone) {
      HandleFault(report);
      continue;
    }
    m_reportedFault = 0;
    if (report.pass != m_pass) continue;  // work given up since
    if (report.kind == UpdateBatch::Kind::kLookup && m_phase == Phase::kAwaitingLookup) {
      for (const int place : report.outcome.unstamped) {
        if (place >= 0 && static_cast<std::size_t>(place) < m_fresh.Size())
          m_toRead.push_back(m_fresh.Path(static_cast<std::size_t>(place)));
      }
      m_visitAllNew = m_toRead.size() == m_fresh.Size();
      m_listing = std::move(m_fresh);
      m_fresh = CFolderListing{};
      m_listed = true;
      m_toReadDone = 0;
      m_phase = Phase::kReading;
    }
    if (report.kind == UpdateBatch::Kind::kStore && report.background && m_sweep.active) {
      // The sweep's batches are written in the order they were handed over: this one is stored.
      if (!m_sweep.handedEnds.empty()) {
        m_sweep.confirmed = m_sweep.handedEnds.front();
        m_sweep.handedEnds.pop_front();
      }
      if (report.sweepEnd) SweepDone();
    }
  }
}

void CQuietUpdater::HandleFault(const CUpdateWorker::Report& report) {
  const auto fault = report.outcome.fault;
  if (report.pass == m_pass) {
    // What was under way is done again later: a visit finds by a listing what was not stored, and the sweep goes
    // on from its last batch that was stored.
    AbandonWork();
    m_policy.Failed(GetTickCount(),
                    fault == CBatchWriter::Fault::kBusy ? kRetryBusyMilliseconds : kRetryFailedMilliseconds);
  }
  // Told once, not at every retry: the status bar and the diagnostic log.
  if (m_reportedFault == static_cast<int>(fault)) return;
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

void CQuietUpdater::DecideSweep(bool allNew) {
  const std::string& folder = m_policy.Folder();
  const std::int64_t now = CheckRecordNow();
  if (allNew) {
    // Every message was read and stored just now: nothing can have changed unseen.
    RecordFoldersChecked(m_indexPath, {folder}, now);
    return;
  }
  if (m_sweep.active || !LoadCheckRecord(m_indexPath).Due(folder, now)) return;
  const std::unordered_set<std::string> readNow(m_toRead.begin(), m_toRead.end());
  m_sweep = Sweep{};
  m_sweep.active = true;
  m_sweep.folder = folder;
  m_sweep.paths.reserve(m_listing.Size());
  for (std::size_t place = 0; place < m_listing.Size(); ++place) {
    if (readNow.count(m_listing.Path(place)) == 0) m_sweep.paths.push_back(m_listing.Path(place));
  }
  // A sweep that stopped when the user opened another folder goes on after the last message it had done.
  if (const auto stop = m_sweepStops.find(folder); stop != m_sweepStops.end()) {
    const auto at = std::find(m_sweep.paths.begin(), m_sweep.paths.end(), stop->second);
    if (at != m_sweep.paths.end())
      m_sweep.next = m_sweep.confirmed = static_cast<std::size_t>(at - m_sweep.paths.begin()) + 1;
    m_sweepStops.erase(stop);
  }
  if (m_sweep.next >= m_sweep.paths.size()) {  // nothing (left) to read
    m_sweep = Sweep{};
    RecordFoldersChecked(m_indexPath, {folder}, now);
    return;
  }
  LogDiagnostic("quiet update: every message of " + folder + " is read for changes, from message " +
                std::to_string(m_sweep.next + 1) + " of " + std::to_string(m_sweep.paths.size()));
}

void CQuietUpdater::SweepDone() {
  const std::string folder = m_sweep.folder;
  RecordFoldersChecked(m_indexPath, {folder}, CheckRecordNow());
  LogDiagnostic("quiet update: every message of " + folder + " was read for changes");
  m_sweep = Sweep{};
  if (m_progressShown) ShowDone();
}

void CQuietUpdater::ShowProgress(const char* status, std::size_t done, std::size_t total) {
  const DWORD now = GetTickCount();
  if (now - m_phaseStarted < kProgressAfterMilliseconds) return;
  if (m_progressShown && now - m_progressShownAt < kProgressPeriodMilliseconds) return;
  char text[96];
  std::snprintf(text, sizeof text, "%s%zu/%zu", status, done, total);
  ShowStatus(text);
  m_progressShown = true;
  m_progressShownAt = now;
}

void CQuietUpdater::ShowDone() {
  ShowStatus(kUpdatedStatus);
  m_progressShown = false;
}

void CQuietUpdater::ShowStatus(const char* text) { g_edmax.EDA_DispMessageOnStatusBar(text); }

bool CQuietUpdater::SuspendForJob(const std::function<void()>& yield) {
  m_suspended = true;
  HandleReports();
  const CUpdateWorker::Dropped dropped = m_worker.DropQueued();
  m_removalsDropped = m_removalsDropped || dropped.removals;
  if (dropped.any || m_phase != Phase::kIdle || !m_batch.messages.empty()) {
    // What was dropped or not yet read is found again after the job by a listing and a lookup: no text is read
    // twice that the job or the writer stored.
    AbandonWork();
    m_policy.Revisit();
  }
  const bool waited = !m_worker.IsIdle();
  while (!m_worker.IsIdle()) yield();
  HandleReports();
  return waited;
}

void CQuietUpdater::KeepJobListing(std::string folder, CFolderListing listing) {
  m_jobFolder = std::move(folder);
  m_jobListing = std::move(listing);
}

void CQuietUpdater::ResumeAfterJob() {
  m_suspended = false;
  if (!m_jobFolder.empty()) {
    const ClientObservation client = Observe();
    m_policy.Observe(client);
    if (m_policy.TakeFolderChange()) ForgetFolder();
    if (client.folder == m_jobFolder) AdoptJobListing(client.messageCount);
    m_jobFolder.clear();
    m_jobListing.Clear();
  }
  // A job that indexed the folder has read every text of it: its sweep is not due any more.
  if (m_sweep.active && !LoadCheckRecord(m_indexPath).Due(m_sweep.folder, CheckRecordNow())) {
    m_sweep = Sweep{};
    if (m_phase == Phase::kSweeping) m_phase = Phase::kIdle;
  }
}

void CQuietUpdater::AdoptJobListing(int count) {
  if (m_phase != Phase::kIdle && m_phase != Phase::kSweeping) return;  // work of its own goes on
  if (m_listed) {
    // Messages that the last listing had and the job's lacks went while the job ran.
    UpdateBatch gone;
    gone.kind = UpdateBatch::Kind::kRemoveGone;
    for (const std::string& path : m_listing.ChangesTo(m_jobListing).gone)
      gone.paths.push_back(ClientPathUtf8(path.c_str()));
    if (!gone.paths.empty()) Submit(std::move(gone));
  }
  m_listing = std::move(m_jobListing);
  m_jobListing = CFolderListing{};
  m_listed = true;
  if (m_removalsDropped) {
    // Removals the job's start dropped: the folder's documents are compared with the listing, in the background.
    SubmitRemovalsByListing();
    m_removalsDropped = false;
  }
  // The job stored every message it listed: no visit is needed; what came after its listing is at the tail.
  m_policy.Take(CQuietUpdatePolicy::Work::kVisit);
  const std::size_t now = static_cast<std::size_t>(count < 0 ? 0 : count);
  if (m_listing.Size() < now) m_policy.NeedTail();
  if (m_listing.Size() > now) m_policy.NeedRelist();
}
