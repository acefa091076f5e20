// The life both multi-function counter workers share: an event of the
// worker's own, one wait a round until the run flag is down or a round
// fails, then the wait settled and the run flag put down, so that the next
// start replaces a worker that ended on its own. They run free and never
// park; the close ends them as it ends every worker (EndEventThreads).
#pragma once
#include <windows.h>
#include <platform/owned_handle.h>

#include <cstdint>

#include "cntm_frame.h"
#include "event_threads.h"

namespace halvik::mcnt {

// A worker's slot and how its event is made.
struct WorkerFields {
  int slot;               // kSlotCntmEvent or kSlotCntmTimeUp
  const char* eventName;  // "XANCNTMBDEVENT%lX", with the thread id
  BOOL eventStartsSet;
};

class WorkerBody {
 public:
  void run();

 protected:
  WorkerBody(uint16_t index, WorkerFields fields, PendingWait& wait);
  ~WorkerBody() = default;

  // One wait and what it brought; false to end. pending_ tells whether the
  // driver may still hold the wait.
  virtual bool round() = 0;

  bool stopped() const;
  // A fresh wait on the event, its record carrying the process id, which
  // is returned.
  int32_t prepareWait();

  DeviceRecord& r_;
  CntmState& s_;
  PendingWait& wait_;
  plat::OwnedHandle event_;  // closed as the worker's body ends
  bool pending_ = false;

 private:
  bool makeEvent();
  WorkerFields fields_;
  ThreadSlotView slot_;
};

// A worker's thread: `param` is the device's table index.
template <class Worker>
DWORD RunWorker(void* param) {
  const auto index = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(param));
  EventThreadMark mark(DeviceTable()[index]);
  Worker(index).run();
  return 0;
}

}  // namespace halvik::mcnt
