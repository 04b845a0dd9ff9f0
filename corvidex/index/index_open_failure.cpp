/*
 * Maps est_db_open's error code to what users are told: lock means busy, database error damaged,
 * anything else other.
 */
#include "index/index_open_failure.h"

#include "index/estraier_api.h"

IndexOpenFailure ClassifyOpenError(int errorCode) {
  switch (errorCode) {
    case kEstErrorNone:
      return IndexOpenFailure::kNone;
    case kEstErrorLock:
      return IndexOpenFailure::kBusy;
    case kEstErrorDatabase:
      return IndexOpenFailure::kDamaged;
    default:
      return IndexOpenFailure::kOther;
  }
}
