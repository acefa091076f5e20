// The parked worker of a device's function: one persistent thread per
// device and slot that watches a run, reads and dispatches its events, and
// parks between runs. The input's event and polling threads, the output,
// the counters and the timers are each a row of traits (worker_kinds.h).
//
// Its handshake with the exports uses up to two mutexes and a wake event,
// all made by the worker and published in the slot's record fields:
//   mutex A  held by the worker except while it waits on the driver, so an
//            export that holds A knows the worker sits in that wait (only a
//            worker that hands the driver a wait has one);
//   mutex B  held by the worker except while it is parked;
//   wake     auto-reset; a start sets it to wake a parked worker.
// The I/O event (manual reset) is the completion event of the wait.
//
// The worker looks at the slot's run flag after every wake, so the close
// (EndEventThreads) ends it wherever it waits: it clears the flag, sets
// the I/O and wake events, and joins it within its bounded rounds.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "device_record.h"
#include "event_threads.h"
#include "shared_fields.h"

namespace halvik {

inline constexpr LONG kStatusResumeFailed = -2;
inline constexpr LONG kStatusWakeFailed = -1;
inline constexpr LONG kStatusWorkerBusy = 20002;    // a worker that does not park in time

// How long a start waits for a parked worker, and for a new or woken one to
// begin watching its run (a few milliseconds on an idle machine).
inline constexpr DWORD kParkWaitMs = 5000;
inline constexpr DWORD kArmWaitMs = 3000;
// How long a stop waits for the worker to hand over mutex A.
inline constexpr DWORD kMutexAWaitMs = 1000;

// What names the worker's I/O event (the others carry the thread id).
enum class NameKey : uint8_t { TableIndex, ThreadHandle, ThreadId };

// How a worker watches its run: by a wait it hands the driver, woken by the
// I/O event, or by rounds of its own between which it looks at the flag.
enum class Watch : uint8_t { DriverWait, Rounds };

// Which record fields a worker sets to -1 as it ends. The close sets the
// events while it ends the worker; a worker whose fields the next start
// reads only after a failure leaves them to the close otherwise.
enum class Cleared : uint8_t { Always, AfterFailure };

// A worker kind's names, error numbers and ways, as its traces and objects
// show them.
struct WorkerTraits {
  const char* thread;             // "CntEventThread": its trace lines start with it
  const char* ioEvent = nullptr;  // "XANCNTEVENT%X"; none for rounds
  NameKey ioEventKey = NameKey::TableIndex;
  const char* mutexA = nullptr;   // "XANCNTMUTEXA%X", with the thread id; none for rounds
  const char* mutexB;
  const char* waitEvent;
  int errorMutexA = 0;    // "<thread> End :Error %d" when that object cannot be made
  int errorMutexB;
  int errorWaitEvent;
  int errorPark = 0;      // mutex B could not be released when parking; 0: no line
  Watch watch = Watch::DriverWait;
  bool tracesStart = true;  // "<thread> Start :*Index=%d"
  Cleared mutexesCleared = Cleared::Always;
  Cleared eventsCleared = Cleared::Always;
  // A fetch after which the run flag is down (a callback closed the device):
  // the worker ends at once, or goes on to its next wait or park, which
  // then ends it.
  bool endsWhenStoppedInFetch = true;
  // The start's status when the worker has not begun watching within
  // kArmWaitMs (it may still begin later); never 0, since the caller would
  // then wait for callbacks of a run nobody watches.
  LONG notWatchingInTime = kStatusWorkerBusy;
};

// The wait of a worker and the bytes it uses. It belongs to the device and
// slot for the whole process, so a completion that comes late still writes
// into live memory.
struct Completion {
  OVERLAPPED overlapped{};
  alignas(8) unsigned char wire[2240] = {};
};

struct WorkerContext {
  DeviceRecord& record;
  uint16_t index;   // the record's table index
  int slot;         // kSlotAo, kSlotCnt0 ...
  Completion& completion;
  bool pending = false;  // the driver still holds the wait
};

enum class Armed : uint8_t {
  Pending,  // the driver holds the wait; its completion sets the I/O event
  Ready,    // answered at once: events are there
  Failed,   // the worker ends (the family has traced why)
};
enum class Fetched : uint8_t {
  Again,   // wait for more, or go round again
  Park,    // the run is over
  Failed,  // the worker ends (the family has traced why)
};

// What a family supplies: handing the driver the wait, and reading and
// dispatching what came. Both run on the worker with mutex A held; a
// worker that goes by rounds is never asked to arm, and its fetch is one
// round.
class WorkerFamily {
 public:
  explicit constexpr WorkerFamily(const WorkerTraits& traits) : traits_(traits) {}
  const WorkerTraits& traits() const { return traits_; }
  // "<thread> End :Error <error>": why the worker ends.
  void traceEnd(int error) const;

  // The I/O event is reset and set into completion.overlapped before.
  virtual Armed arm(WorkerContext& c) const = 0;
  virtual Fetched fetch(WorkerContext& c) const = 0;

 protected:
  ~WorkerFamily() = default;

 private:
  const WorkerTraits& traits_;
};

// A wait request that carries nothing but its size: the kernel driver's
// code and block size, the sibling libraries' command and record size.
struct WaitRequest {
  DWORD kernelCode;
  DWORD kernelSize;
  DWORD busCommand;
  DWORD busSize;
};
// Zeroes the completion's wire and hands the driver the wait over the
// device's road; Failed (untraced) when the driver neither took it nor
// answered it, since such a wait would never wake the worker.
Armed HandWait(WorkerContext& c, const WaitRequest& request);

// One worker slot of a device, as the exports meet it.
class WorkerSlot {
 public:
  // `slot` is a function slot, or kSlotAiPoll.
  WorkerSlot(uint16_t index, int slot);

  // A live worker (an ended one is closed and forgotten first).
  bool alive();
  // Takes mutex B of a live worker once it is parked, waiting at most
  // limitMs; true with B held (see startOrWake and letParkedGo), or when no
  // worker lives. True at once, with nothing held, on the worker's own
  // thread (from its callback), which could never see itself park.
  bool meetParked(DWORD limitMs);
  // Gives back the mutex B that meetParked took, when it took one.
  void letParkedGo();
  // Sets the run flag, then creates the worker (suspended, raised to the
  // highest priority, resumed) or wakes the parked one whose mutex B
  // meetParked took. Waits up to kArmWaitMs until the worker has begun to
  // watch the run. 0, 10005, -2 (not resumed), -1 (B not handed over),
  // 20002 for a live worker whose B meetParked did not take, or the
  // family's notWatchingInTime.
  // Called from the worker's own callback it answers 0 at once: the worker
  // watches the new run in place of parking once the callback returns.
  LONG startOrWake(const WorkerFamily& family);

  // Mutex A of a live worker, at most limitMs (also while the worker is
  // still making it); false when none was taken.
  bool takeMutexA(DWORD limitMs);
  void releaseMutexA();
  // Waits at most limitMs for a live worker to park and lets B go again:
  // false when it did not park in time. From the worker's own callback it
  // cancels a start that callback made.
  bool waitParked(DWORD limitMs);

  // The stop of a running worker: sendStop's request goes out with mutex A
  // held when the worker hands it over within kMutexAWaitMs (without it
  // otherwise), and A goes back on every path, or the worker would never
  // fetch again. An accepted stop then gives the worker kParkWaitMs to
  // park; one that does not leaves the result alone. sendStop's status.
  template <class SendStop>
  LONG stopInWait(SendStop sendStop) {
    const bool held = takeMutexA(kMutexAWaitMs);
    const LONG status = sendStop();
    if (held) releaseMutexA();
    if (status == 0) waitParked(kParkWaitMs);
    return status;
  }

  // How many times the worker has begun to watch: each wait handed to the
  // driver, or each run a worker that goes by rounds took up.
  uint32_t arms() const;

 private:
  // Whether the calling thread is this slot's worker, in its callback.
  bool calledByWorker() const;

  uint16_t index_;
  int slot_;
  DeviceRecord& r_;
  bool heldB_ = false;
};

// The whole start of a family's run: meets a parked worker first (20002,
// with nothing sent, when a live one does not park within kParkWaitMs), so
// that the worker it wakes watches the run its request starts, never one
// that request cut short under it; then sendStart, whose failure is
// returned with the worker left parked; then startOrWake.
template <class SendStart>
LONG StartWorker(uint16_t index, int slot, const WorkerFamily& family, SendStart sendStart) {
  WorkerSlot worker(index, slot);
  if (!worker.meetParked(kParkWaitMs)) return kStatusWorkerBusy;
  if (const LONG status = sendStart(); status != 0) {
    worker.letParkedGo();
    return status;
  }
  return worker.startOrWake(family);
}
// The same for a run whose start request has gone out already.
LONG StartWorker(uint16_t index, int slot, const WorkerFamily& family);

// Calls the slot's callback (never a null one) or posts to its window;
// neither 0 nor -1 is a window. The trace line is "<thread> Callback <name>
// :Param=%d" or "<thread> PostMessage <name> :Param=%d".
void Deliver(const DeviceRecord& record, int slot, const char* thread, UINT message, const char* name,
             int16_t channel, int32_t lParam, WPARAM wParam);

}  // namespace halvik
