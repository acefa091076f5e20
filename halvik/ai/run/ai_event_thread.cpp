/*
 * Runs the analog input's event worker: arm hands the driver a wait request, and fetch reads the
 * event reply over the device's road and raises its events. Fetch answers Park when the reply
 * flags the end and Again otherwise, so the worker keeps waiting until then. Each factor word,
 * from the reply's list when it has one or else the single factor, raises every event in kEvents
 * whose bit is both set and masked. With a host ring in use, the sampling count comes from the
 * ring, and the end event is delivered between waiting for and ending a poll round.
 */
#include "ai_event_thread.h"

#include <outside/halvikdrv.h>

#include <algorithm>

#include "ai_host_ring.h"
#include "ai_poll_thread.h"
#include "ai_wire.h"
#include "transport.h"
#include "worker_kinds.h"

namespace halvik::airun {

namespace drv = halvikdrv;

namespace {

// How long the end of a run waits for the polling thread's last round.
constexpr DWORD kPollRoundMs = 1000;

struct Event {
  UINT message;
  int32_t bit;
  const char* name;
};
// In the order they are raised for one factor word.
constexpr Event kEvents[] = {
    {0x1000, 0x2, "AIE_START"},      {0x1001, 0x10, "AIE_RPT_END"},   {0x1003, 0x80, "AIE_DATA_NUM"},
    {0x1007, 0x100, "AIE_DATA_TSF"}, {0x1004, 0x10000, "AIE_OFERR"},  {0x1002, 0x20, "AIE_END"},
    {0x1005, 0x20000, "AIE_SCERR"},  {0x1006, 0x40000, "AIE_AIERR"},
};

struct EventReply {
  int32_t mask = 0, factor = 0, sampling = 0, repeat = 0;
  int count = 0;
  int32_t list[kFetchListMax] = {};
  bool end = false;
};

class AiFamily final : public WorkerFamily {
 public:
  constexpr AiFamily() : WorkerFamily(TraitsOf(WorkerKind::AiEvent)) {}

  Armed arm(WorkerContext& c) const override {
    constexpr WaitRequest kWait{drv::kAiEventWait, drv::kAiBlockSize, drv::kCmdAiEventWait, kWaitSize};
    // Both wait requests must fit the completion's wire buffer that receives them.
    static_assert(kWait.kernelSize <= sizeof(Completion::wire) && kWait.busSize <= sizeof(Completion::wire));
    const Armed armed = HandWait(c, kWait);
    if (armed == Armed::Failed) traceEnd(6);
    return armed;
  }

  Fetched fetch(WorkerContext& c) const override {
    EventReply f;
    if (!read(c.record, &f)) return Fetched::Failed;
    dispatch(c.record, f);
    return f.end ? Fetched::Park : Fetched::Again;
  }

 private:
  bool read(const DeviceRecord& r, EventReply* f) const {
    const Road road = RoadOf(r);
    if (road == Road::Kernel) {
      drv::AiBlock b;
      b.put<int32_t>(kFetchListCount, 0);
      if (SendKernel(r, drv::kAiEventFetch, b.data(), b.size(), drv::ai::kStatus) != 0) {
        traceEnd(5);
        return false;
      }
      f->mask = b.get<int32_t>(drv::ai::kEventMask);
      f->factor = b.get<int32_t>(kFetchFactor);
      f->sampling = b.get<int32_t>(drv::ai::kSamplingCount);
      f->repeat = b.get<int32_t>(drv::ai::kRepeatCount);
      // The clamp keeps a bad count from reading past the list.
      f->count = std::clamp(b.get<int32_t>(kFetchListCount), 0, kFetchListMax);
      for (int i = 0; i < f->count; ++i) f->list[i] = b.get<int32_t>(kFetchList + 4 * i);
      f->end = b.get<int16_t>(kFetchEnd) != 0;
      return true;
    }
    drv::WireRecord<kFetchSizeVm> rec;
    // A virtual device answers the larger record; the bus road answers a shorter one.
    const DWORD size = road == Road::Virtual ? kFetchSizeVm : kFetchSizeBus;
    if (SendCommand(r, drv::kCmdAiEventFetch, rec.data(), size) != 0) {
      traceEnd(4);
      return false;
    }
    f->mask = rec.get<int32_t>(kBusMask);
    f->factor = rec.get<int32_t>(kBusFactor);
    f->sampling = rec.get<int32_t>(kBusSampling);
    f->repeat = rec.get<int32_t>(kBusRepeat);
    // The bus road gives no list, so a count of 0 makes dispatch use the single factor.
    f->count = road == Road::Virtual ? std::clamp(rec.get<int32_t>(kBusListCount), 0, kFetchListMax) : 0;
    for (int i = 0; i < f->count; ++i) f->list[i] = rec.get<int32_t>(kBusList + 4 * i);
    f->end = rec.get<int16_t>(kBusEnd) != 0;
    return true;
  }

  static void dispatch(const DeviceRecord& record, const EventReply& f) {
    DeviceRecord& r = const_cast<DeviceRecord&>(record);
    // With a host ring the driver's count is not the reader's: the ring says
    // what is stored.
    const bool ring = HostRingInUse(r);
    int32_t sampling = f.sampling;
    LONG ringCount = 0;
    if (ring && HostRingSamplingCount(r, &ringCount) == 0) sampling = ringCount;
    auto one = [&](int32_t factor) {
      for (const Event& e : kEvents) {
        if ((factor & e.bit) == 0 || (f.mask & e.bit) == 0) continue;
        // Before the end event is raised on a ring, the worker waits up to 1000 ms for the polling
        // thread's last round, and ends the round after delivery.
        if (e.bit == drv::ai::kFactorEnd && ring) WaitForPollRound(r, kPollRoundMs);
        // The start event carries 0, the 0x10 event the repeat count, and every other event the
        // sampling count.
        const int32_t lParam = e.bit == 0x2 ? 0 : e.bit == 0x10 ? f.repeat : sampling;
        Deliver(r, kSlotAi, "AiEventThread", e.message, e.name, 0, lParam, static_cast<WPARAM>(r.Id));
        if (e.bit == drv::ai::kFactorEnd && ring) EndPollRound(r);
      }
    };
    if (f.count > 0) {
      for (int i = 0; i < f.count; ++i) one(f.list[i]);
    } else {
      one(f.factor);
    }
  }
};

// The single instance that AiEventFamily returns.
const AiFamily kFamily;

}  // namespace

const WorkerFamily& AiEventFamily() { return kFamily; }

}  // namespace halvik::airun
