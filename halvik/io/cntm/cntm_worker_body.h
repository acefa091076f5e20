// The life both multi-function counter workers share: the device's event,
// made by its first worker and kept for the next, one wait a round until
// the stop word is set or a round fails, and the ended word set last.
#pragma once
#include <windows.h>

#include <cstdint>

#include "cntm_frame.h"
#include "event_threads.h"

namespace halvik::mcnt {

// A worker's record fields and how its event is made.
struct WorkerFields {
  int32_t (CntmState::*words)[2];  // stop request, ended
  HANDLE CntmState::*event;
  const char* eventName;  // "XANCNTMBDEVENT%lX", with the thread id
  BOOL eventStartsSet;
};

class WorkerBody {
 public:
  void run();

 protected:
  WorkerBody(uint16_t index, WorkerFields fields, PendingWait& wait);
  ~WorkerBody() = default;

  // One wait and what it brought; false to end.
  virtual bool round() = 0;
  // After the last round, before the ended word.
  virtual void settle() {}

  bool stopped() const;
  // A fresh wait on the event, its record carrying the process id, which
  // is returned.
  int32_t prepareWait();

  DeviceRecord& r_;
  CntmState& s_;
  PendingWait& wait_;
  HANDLE event_ = nullptr;

 private:
  bool makeEvent();
  WorkerFields fields_;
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
