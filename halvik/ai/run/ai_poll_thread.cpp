/*
 * Defines the worker family of the analog-input polling thread. Each round reads the driver's
 * event mask, event sampling times and status bits, sleeps one millisecond, then reads the ring
 * position with its lap, the channel count and the status again. Under Library().lock the stored
 * scan count and an overrun test decide whether to set the driver's overflow or count-reached bit
 * and deliver AIE_OFERR or AIE_DATA_NUM. AiPollState is shared with the event thread: fetch sets
 * kRoundSeen once the running bit is clear, WaitForPollRound waits for that value, and
 * EndPollRound resets it to 0.
 */
#include "ai_poll_thread.h"

#include <outside/halvikdrv.h>

#include "ai_host_ring.h"
#include "ai_readout.h"
#include "library_state.h"
#include "transport.h"
#include "worker_kinds.h"

namespace halvik::airun {

namespace drv = halvikdrv;

namespace {

// AiPollState takes this value once a round has seen the run stopped; states 1 and 2 step one
// toward it per round, so 1 reaches it after two rounds.
constexpr int16_t kRoundSeen = 3;

bool polling(const DeviceRecord& r) { return r.AiPollRun.load() == 1; }

// The value is copied out even on a nonzero status, so callers test the status before using it.
LONG getInt32(const DeviceRecord& r, DWORD code, std::size_t at, int32_t* value) {
  drv::AiBlock b;
  b.put<int16_t>(drv::ai::kGetFlag, 1);
  LONG status = SendKernel(r, code, b.data(), b.size(), drv::ai::kStatus);
  *value = b.get<int32_t>(at);
  return status;
}

// A set request (flag 0) that names one status bit; clear tells the driver whether to clear the
// bit or set it.
LONG changeStatusBit(const DeviceRecord& r, int32_t bit, bool clear) {
  drv::AiBlock b;
  b.put<int16_t>(drv::ai::kGetFlag, 0);
  b.put<int32_t>(drv::ai::kStatusBits, bit);
  b.put<int16_t>(drv::ai::kStatusBitClear, clear ? 1 : 0);
  return SendKernel(r, drv::kAiStatus, b.data(), b.size(), drv::ai::kStatus);
}

class PollFamily final : public WorkerFamily {
 public:
  constexpr PollFamily() : WorkerFamily(TraitsOf(WorkerKind::AiPoll)) {}

  Armed arm(WorkerContext&) const override { return Armed::Failed; }  // it watches by rounds

  // One look at the ring.
  Fetched fetch(WorkerContext& c) const override {
    DeviceRecord& r = c.record;
    int32_t mask = 0, times = 0, before = 0, memoryType = 0, status = 0;
    // The mask is registered with the delivery: by message or by callback.
    const DWORD registration = load(r.NotifyKind[kSlotAi]) == 1 ? drv::kAiCallBackEvent : drv::kAiEvent;
    if (getInt32(r, registration, drv::ai::kEventMask, &mask) != 0 ||
        getInt32(r, drv::kAiEventSamplingTimes, drv::ai::kEventSamplingTimes, &times) != 0 ||
        getInt32(r, drv::kAiStatus, drv::ai::kStatusBits, &before) != 0)
      return Fetched::Failed;
    Sleep(1);
    // A stop during the sleep, seen as AiPollRun no longer being 1, ends the fetch as Failed
    // before any more requests are sent.
    if (!polling(r)) return Fetched::Failed;
    RingPosition at;
    int16_t channels = 0;
    if (getInt32(r, drv::kAiMemoryType, drv::ai::kMemoryType, &memoryType) != 0 ||
        ReadRingPosition(r, &at, true) != 0 || ReadChannelCount(r, &channels) != 0 ||
        getInt32(r, drv::kAiStatus, drv::ai::kStatusBits, &status) != 0)
      return Fetched::Failed;

    EnterCriticalSection(&Library().lock);
    const int64_t count = RingScansLocked(r, channels, at.word, false);
    // The ring counts as overrun when the driver's lap is ahead of the library's lap count and its
    // write word has reached the read word, for example lap 3 against count 2 with write 50 and
    // read 40.
    const bool overrun = at.lap > static_cast<int32_t>(r.AiHostRingCount) &&
                         at.word >= static_cast<int32_t>(r.AiHostRingRead);
    if (r.AiPollState == 1 || r.AiPollState == 2) ++r.AiPollState;
    LeaveCriticalSection(&Library().lock);

    if (count >= 0) {
      // The overflow bit is set and the event raised only when the bit was clear before this
      // round, so one overrun is reported once until the bit is cleared.
      if (overrun && (before & drv::ai::kStatusOverflow) == 0) {
        changeStatusBit(r, drv::ai::kStatusOverflow, false);
        raise(r, 0x1004, "AIE_OFERR", mask, drv::ai::kFactorOverflow, count);
      }
      const bool wasReached = (before & drv::ai::kStatusCountReached) != 0;
      const bool reached = times > 0 && count >= times;
      // The count-reached bit follows the comparison both ways and is cleared when the count falls
      // below times again. The event fires only on the rising edge.
      if (reached != wasReached) changeStatusBit(r, drv::ai::kStatusCountReached, !reached);
      if (reached && !wasReached) raise(r, 0x1003, "AIE_DATA_NUM", mask, drv::ai::kFactorDataCount, count);
    }
    // While the running bit is set, another round follows; otherwise the round is marked seen and
    // the thread parks.
    if ((status & drv::ai::kStatusRunning) != 0) return Fetched::Again;
    EnterCriticalSection(&Library().lock);
    r.AiPollState = kRoundSeen;
    LeaveCriticalSection(&Library().lock);
    return Fetched::Park;
  }

 private:
  static void raise(const DeviceRecord& r, UINT message, const char* name, int32_t mask, int32_t bit,
                    int64_t count) {
    // Delivers only when the event's factor bit is in the registered mask, with the count as the
    // parameter and the device id as WPARAM.
    if ((mask & bit) != 0)
      Deliver(r, kSlotAi, "AiEventThread2", message, name, 0, static_cast<int32_t>(count), static_cast<WPARAM>(r.Id));
  }
};

const PollFamily kFamily;

}  // namespace

const WorkerFamily& AiPollFamily() { return kFamily; }

void WaitForPollRound(DeviceRecord& r, DWORD limitMs) {
  HANDLE thread = load(r.AiPollThread);
  // Each pass waits up to 1 ms on the thread handle, so limitMs bounds the wait in milliseconds. A
  // seen round, a stopped event thread, an invalid handle or an exited thread ends the wait early.
  for (DWORD waited = 0; waited < limitMs; ++waited) {
    EnterCriticalSection(&Library().lock);
    const bool seen = r.AiPollState == kRoundSeen;
    LeaveCriticalSection(&Library().lock);
    if (seen || r.ThreadRun[kSlotAi].load() != 1) return;
    if (!validHandle(thread) || WaitForSingleObject(thread, 1) == WAIT_OBJECT_0) return;
  }
}

void EndPollRound(DeviceRecord& r) {
  EnterCriticalSection(&Library().lock);
  r.AiPollState = 0;
  LeaveCriticalSection(&Library().lock);
}

}  // namespace halvik::airun
