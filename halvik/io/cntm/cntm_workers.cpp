// Starting the multi-function counter's two notification workers. A worker
// that has ended (its wait failed) is replaced by the next registration;
// the device's last close ends both with every other worker.
#include <mutex>

#include "cntm_frame.h"
#include "library_state.h"

namespace halvik {

namespace {

// Starts of any device, one at a time, so two registrations never make two
// workers. Kept by the library state: a registration may come from a
// callback while the detach runs.
struct StartsLock {
  std::mutex lock;
};
std::mutex& startsLock() { return LibraryObject<StartsLock>().lock; }

LONG start(uint16_t index, int slot, LPTHREAD_START_ROUTINE body) {
  std::lock_guard<std::mutex> guard(startsLock());
  const ThreadSlotView worker = ThreadSlotOf(DeviceTable()[index], slot);
  if (validHandle(load(*worker.thread))) {
    if (worker.run->load() == 1) return 0;
    // Told to end, or ended on its own: only its return is left.
    EndEventThread(worker);
  }
  worker.run->store(1);  // before the worker can look at it
  HANDLE thread = CreateThread(nullptr, 0, body, reinterpret_cast<void*>(static_cast<uintptr_t>(index)),
                               PLAT_THREAD_HOLDS_LIBRARY, nullptr);
  if (thread == nullptr) {
    worker.run->store(0);
    return kStatusThreadFailed;
  }
  store(*worker.thread, thread);
  return 0;
}

}  // namespace

namespace mcnt {

LONG StartEventWorker(uint16_t index) { return start(index, kSlotCntmEvent, CntmEventThread); }
LONG StartTimeUpWorker(uint16_t index) { return start(index, kSlotCntmTimeUp, CntmTimeUpThread); }

}  // namespace mcnt

}  // namespace halvik
