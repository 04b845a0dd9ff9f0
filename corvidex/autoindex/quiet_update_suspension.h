// A menu job's hold on the quiet updates: while it lives, no quiet update writes, and the index is closed by the
// quiet updates' writer before the job opens it (never two writers at once).
#pragma once

class CQuietUpdater;

class CQuietUpdateSuspension {
 public:
  // Waits for the writer of the quiet updates (null: they are off) to let the index go, yielding to the job's
  // progress dialog meanwhile, which says what the job waits for.
  explicit CQuietUpdateSuspension(CQuietUpdater* updater);
  ~CQuietUpdateSuspension();
  CQuietUpdateSuspension(const CQuietUpdateSuspension&) = delete;
  CQuietUpdateSuspension& operator=(const CQuietUpdateSuspension&) = delete;

 private:
  CQuietUpdater* m_updater;
};
