// Starting and stopping an acquisition, and the hand-shake with the
// device's event thread around both.
#include <windows.h>
#include <outside/halvikdrv.h>

#include "ai_event_thread.h"
#include "ai_host_ring.h"
#include "ai_poll_thread.h"
#include "ai_wire.h"
#include "export_frame.h"
#include "halvik.h"
#include "parked_worker.h"
#include "transport.h"

namespace halvik::airun {
namespace {

namespace drv = halvikdrv;

// These are the sync-start timeouts: the first when the event thread does not park in time, the
// second when the polling thread does not.
constexpr LONG kStatusTimeOut = 12382;
constexpr LONG kStatusPollTimeOut = 12383;

// Picks the request by the device's road. The kernel road sends an empty block, the virtual road
// also names the device index, and the attached road sends an empty command record.
LONG sendStart(const DeviceRecord& r, uint16_t index) {
  switch (RoadOf(r)) {
    case Road::Kernel: {
      drv::AiBlock b;
      return SendKernel(r, drv::kAiStart, b.data(), b.size(), drv::ai::kStatus);
    }
    case Road::Virtual: {
      drv::WireRecord<kStartSizeVm> c;
      c.put<int16_t>(kStartIndex, static_cast<int16_t>(index));
      return SendCommand(r, drv::kCmdAiStart, c.data(), c.size());
    }
    case Road::Attached: {
      drv::WireRecord<kStartSizeBus> c;
      return SendCommand(r, drv::kCmdAiStart, c.data(), c.size());
    }
  }
  return 0;
}

struct Reading {
  LONG status;
  int32_t bits;
};
// Both roads return the request status and the status bits; XanStopAi reads bit 0x1 of those bits
// as a running run.
Reading readStatus(const DeviceRecord& r) {
  if (RoadOf(r) == Road::Kernel) {
    drv::AiBlock b;
    b.put<int16_t>(drv::ai::kGetFlag, 1);
    LONG status = SendKernel(r, drv::kAiStatus, b.data(), b.size(), drv::ai::kStatus);
    return {status, b.get<int32_t>(drv::ai::kStatusBits)};
  }
  drv::WireRecord<kValueSize> c;
  LONG status = SendCommand(r, drv::kCmdAiStatus, c.data(), c.size());
  return {status, c.get<int32_t>(kValue)};
}

LONG sendStop(const DeviceRecord& r) {
  // The stop carries 1 when events go by message and 0 when they go by callback (NotifyKind 1).
  const int32_t byMessage = load(const_cast<DeviceRecord&>(r).NotifyKind[kSlotAi]) != 1 ? 1 : 0;
  LONG status;
  if (RoadOf(r) == Road::Kernel) {
    drv::AiBlock b;
    b.put<int32_t>(drv::ai::kEventMask, byMessage);
    status = SendKernel(r, drv::kAiStop, b.data(), b.size(), drv::ai::kStatus);
  } else {
    drv::WireRecord<kValueSize> c;
    c.put<int32_t>(kValue, byMessage);
    status = SendCommand(r, drv::kCmdAiStop, c.data(), c.size());
  }
  // A device that has already stopped counts as success.
  return status == drv::kStatusAiAlreadyStopped ? 0 : status;
}

// The start without its frame's end line: 0 or the status to return. The
// event thread's mutex B (and the polling thread's C) is free while it is
// parked; a run still going keeps it.
LONG start(ExportFrame& frame) {
  DeviceRecord& r = frame.record();
  WorkerSlot events(frame.index(), kSlotAi), poller(frame.index(), kSlotAiPoll);
  // The event thread, and with a host ring the polling thread too, must be parked before the
  // start, or the call fails with kStatusWorkerBusy.
  if (!events.meetParked(kParkWaitMs)) return kStatusWorkerBusy;
  const bool ring = HostRingInUse(r);
  if (ring && !poller.meetParked(kParkWaitMs)) {
    events.letParkedGo();
    return kStatusWorkerBusy;
  }
  // When the driver refuses the start, the threads are released and the driver's status is
  // returned.
  if (LONG status = sendStart(r, frame.index()); status != 0) {
    events.letParkedGo();
    poller.letParkedGo();
    return status;
  }
  // With a host ring the polling thread watches the run, on a rewound ring.
  if (ring) {
    // The ring is rewound only after the driver accepts the start and before the polling thread
    // wakes, so the first round reads from word 0.
    RewindHostRing(r);
    if (LONG status = poller.startOrWake(AiPollFamily()); status != 0) {
      events.letParkedGo();
      return status;
    }
  }
  // The event thread starts last; a failure to start the polling thread releases only the event
  // thread.
  return events.startOrWake(AiEventFamily());
}

}  // namespace
}  // namespace halvik::airun

using namespace halvik;
using namespace halvik::airun;

DLL_EXPORT LONG WINAPI XanStartAi(short Id) {
  ExportFrame frame("XanStartAi");
  frame.start("Id=%d", Id);
  if (!frame.find(Id)) return kStatusNoDevice;
  if (LONG owner = frame.ownership(); owner != 0) return owner;
  return frame.end(start(frame));
}

DLL_EXPORT LONG WINAPI XanStartAiSync(short Id, LONG TimeOut) {
  ExportFrame frame("XanStartAiSync");
  frame.start("Id=%d, TimeOut=%d", Id, TimeOut);
  if (!frame.find(Id)) return kStatusNoDevice;
  if (LONG owner = frame.ownership(); owner != 0) return owner;
  if (LONG status = start(frame); status != 0) return frame.end(status);
  // A TimeOut of 0 waits without limit. Otherwise the limit applies to each of the two waits in
  // turn, so a ring run can wait up to twice TimeOut.
  const DWORD limit = TimeOut == 0 ? INFINITE : static_cast<DWORD>(TimeOut);
  if (!WorkerSlot(frame.index(), kSlotAi).waitParked(limit)) return frame.end(kStatusTimeOut);
  if (HostRingInUse(frame.record()) && !WorkerSlot(frame.index(), kSlotAiPoll).waitParked(limit))
    return frame.end(kStatusPollTimeOut);
  return frame.end(0);
}

DLL_EXPORT LONG WINAPI XanStopAi(short Id) {
  ExportFrame frame("XanStopAi");
  frame.start("Id=%d", Id);
  if (!frame.find(Id)) return kStatusNoDevice;
  if (LONG owner = frame.ownership(); owner != 0) return owner;
  DeviceRecord& r = frame.record();
  Reading reading = readStatus(r);
  if (reading.status != 0) return frame.end(reading.status);
  WorkerSlot events(frame.index(), kSlotAi);
  // With the running bit clear, the run is ending by itself and the call only waits for the event
  // thread to park. Otherwise stopInWait sends the stop, and a refused stop is returned to the
  // caller.
  if ((reading.bits & 0x1) == 0) {
    events.waitParked(kParkWaitMs);
  } else if (LONG status = events.stopInWait([&] { return sendStop(r); }); status != 0) {
    return frame.end(status);
  }
  // The result of the polling-thread wait is not checked, so a slow polling thread does not fail
  // the stop.
  WorkerSlot(frame.index(), kSlotAiPoll).waitParked(kParkWaitMs);
  return frame.end(0);
}
