#include "parked_worker.h"

#include <platform/owned_handle.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "event_threads.h"
#include "per_device.h"
#include "settle_wait.h"
#include "trace_log.h"
#include "transport.h"

namespace halvik {

namespace {

// How often a wait that must stay stoppable looks at the run flag.
constexpr DWORD kPollMs = 50;

// What a worker's thread is started with; one per device and slot, kept
// until the detach has ended the threads, so the completion record
// outlives every thread and every driver completion that used it.
struct Site {
  const WorkerFamily* family = nullptr;
  uint16_t index = 0;
  int slot = 0;
  Completion completion;
  std::atomic<uint32_t> arms{0};
  std::atomic<bool> abandon{false};  // the start gave the thread up before it ran
  // A start from the worker's own callback: the worker cannot wait for
  // itself, so it takes the new run up itself once the callback returns.
  std::atomic<bool> restart{false};
};

// The site whose worker is the calling thread: a callback's start or stop
// of its own slot is told from it, never from the record's handle fields,
// which other threads' opens and closes change.
thread_local const Site* tWorkerSite = nullptr;

// The polling thread's too.
Site& siteOf(uint16_t index, int slot) { return PerDevice<std::array<Site, kSlotCount + 1>>(index)[slot]; }

bool running(const ThreadSlotView& v) { return v.run->load() == 1; }

void trace(const char* format, const char* thread, int value) {
  if (DebugLogOn()) WriteDebugLog(format, thread, value);
}

class Worker {
 public:
  explicit Worker(Site& site)
      : site_(site),
        traits_(site.family->traits()),
        r_(DeviceTable()[site.index]),
        v_(ThreadSlotOf(r_, site.slot)),
        c_{r_, site.index, site.slot, site.completion} {}

  void run() {
    if (traits_.tracesStart) trace("%s Start :*Index=%d\r\n", traits_.thread, site_.index);
    if (!makeObjects()) return finish();
    while (true) {
      if (traits_.watch == Watch::DriverWait && !awaitDriver()) break;
      const Fetched fetched = site_.family->fetch(c_);
      if (fetched == Fetched::Failed) break;
      // A callback that closed the device has left nothing to wait on.
      if (traits_.endsWhenStoppedInFetch && !running(v_)) break;
      if (takeRestart()) continue;
      if (fetched == Fetched::Park && !park()) break;
    }
    finish();
  }

 private:
  bool waitsOnDriver() const { return traits_.watch == Watch::DriverWait; }

  bool makeObjects() {
    char name[64];
    const DWORD tid = GetCurrentThreadId();
    if (waitsOnDriver()) {
      uintptr_t key = tid;
      if (traits_.ioEventKey == NameKey::TableIndex) key = site_.index;
      if (traits_.ioEventKey == NameKey::ThreadHandle) key = reinterpret_cast<uintptr_t>(load(*v_.thread));
      std::snprintf(name, sizeof name, traits_.ioEvent, static_cast<unsigned>(key));
      io_.reset(CreateEventA(nullptr, TRUE, TRUE, name));
      if (!io_.valid()) return fail(traits_.errorMutexA);
      std::snprintf(name, sizeof name, traits_.mutexA, static_cast<unsigned>(tid));
      a_.reset(CreateMutexA(nullptr, TRUE, name));
      if (!a_.valid()) return fail(traits_.errorMutexA);
    }
    std::snprintf(name, sizeof name, traits_.mutexB, static_cast<unsigned>(tid));
    b_.reset(CreateMutexA(nullptr, TRUE, name));
    if (!b_.valid()) return fail(traits_.errorMutexB);
    std::snprintf(name, sizeof name, traits_.waitEvent, static_cast<unsigned>(tid));
    wake_.reset(CreateEventA(nullptr, FALSE, FALSE, name));
    if (!wake_.valid()) return fail(traits_.errorWaitEvent);
    // Last the mutex a starter waits for: A, or B where there is no A.
    if (waitsOnDriver()) store(*v_.done, io_.get());
    store(*v_.wake, wake_.get());
    store(*v_.mutexB, b_.get());
    if (waitsOnDriver()) store(*v_.mutexA, a_.get());
    if (!waitsOnDriver()) site_.arms.fetch_add(1);  // the first run is taken up
    return true;
  }

  bool fail(int error) {
    if (error != 0) site_.family->traceEnd(error);
    return false;
  }

  // Hands the driver the wait and sleeps until it completes; false when the
  // worker is to end, true with mutex A held again.
  bool awaitDriver() {
    ResetEvent(io_.get());
    c_.completion.overlapped = OVERLAPPED{};
    c_.completion.overlapped.hEvent = io_.get();
    const Armed armed = site_.family->arm(c_);
    if (armed == Armed::Failed) return false;
    if (armed == Armed::Ready) SetEvent(io_.get());
    c_.pending = armed == Armed::Pending;
    site_.arms.fetch_add(1);
    ReleaseMutex(a_.get());
    WaitForSingleObject(io_.get(), INFINITE);  // the close sets it too
    if (!running(v_) || !takeStoppable(a_.get())) return false;
    c_.pending = false;
    return true;
  }

  // A mutex that an export holds for a bounded time, or that the close
  // makes pointless: false (nothing held) once the run flag is down.
  bool takeStoppable(HANDLE mutex) {
    while (!taken(WaitForSingleObject(mutex, kPollMs))) {
      if (!running(v_)) return false;
    }
    if (running(v_)) return true;
    ReleaseMutex(mutex);
    return false;
  }

  // A run its own callback started is watched at once, in place of a park;
  // a close from that callback left the wake set, which would end the next
  // park at once, and the run flag down, which ends the worker at its next
  // look.
  bool takeRestart() {
    if (!site_.restart.exchange(false) || !running(v_)) return false;
    ResetEvent(wake_.get());
    if (!waitsOnDriver()) site_.arms.fetch_add(1);
    return true;
  }

  // Between runs: B goes to whoever waits for the run's end, the next start
  // wakes the worker and hands B back.
  bool park() {
    if (!ReleaseMutex(b_.get())) return fail(traits_.errorPark);
    WaitForSingleObject(wake_.get(), INFINITE);  // the close sets it too
    if (!running(v_) || !takeStoppable(b_.get())) return false;
    if (!waitsOnDriver()) site_.arms.fetch_add(1);
    return true;
  }

  // The fields say -1 before the objects go, so neither a start nor the
  // close touches a closed handle; the next start replaces the worker.
  void finish() {
    if (c_.pending) SettleWait(r_, &c_.completion.overlapped);
    const bool failed = running(v_);
    auto clear = [&](Cleared when, std::initializer_list<HANDLE*> fields) {
      if (when == Cleared::AfterFailure && !failed) return;
      for (HANDLE* field : fields)
        if (field != nullptr) store(*field, INVALID_HANDLE_VALUE);
    };
    clear(traits_.mutexesCleared, {v_.mutexA, v_.mutexB});
    clear(traits_.eventsCleared, {v_.done, v_.wake});
  }

  Site& site_;
  const WorkerTraits& traits_;
  DeviceRecord& r_;
  ThreadSlotView v_;
  WorkerContext c_;
  plat::OwnedHandle a_, b_, io_, wake_;  // closed as the worker's body ends
};

DWORD WINAPI workerMain(void* param) {
  Site& site = *static_cast<Site*>(param);
  if (site.abandon.load()) return 0;
  EventThreadMark mark(DeviceTable()[site.index]);
  tWorkerSite = &site;
  Worker(site).run();
  tWorkerSite = nullptr;
  if (DebugLogOn()) WriteDebugLog("%s End\r\n", site.family->traits().thread);
  return 0;
}

}  // namespace

WorkerSlot::WorkerSlot(uint16_t index, int slot) : index_(index), slot_(slot), r_(DeviceTable()[index]) {}

bool WorkerSlot::alive() { return LiveThread(ThreadSlotOf(r_, slot_).thread); }

bool WorkerSlot::calledByWorker() const { return tWorkerSite == &siteOf(index_, slot_); }

bool WorkerSlot::meetParked(DWORD limitMs) {
  heldB_ = false;
  if (calledByWorker()) return true;  // it parks, if at all, once its callback returns
  if (!alive()) return true;
  const ThreadSlotView v = ThreadSlotOf(r_, slot_);
  for (DWORD waited = 0; waited < limitMs; waited += kPollMs) {
    const DWORD step = std::min(kPollMs, limitMs - waited);
    HANDLE b = load(*v.mutexB);
    if (validHandle(b) && taken(WaitForSingleObject(b, step))) return heldB_ = true;
    if (!validHandle(b) && WaitForSingleObject(load(*v.thread), step) != WAIT_TIMEOUT) break;
    if (!alive()) return true;
  }
  return !alive();
}

LONG WorkerSlot::startOrWake(const WorkerFamily& family) {
  const ThreadSlotView v = ThreadSlotOf(r_, slot_);
  Site& site = siteOf(index_, slot_);
  if (calledByWorker()) {
    v.run->store(1);
    site.restart.store(true);
    return 0;
  }
  const uint32_t armsBefore = site.arms.load();
  v.run->store(1);  // before the worker can look at it
  if (!alive()) {
    site.restart.store(false);  // one a callback asked for before a failure ended its worker
    site.family = &family;
    site.index = index_;
    site.slot = slot_;
    site.abandon.store(false);
    HANDLE thread = CreateThread(nullptr, 0, workerMain, &site, CREATE_SUSPENDED | PLAT_THREAD_HOLDS_LIBRARY, nullptr);
    if (!validHandle(thread)) return kStatusThreadFailed;
    store(*v.thread, thread);
    LONG status = 0;
    if (!SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST)) {
      status = kStatusThreadFailed;
      site.abandon.store(true);
    }
    const DWORD resumed = ResumeThread(thread);
    if (status == 0 && (resumed == 0 || resumed == static_cast<DWORD>(-1))) status = kStatusResumeFailed;
    if (status != 0) {
      // Given up: told to end before it does anything, or, when it ran
      // already, ended as the close would end it.
      site.abandon.store(true);
      v.run->store(0);
      for (HANDLE* e : {v.done, v.wake}) {
        HANDLE h = e != nullptr ? load(*e) : INVALID_HANDLE_VALUE;
        if (validHandle(h)) SetEvent(h);
      }
      WaitForSingleObject(thread, kArmWaitMs);
      if (TakeThreadHandle(v.thread, thread)) CloseHandle(thread);
      return status;
    }
  } else {
    // Only a parked worker is woken: a wake left set would end its next park at once.
    if (!heldB_) return kStatusWorkerBusy;
    heldB_ = false;
    HANDLE wake = load(*v.wake);
    if (validHandle(wake)) SetEvent(wake);
    if (!ReleaseMutex(load(*v.mutexB))) return kStatusWakeFailed;
  }
  // Until the worker has begun to watch the run, or has ended: 0 only for a
  // run it watches. The handle is read afresh each time, as a close on
  // another thread may take it.
  const ULONGLONG deadline = GetTickCount64() + kArmWaitMs;
  while (site.arms.load() == armsBefore && GetTickCount64() < deadline) {
    HANDLE thread = load(*v.thread);
    if (!validHandle(thread) || WaitForSingleObject(thread, 1) != WAIT_TIMEOUT) break;
  }
  return site.arms.load() != armsBefore ? 0 : family.traits().notWatchingInTime;
}

bool WorkerSlot::takeMutexA(DWORD limitMs) {
  const ThreadSlotView v = ThreadSlotOf(r_, slot_);
  if (v.mutexA == nullptr) return false;  // a worker that goes by rounds has none
  for (DWORD waited = 0; waited < limitMs; ++waited) {
    if (!alive()) return false;
    HANDLE a = load(*v.mutexA);
    if (validHandle(a)) return taken(WaitForSingleObject(a, limitMs - waited));
    WaitForSingleObject(load(*v.thread), 1);
  }
  return false;
}

void WorkerSlot::releaseMutexA() {
  if (HANDLE* a = ThreadSlotOf(r_, slot_).mutexA; a != nullptr) ReleaseMutex(load(*a));
}

void WorkerSlot::letParkedGo() {
  if (!heldB_) return;
  heldB_ = false;
  ReleaseMutex(load(*ThreadSlotOf(r_, slot_).mutexB));
}

bool WorkerSlot::waitParked(DWORD limitMs) {
  // A stop from the worker's own callback undoes a start made before it there.
  if (calledByWorker()) siteOf(index_, slot_).restart.store(false);
  if (!meetParked(limitMs)) return false;
  letParkedGo();
  return true;
}

uint32_t WorkerSlot::arms() const { return siteOf(index_, slot_).arms.load(); }

void WorkerFamily::traceEnd(int error) const {
  if (DebugLogOn()) WriteDebugLog("%s End :Error %d\r\n", traits_.thread, error);
}

Armed HandWait(WorkerContext& c, const WaitRequest& request) {
  const DeviceRecord& r = c.record;
  unsigned char* wire = c.completion.wire;
  std::fill(std::begin(c.completion.wire), std::end(c.completion.wire), 0);
  DWORD returned = 0;
  if (RoadOf(r) == Road::Kernel) {
    if (DeviceIoControl(load(r.Handle), request.kernelCode, wire, request.kernelSize, wire, request.kernelSize,
                        &returned, &c.completion.overlapped))
      return Armed::Ready;
    return GetLastError() == ERROR_IO_PENDING ? Armed::Pending : Armed::Failed;
  }
  auto call = RoadOf(r) == Road::Virtual ? Bus().HalvikVmIoControl : Bus().KelbusIoControl;
  const DWORD result = call(static_cast<uint16_t>(r.BusKind), load(r.Handle), request.busCommand, wire, request.busSize,
                            wire, request.busSize, &returned, &c.completion.overlapped);
  if (result == ERROR_IO_PENDING) return Armed::Pending;
  return result == 0 ? Armed::Ready : Armed::Failed;
}

LONG StartWorker(uint16_t index, int slot, const WorkerFamily& family) {
  return StartWorker(index, slot, family, [] { return LONG{0}; });
}

void Deliver(const DeviceRecord& r, int slot, const char* thread, UINT message, const char* name, int16_t channel,
             int32_t lParam, WPARAM wParam) {
  DeviceRecord& record = const_cast<DeviceRecord&>(r);
  if (load(record.NotifyKind[slot]) == 1) {
    if (DebugLogOn()) WriteDebugLog("%s Callback %s :Param=%d\r\n", thread, name, lParam);
    XanCallBack proc = load(record.CallbackProc[slot]);
    if (proc != nullptr) proc(r.Id, static_cast<short>(message), channel, lParam, load(record.CallbackParam[slot]));
    return;
  }
  HWND window = load(record.NotifyWindow[slot]);
  if (window == nullptr || window == reinterpret_cast<HWND>(INVALID_HANDLE_VALUE)) return;
  if (DebugLogOn()) WriteDebugLog("%s PostMessage %s :Param=%d\r\n", thread, name, lParam);
  PostMessageA(window, message, wParam, static_cast<LPARAM>(lParam));
}

}  // namespace halvik
