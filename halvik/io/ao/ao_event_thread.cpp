/*
 * Implements the analog output's event worker family: arm hands the driver an event wait, fetch
 * reads the event reply and dispatch turns it into notifications. fetch reads the reply over the
 * kernel road or the bus road. readReply decodes the reply into an EventReply. dispatch walks the
 * event bits in kEvents order and calls Deliver for each event that is set and enabled. fetch's
 * result tells the worker what to do next: it parks when the reply's park flag is set and arms
 * again otherwise. A single constant AoFamily is shared through AoWorkerFamily.
 */
#include "ao_event_thread.h"

#include <outside/halvikdrv.h>

#include <algorithm>
#include <cstdio>

#include "ao_state.h"
#include "transport.h"
#include "worker_kinds.h"

namespace halvik::aoio {

namespace drv = halvikdrv;

namespace {

// Pairs one driver event bit with the window message and the name used when that event is
// delivered.
struct Event {
  UINT message;
  int32_t bit;
  const char* name;
};
// In the order they are raised for one event word.
constexpr Event kEvents[] = {
    {0x1020, drv::ao::kEventStart, "AOE_START"},        {0x1021, drv::ao::kEventRepeatEnd, "AOE_RPT_END"},
    {0x1023, drv::ao::kEventDataNumber, "AOE_DATA_NUM"}, {0x1027, drv::ao::kEventTransfer, "AOE_DATA_TSF"},
    {0x1022, drv::ao::kEventEnd, "AOE_END"},            {0x1025, drv::ao::kEventClockError, "AOE_SCERR"},
    {0x1026, drv::ao::kEventOutputError, "AOE_AOERR"},
};

// The decoded fetch reply; words holds event words only when list is set, and only the first count
// of them are valid.
struct EventReply {
  int32_t bits = 0, mask = 0, repeat = 0, times = 0, sampling = 0;
  int count = 0;
  int32_t words[drv::ao::kEventWordCapacity] = {};
  bool list = false, park = false;
  int16_t memoryType = 0;
};

// Reads every field at the offsets p gives; when hasList is false, count stays 0 and words stay
// zeroed.
template <std::size_t N>
void readReply(const drv::WireRecord<N>& w, const drv::rec::AoFetchPlaces& p, bool hasList, EventReply* f) {
  f->bits = w.template get<int32_t>(p.bits);
  f->mask = w.template get<int32_t>(p.mask);
  f->repeat = w.template get<int32_t>(p.repeat);
  f->times = w.template get<int32_t>(p.times);
  f->sampling = w.template get<int32_t>(p.sampling);
  f->list = w.template get<int16_t>(p.list) != 0;
  f->park = w.template get<int16_t>(p.park) != 0;
  f->memoryType = w.template get<int16_t>(p.memoryType);
  if (!hasList) return;
  // The driver's count is not trusted beyond the words the reply holds.
  f->count = static_cast<int>(std::min<uint32_t>(w.template get<uint32_t>(p.count), drv::ao::kEventWordCapacity));
  // Event words are consecutive int32 values, so word i sits at p.words + 4 * i.
  for (int i = 0; i < f->count; ++i) f->words[i] = w.template get<int32_t>(p.words + 4 * i);
}

// The device Id is cut to 16 bits before widening into WPARAM, so an Id of -1 arrives as 0xFFFF.
void notify(const DeviceRecord& r, const Event& e, int32_t lParam) {
  Deliver(r, kSlotAo, "AoEventThread", e.message, e.name, 0, lParam,
              static_cast<WPARAM>(static_cast<uint16_t>(r.Id)));
}

// An event is delivered only when its bit is set both in the word and in the reply's mask; events
// from one word go out in kEvents order.
void dispatch(const DeviceRecord& r, const EventReply& f) {
  auto one = [&](int32_t word) {
    for (const Event& e : kEvents) {
      if ((word & e.bit) == 0 || (f.mask & e.bit) == 0) continue;
      // lParam defaults to the sampling count; start sends 0, repeat end sends the repeat count,
      // and data-number sends times only under memory type 0, e.g. start and end set with sampling
      // 500 give lParam 0 then 500.
      int32_t lParam = f.sampling;
      if (e.bit == drv::ao::kEventStart) lParam = 0;
      if (e.bit == drv::ao::kEventRepeatEnd) lParam = f.repeat;
      if (e.bit == drv::ao::kEventDataNumber && f.memoryType == 0) lParam = f.times;
      notify(r, e, lParam);
    }
  };
  // Without a list the single bits word is dispatched; with one, each of the count words is
  // dispatched in order.
  if (!f.list) return one(f.bits);
  for (int i = 0; i < f.count; ++i) one(f.words[i]);
}

class AoFamily final : public WorkerFamily {
 public:
  constexpr AoFamily() : WorkerFamily(TraitsOf(WorkerKind::Ao)) {}

  Armed arm(WorkerContext& c) const override {
    constexpr WaitRequest kWait{drv::kAoEventWait, drv::kAoBlockSize, drv::kCmdAoEventWait, drv::rec::kAoWaitSize};
    // Both the kernel and the bus wait record must fit the completion's wire buffer, checked at
    // compile time.
    static_assert(kWait.kernelSize <= sizeof(Completion::wire) && kWait.busSize <= sizeof(Completion::wire));
    const Armed armed = HandWait(c, kWait);
    if (armed == Armed::Failed) traceEnd(3);
    return armed;
  }

  Fetched fetch(WorkerContext& c) const override {
    const DeviceRecord& r = c.record;
    EventReply f;
    if (RoadOf(r) == Road::Kernel) {
      drv::AoBlock b;
      // The event word count is zeroed before the block goes to the driver, so the reply's count
      // is the driver's own.
      b.put<int32_t>(drv::ao::kEventWordCount, 0);
      // Only kStatusDriverCall fails the fetch; any other status falls through and the block is
      // still read.
      if (SendKernel(r, drv::kAoEventFetch, b.data(), b.size(), drv::ao::kStatus) == kStatusDriverCall) {
        traceEnd(5);
        return Fetched::Failed;
      }
      readReply(b, drv::ao::kFetch, true, &f);
    } else {
      const bool vm = RoadOf(r) == Road::Virtual;
      // In and out lengths are the same road-specific size; the buffer is sized for the
      // virtual-machine record.
      const DWORD size = vm ? drv::rec::kAoFetchSizeVm : drv::rec::kAoFetchSizeBus;
      drv::WireRecord<drv::rec::kAoFetchSizeVm> w;
      LONG status = 0;
      if (BusCall(r, drv::kCmdAoEventFetch, w.data(), size, size, &status) != 0) {
        traceEnd(4);
        return Fetched::Failed;
      }
      // Only the virtual road reads the event word list; the bus reply is dispatched from its
      // single bits word.
      readReply(w, vm ? drv::rec::kAoFetchVm : drv::rec::kAoFetchBus, vm, &f);
    }
    dispatch(r, f);
    // Park when the reply's park flag is set, otherwise the worker arms another wait.
    return f.park ? Fetched::Park : Fetched::Again;
  }
};

const AoFamily kFamily;

}  // namespace

const WorkerFamily& AoWorkerFamily() { return kFamily; }

}  // namespace halvik::aoio
