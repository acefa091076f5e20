/*
 * Runs a counter worker: make a named event, loop rounds until the run flag drops or a round
 * fails, settle any wait still pending, then clear the wake field and the run flag.
 */
#include "cntm_worker_body.h"

#include <cstdio>
#include <cstring>

#include "library_state.h"
#include "settle_wait.h"

namespace halvik::mcnt {

WorkerBody::WorkerBody(uint16_t index, WorkerFields fields, PendingWait& wait)
    : r_(DeviceTable()[index]), s_(r_.Cntm), wait_(wait), fields_(fields), slot_(ThreadSlotOf(r_, fields.slot)) {}

void WorkerBody::run() {
  if (makeEvent()) {
    while (!stopped() && round()) {
    }
  }
  if (pending_) SettleWait(r_, &wait_.overlapped);
  // The field says -1 before the event goes, so the close never sets a
  // closed handle.
  store(*slot_.wake, INVALID_HANDLE_VALUE);
  // Putting the run flag to 0 lets the next start replace this worker instead of treating it as
  // running.
  slot_.run->store(0);
}

bool WorkerBody::stopped() const { return slot_.run->load() != 1; }

bool WorkerBody::makeEvent() {
  char name[32];
  std::snprintf(name, sizeof name, fields_.eventName, static_cast<unsigned long>(GetCurrentThreadId()));
  event_.reset(CreateEventA(nullptr, TRUE, fields_.eventStartsSet, name));
  if (!event_.valid()) return false;
  store(*slot_.wake, event_.get());
  return true;
}

int32_t WorkerBody::prepareWait() {
  ResetEvent(event_.get());
  // A fresh OVERLAPPED each round; Windows requires its internal fields cleared before reuse.
  wait_.overlapped = OVERLAPPED{};
  wait_.overlapped.hEvent = event_.get();
  const int32_t pid = static_cast<int32_t>(Library().processId);
  std::memset(wait_.record, 0, sizeof wait_.record);
  std::memcpy(wait_.record, &pid, sizeof pid);
  return pid;
}

}  // namespace halvik::mcnt
