#include "event_threads.h"

#include <iterator>

#include "device_transport.h"
#include "shared_fields.h"
#include "straggler_threads.h"

namespace halvik {

namespace {

constexpr int kEndWaits = 1000;

void wake(const ThreadSlotView& slot) {
  for (HANDLE* event : {slot.done, slot.wake}) {
    if (event == nullptr) continue;
    // The thread writes its handles while it starts.
    HANDLE h = load(*event);
    if (validHandle(h)) SetEvent(h);
  }
}

void forgetObjects(const ThreadSlotView& slot) {
  for (HANDLE* field : {slot.done, slot.wake, slot.mutexA, slot.mutexB})
    if (field != nullptr) store(*field, INVALID_HANDLE_VALUE);
}

// A callback may close its own device: its thread cannot wait for itself.
// It is told to end, and ends once the callback has returned; its handle
// stays, so the next start or close of the slot waits for that end.
bool isCallingThread(HANDLE thread) { return GetThreadId(thread) == GetCurrentThreadId(); }

}  // namespace

bool EndEventThread(const ThreadSlotView& slot) {
  slot.run->store(0);
  const HANDLE thread = load(*slot.thread);
  if (!validHandle(thread)) return true;
  if (isCallingThread(thread)) {
    wake(slot);
    return true;
  }
  // A start of the slot (a callback's, an application thread's) may find
  // the thread ended first and take its handle.
  bool ended = false;
  for (int i = 0; i < kEndWaits && !ended && load(*slot.thread) == thread; ++i) {
    wake(slot);
    ended = WaitForSingleObject(thread, 1) == WAIT_OBJECT_0;
  }
  if (!TakeThreadHandle(slot.thread, thread)) return true;
  // A thread that did not end has been told to; its handle leaves the
  // record either way, so the record can be opened afresh, and the detach
  // waits for it.
  if (!ended) {
    KeepStragglerThread(thread);
    return false;
  }
  forgetObjects(slot);
  return CloseHandle(thread) != FALSE;
}

bool TakeThreadHandle(HANDLE* field, HANDLE thread) {
  return validHandle(thread) && std::atomic_ref<HANDLE>(*field).compare_exchange_strong(
                                    thread, INVALID_HANDLE_VALUE, std::memory_order_acq_rel);
}

bool LiveThread(HANDLE* field) {
  HANDLE thread = load(*field);
  if (!validHandle(thread)) return false;
  // A close that took and closed it meanwhile makes the wait fail: gone too.
  if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) return true;
  if (TakeThreadHandle(field, thread)) CloseHandle(thread);
  return false;
}

std::array<ThreadSlotView, kThreadSlotCount> ThreadSlotsOf(DeviceRecord& r) {
  return {{
      {&r.EventThread[kSlotAi], &r.ThreadRun[kSlotAi], &r.DoneEvent[kSlotAi], &r.AiWaitEvent, &r.MutexA[kSlotAi], &r.MutexB[kSlotAi]},
      {&r.AiPollThread, &r.AiPollRun, nullptr, &r.AiPollWaitEvent, nullptr, &r.AiMutexC},
      {&r.EventThread[kSlotAo], &r.ThreadRun[kSlotAo], &r.DoneEvent[kSlotAo], &r.AoWaitEvent, &r.MutexA[kSlotAo], &r.MutexB[kSlotAo]},
      {&r.CntThread[0], &r.ThreadRun[kSlotCnt0], &r.DoneEvent[kSlotCnt0], &r.CntWaitEvent[0], &r.MutexA[kSlotCnt0], &r.MutexB[kSlotCnt0]},
      {&r.CntThread[1], &r.ThreadRun[kSlotCnt1], &r.DoneEvent[kSlotCnt1], &r.CntWaitEvent[1], &r.MutexA[kSlotCnt1], &r.MutexB[kSlotCnt1]},
      {&r.TmThread[0], &r.ThreadRun[kSlotTm0], &r.DoneEvent[kSlotTm0], &r.TmWaitEvent[0], &r.MutexA[kSlotTm0], &r.MutexB[kSlotTm0]},
      {&r.TmThread[1], &r.ThreadRun[kSlotTm1], &r.DoneEvent[kSlotTm1], &r.TmWaitEvent[1], &r.MutexA[kSlotTm1], &r.MutexB[kSlotTm1]},
      {&r.Cntm.boardEventThread, &r.CntmRun[0], nullptr, &r.Cntm.boardEvent, nullptr, nullptr},
      {&r.Cntm.timeUpThread, &r.CntmRun[1], nullptr, &r.Cntm.timeUpEvent, nullptr, nullptr},
  }};
}

ThreadSlotView ThreadSlotOf(DeviceRecord& r, int slot) {
  // Where each slot number stands in ThreadSlotsOf's order.
  constexpr int kPlaces[] = {0, 2, 3, 4, 5, 6, 1, 7, 8};
  static_assert(std::size(kPlaces) == kThreadSlotCount && kPlaces[kSlotAiPoll] == 1 && kPlaces[kSlotCntmTimeUp] == 8);
  return ThreadSlotsOf(r)[kPlaces[slot]];
}

LONG EndEventThreads(DeviceRecord& record) {
  LONG status = 0;
  for (const ThreadSlotView& slot : ThreadSlotsOf(record)) {
    if (!validHandle(load(*slot.thread))) continue;
    if (!EndEventThread(slot) && status == 0) status = kStatusCloseFailed;
  }
  return status;
}

namespace {
// In the thread's static block: the library is loaded by name, and a block
// of its own would be freed by whichever thread next takes the ended
// thread's stack, unseen by the race checks.
thread_local const DeviceRecord* servedRecord __attribute__((tls_model("initial-exec"))) = nullptr;
}  // namespace

bool OnEventThreadOf(const DeviceRecord& record) { return servedRecord == &record; }
bool OnAnEventThread() { return servedRecord != nullptr; }

EventThreadMark::EventThreadMark(const DeviceRecord& record) { servedRecord = &record; }
EventThreadMark::~EventThreadMark() { servedRecord = nullptr; }

}  // namespace halvik
