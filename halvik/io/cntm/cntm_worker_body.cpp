#include "cntm_worker_body.h"

#include <cstdio>
#include <cstring>

#include "library_state.h"

namespace halvik::mcnt {

WorkerBody::WorkerBody(uint16_t index, WorkerFields fields, PendingWait& wait)
    : r_(DeviceTable()[index]), s_(r_.Cntm), wait_(wait), fields_(fields) {}

void WorkerBody::run() {
  if (makeEvent()) {
    while (!stopped() && round()) {
    }
  }
  settle();
  store((s_.*fields_.words)[1], 1);
}

bool WorkerBody::stopped() const { return load((s_.*fields_.words)[0]) != 0; }

bool WorkerBody::makeEvent() {
  event_ = load(s_.*fields_.event);
  if (event_ != nullptr) return true;
  char name[32];
  std::snprintf(name, sizeof name, fields_.eventName, static_cast<unsigned long>(GetCurrentThreadId()));
  event_ = CreateEventA(nullptr, TRUE, fields_.eventStartsSet, name);
  store(s_.*fields_.event, event_);
  return event_ != nullptr;
}

int32_t WorkerBody::prepareWait() {
  ResetEvent(event_);
  wait_.overlapped = OVERLAPPED{};
  wait_.overlapped.hEvent = event_;
  const int32_t pid = static_cast<int32_t>(Library().processId);
  std::memset(wait_.record, 0, sizeof wait_.record);
  std::memcpy(wait_.record, &pid, sizeof pid);
  return pid;
}

}  // namespace halvik::mcnt
