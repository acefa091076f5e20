// Board-memory input: the set-up (0x0C), the start a wait makes, the
// interrupt-time step, the status (0x88) and reading the memory (0x10).
// The board samples into its own memory; the driver sets it up, follows
// its state and reads what it holds.
#include <atomic>

#include "handlers.h"
#include "input/common.h"
#include "registers/port_access.h"
#include "registers/xan_registers.h"
#include "types/board_types.h"

namespace morvel00 {

namespace {

// Largest 24-bit count; repeat, samples-per-channel and delay counts above it are refused.
constexpr int32_t kMax24 = 0xFFFFFF;
// Interrupt factor bits, tested against the factor word the handler loads from rec->lastFactor.
constexpr uint16_t kFactorEnd = 0x0001;
constexpr uint16_t kFactorRead = 0x0004;
constexpr uint16_t kFactorFull = 0x0008;
constexpr uint16_t kFactorError = 0x0080;

bool ZeroOrOne(int32_t v) { return v == 0 || v == 1; }

// Returns the first failing check in this fixed order, so the order decides which error the caller
// sees. The caller has already bounded n to 1..kListPositions and checked every list entry against
// the board's channel count.
int16_t CheckRequest(const XanBoardRecord* rec, const XanInpBdMemRecord& r, const uint16_t* list) {
  const int n = r.channelCount;
  const int mode = r.mode;
  const BoardType type = BoardTypeOf(rec->boardType[0]);
  // Scan clock values from 0 up to the board type's floor are refused.
  if (r.scanClock >= 0 && r.scanClock <= type.scanClock.floor) return XAN_E_SCAN_CLOCK;
  if (r.samplingClock != -1) {
    // Sixty-four bits, so the product cannot wrap. With scanClock 9 and four channels, least = 10
    // * 4 - 1 = 39, so a sampling clock of 38 is refused.
    const int64_t least = (int64_t{r.scanClock} + 1) * n - 1;
    if (r.samplingClock < least || r.samplingClock > 0xFFFFFFF) return XAN_E_SAMPLING_CLOCK;
  }
  if (!ZeroOrOne(r.clockSource)) return XAN_E_CLOCK_SOURCE;
  if (r.triggerSource < 0 || r.triggerSource > 6) return XAN_E_TRIGGER_SOURCE;
  // Trigger source 3 needs a scan of at least two channels.
  if (r.triggerSource == 3 && n == 1) return XAN_E_CHANNEL_COUNT;
  if (!ZeroOrOne(r.memoryRing)) return XAN_E_RING;
  if (r.repeatCount != -1 && (r.repeatCount < 0 || r.repeatCount > kMax24)) return XAN_E_REPEAT;
  const bool endlessSamples = r.samplesPerChannel == -1;
  // -1 samples (a free run) is accepted only in mode 4; any finite count must lie in 1..kMax24.
  if (endlessSamples ? mode != 4 : (r.samplesPerChannel < 1 || r.samplesPerChannel > kMax24)) return XAN_E_SAMPLES;
  // Delay is checked only for finite samples outside mode 4.
  if (mode != 4 && !endlessSamples && (r.delayCount < 0 || r.delayCount > kMax24)) return XAN_E_DELAY;
  // Modes 0 and 1 take an edge; modes 2 and 3 take a direction, a channel and levels.
  if (mode <= 1 && !ZeroOrOne(r.triggerEdge)) return XAN_E_TRIGGER_EDGE;
  if (mode == 2 || mode == 3) {
    if (!ZeroOrOne(r.triggerDirection)) return XAN_E_TRIGGER_DIRECTION;
    bool listed = false;
    // The trigger channel must be one of the scanned channels; repeats in the list do no harm.
    for (int i = 0; i < n; ++i) listed = listed || list[i] == r.triggerChannel;
    if (!listed) return XAN_E_TRIGGER_CHANNEL;
    if (type.has(kTwelveBit) && (r.triggerLevel1 > 4095 || r.triggerLevel2 > 4095)) return XAN_E_TRIGGER_LEVEL;
  }
  if (!XanMessageValid(r.messageA) || !XanMessageValid(r.messageB)) return XAN_E_MESSAGE;
  return XAN_OK;
}

// Builds the AI function word from the request's fields. For example, mode 0 with ring, three
// channels, edge 1 and repeat -1 gives enable | ring | scan list | external start | start edge |
// endless.
uint16_t FunctionWord(const XanInpBdMemRecord& r) {
  uint16_t w = kFunctionEnable;
  if (r.memoryRing == 1) w |= kFunctionRing;
  if (r.clockSource == 1) w |= kFunctionExternalClock;
  if (r.channelCount > 1) w |= kFunctionScanList;
  // With -1 no sampling clock is written (see ProgramBoard), and the board samples back to back.
  if (r.samplingClock == -1) w |= kFunctionBackToBack;
  const bool edge = r.triggerEdge == 1;
  switch (r.mode) {
    case 0:
      w |= kFunctionExternalStart;
      if (edge) w |= kFunctionStartEdge;
      if (r.repeatCount == -1) w |= kFunctionEndless;
      break;
    case 1:
      w |= kFunctionExternalStop;
      if (edge) w |= kFunctionStopEdge;
      break;
    case 2:
      w |= kFunctionStartLevel;
      break;
    case 3:
      w |= kFunctionStopLevel;
      break;
    default:
      // A free run records until it is stopped.
      if (r.samplesPerChannel == -1) w |= kFunctionExternalStop;
      break;
  }
  return w;
}

// Indexed by trigger source, which CheckRequest keeps to 0..6, inside the seven entries. A ring
// acquisition also ORs the full-memory bit into the mask.
uint16_t TriggerMask(int16_t source, int16_t ring) {
  static constexpr uint16_t kMasks[7] = {0xFFFF, 0xFF72, 0xFF66, 0xFB76, 0xFF76, 0xFF76, 0xFF76};
  uint16_t mask = kMasks[source];
  if (ring == 1) mask |= kFactorFull;
  return mask;
}

// Uses the inputCount and firstChannel that ProgramBoard stores: a multi-channel start takes the
// count, a single start takes the channel.
void StartConversion(XanBoardRecord* rec) {
  if (rec->inputCount > 1) {
    XanExStartAIMulti(rec->ioBase[0], static_cast<uint8_t>(rec->inputCount));
  } else {
    XanExStartAISingle(rec->ioBase[0], static_cast<uint8_t>(rec->firstChannel));
  }
}

// Carries the arguments through XanSync's context pointer; list points into the caller's stack
// array.
struct SetUp {
  XanBoardRecord* rec;
  XanInpBdMemRecord* r;
  const uint16_t* list;
};

// Everything the board gets, once every check has passed: a rejected
// request must leave a running acquisition's memory alone.
BOOLEAN ProgramBoard(PVOID context) {
  auto* c = static_cast<SetUp*>(context);
  XanBoardRecord* rec = c->rec;
  XanInpBdMemRecord& r = *c->r;
  const uint16_t base = rec->ioBase[0];

  uint16_t status = 0;
  // Status bit 0x80 is the one FollowState treats as an error, so a board left in that state is
  // initialised before it is reprogrammed.
  XanExGetStatus(base, &status);
  if (status & 0x80) XanExInitialize(base);
  // Delay and repeat are zeroed first, so modes that never set them do not keep counts from an
  // earlier setup.
  XanExResetMemory(base);
  XanExSetDelayNum(base, 0);
  XanExSetStartTrgRptNum(base, 0);

  // The word is built from the request as asked: a free run (-1) must reach
  // the board as one, before the count below stands in for it.
  const uint16_t functionWord = FunctionWord(r);
  // Free-run count of 500 scans per channel; it becomes rec->scans, the bound PlaceRead uses.
  if (r.mode == 4 && r.samplesPerChannel == -1) r.samplesPerChannel = 500;
  rec->kind = kKindBoardMemory;
  // Release stores pair with the acquire loads in the interrupt handler and the status paths.
  std::atomic_ref<uint16_t>(rec->state).store(XAN_STATE_FINISHED, std::memory_order_release);
  std::atomic_ref<uint32_t>(rec->count).store(0, std::memory_order_release);
  rec->firstChannel = c->list[0];
  rec->inputCount = static_cast<uint16_t>(r.channelCount);
  rec->scans = static_cast<uint32_t>(r.samplesPerChannel);
  rec->delayCount = static_cast<uint32_t>(r.delayCount);
  // A repeat of -1 becomes 0xFFFFFFFF here, which PlaceRead takes as endless.
  rec->startRepeat = static_cast<uint32_t>(r.repeatCount);
  rec->memoryRing = static_cast<uint16_t>(r.memoryRing);
  rec->memoryMode = static_cast<uint16_t>(r.mode);
  rec->triggerSource = static_cast<uint16_t>(r.triggerSource);
  rec->triggerAddress = 0;
  rec->started = 0;
  rec->completeByDpc = 0;
  rec->windowA = r.windowA;
  rec->messageA = r.messageA;
  rec->windowB = r.windowB;
  rec->messageB = r.messageB;
  rec->reserved = r.reserved;

  XanExSetAIFunction(base, functionWord);
  XanExSetAIChannel(base, c->list, static_cast<uint8_t>(r.channelCount));
  // The clocks arrive as register values.
  regs::Put(base, regs::kScanClock, static_cast<uint16_t>(r.scanClock));
  if (r.samplingClock != -1) regs::Put(base, regs::kSamplingClock, static_cast<uint32_t>(r.samplingClock));
  // Repeat is written only in mode 0; other modes keep the zero written above.
  if (r.mode == 0 && r.repeatCount != -1) XanExSetStartTrgRptNum(base, static_cast<uint32_t>(r.repeatCount));
  XanExSetSamplingNum(base, rec->scans);
  const auto delay = static_cast<uint32_t>(r.delayCount);
  const auto direction = static_cast<uint8_t>(r.triggerDirection);
  const auto channel = static_cast<uint8_t>(r.triggerChannel);
  // Modes 0 and 2 delay after a start trigger, modes 1 and 3 set the delay count, and the level
  // modes also program the level trigger. Mode 4 sets neither.
  switch (r.mode) {
    case 0:
      XanExSetTrgDlyNum(base, delay);
      break;
    case 1:
      XanExSetDelayNum(base, delay);
      break;
    case 2:
      XanExSetTrgLevelStart(base, direction, channel, r.triggerLevel1, r.triggerLevel2);
      XanExSetTrgDlyNum(base, delay);
      break;
    case 3:
      XanExSetTrgLevelStop(base, direction, channel, r.triggerLevel1, r.triggerLevel2);
      XanExSetDelayNum(base, delay);
      break;
    default:
      break;
  }

  // Source 0 starts at once. Other sources leave the state FINISHED and started 0, arm the
  // interrupt and wait for XanStartBdMemConversion.
  if (r.triggerSource == 0) {
    rec->started = 1;
    std::atomic_ref<uint16_t>(rec->state).store(XAN_STATE_STARTED, std::memory_order_release);
    StartConversion(rec);
    return TRUE;
  }
  const auto line = static_cast<uint8_t>(rec->interruptLine);
  if (rec->machineType == 0) {
    XanExSetIntLevelPC(base, line);
  } else {
    XanExSetIntLevel98(base, line);
  }
  XanExSetIntLevelPC(base, 9);
  // Pending factors are cleared before the mask opens.
  XanExResetIntRegister(base, 0xFFFF);
  // Kept so ReadMemory can restore this mask after a read.
  rec->savedMask = TriggerMask(r.triggerSource, r.memoryRing);
  XanExSetIntMask(base, rec->savedMask);
  return TRUE;
}

}  // namespace

// Checks in order: busy, mode, channel count, list copy, each channel, then CheckRequest. Refusals
// go in r.result with STATUS_SUCCESS, and the board is left untouched. Only a failed list copy
// returns its own NTSTATUS.
NTSTATUS GpdIoctlInpBdMem(XanCall& call) {
  XanInpBdMemRecord& r = call.request->bdMem;
  XanBoardRecord* rec = call.rec;
  r.result = XAN_OK;
  const int n = r.channelCount;
  uint16_t list[kListPositions];
  if (XanBusy(rec)) {
    r.result = XAN_E_BUSY;
  } else if (r.mode < 0 || r.mode > 4) {
    r.result = XAN_E_MODE;
  } else if (n < 1 || n > rec->inputChannels[0] || n > static_cast<int>(kListPositions)) {
    r.result = XAN_E_CHANNEL_COUNT;
  } else {
    const NTSTATUS copied = XanCopyCallerList(r.channelListAddress, n, list);
    if (!NT_SUCCESS(copied)) return copied;
    // Stops at the first channel at or beyond the board's channel count.
    for (int i = 0; i < n && r.result == XAN_OK; ++i) {
      if (list[i] >= rec->inputChannels[0]) r.result = XAN_E_CHANNEL;
    }
    if (r.result == XAN_OK) r.result = CheckRequest(rec, r, list);
  }
  if (r.result != XAN_OK) return STATUS_SUCCESS;
  SetUp setUp{rec, &r, list};
  // ProgramBoard runs through XanSync while setUp and list still live on this stack.
  XanSync(rec, ProgramBoard, &setUp);
  return STATUS_SUCCESS;
}

// The same start as trigger source 0, run through XanSync with the record as its context.
void XanStartBdMemConversion(XanBoardRecord* rec) {
  XanSync(
      rec,
      [](PVOID context) -> BOOLEAN {
        StartConversion(static_cast<XanBoardRecord*>(context));
        return TRUE;
      },
      rec);
}

// Decides the state from the loaded factor: error first, then full memory (only in modes 0, 2 and
// 4), then end (unless STOPPED). It acts on the resulting state and queues kWaitInput. With factor
// 0x0009 in mode 2 the state becomes MEMORY_16; in mode 1 it becomes FINISHED.
BOOLEAN InpBdMemHandler(XanBoardRecord* rec) {
  const uint16_t base = rec->ioBase[0];
  rec->completeByDpc = 1;
  const uint16_t factor = std::atomic_ref<uint16_t>(rec->lastFactor).load(std::memory_order_acquire);
  std::atomic_ref<uint16_t> state(rec->state);
  if (factor & kFactorError) {
    state.store(XAN_STATE_MEMORY_17, std::memory_order_release);
  } else if ((factor & kFactorFull) && rec->memoryMode % 2 == 0) {
    state.store(XAN_STATE_MEMORY_16, std::memory_order_release);
  } else if ((factor & kFactorEnd) && state.load(std::memory_order_relaxed) != XAN_STATE_STOPPED) {
    state.store(XAN_STATE_FINISHED, std::memory_order_release);
  }
  // The state switched on is the one after the update above; STARTED means no factor bit changed
  // it.
  switch (state.load(std::memory_order_relaxed)) {
    case XAN_STATE_FINISHED:
      XanExGetTrggerAddress(base, &rec->triggerAddress);
      // All bits masked, so ReadMemory restores a closed mask after the end.
      rec->savedMask = 0xFFFF;
      break;
    case XAN_STATE_STARTED:
      XanExResetIntRegister(base, 0xFFFF);
      break;
    case XAN_STATE_MEMORY_16:
      rec->savedMask = 0xFFFF;
      XanExSetIntMask(base, 0xFFFF);
      break;
    case XAN_STATE_MEMORY_17:
      rec->savedMask = 0xFFFF;
      break;
    default:
      break;
  }
  XanQueueEvent(rec, kWaitInput);
  return TRUE;
}

// Copies the stored notify fields and the state; started is cleared once the state reads FINISHED
// or STOPPED.
NTSTATUS GpdIoctlGetIntStsMem(XanCall& call) {
  XanNotifyStatusRecord& r = call.request->notifyStatus;
  XanBoardRecord* rec = call.rec;
  r.windowA = rec->windowA;
  r.messageA = rec->messageA;
  r.windowB = rec->windowB;
  r.messageB = rec->messageB;
  r.reserved = rec->reserved;
  const uint16_t state = std::atomic_ref<uint16_t>(rec->state).load(std::memory_order_acquire);
  r.state = static_cast<int16_t>(state);
  if (state == XAN_STATE_FINISHED || state == XAN_STATE_STOPPED) rec->started = 0;
  return STATUS_SUCCESS;
}

// ---- reading the board memory ------------------------------------------------

namespace {

// Context for ReadMemory: result holds the XAN answer and copied the output's NTSTATUS; both
// default to success.
struct ReadBuf {
  XanBoardRecord* rec;
  XanReadBufRecord* r;
  int16_t result = XAN_OK;
  NTSTATUS copied = STATUS_SUCCESS;
};

// Whole scans between R and W, across the wrap.
int64_t ScansHeld(const XanBoardRecord* rec, uint32_t r, uint32_t w) {
  // With 1000 samples of memory, R = 900, W = 100 and four channels: 1000 - 900 + 100 = 200
  // samples, 50 scans; a partial scan is dropped.
  const int64_t samples = w >= r ? int64_t{w} - r : int64_t{XanMemorySamples(rec)} - r + w;
  return samples / rec->inputCount;
}

// Where the read starts, or the answer that refuses it; 64-bit throughout,
// so that no product of the record's counts wraps.
int16_t PlaceRead(XanBoardRecord* rec, const XanReadBufRecord& q) {
  const uint16_t base = rec->ioBase[0];
  const int64_t n = rec->inputCount;
  const int64_t s = rec->scans;
  const int64_t start = q.startPosition;
  const int64_t scans = q.scans;
  const bool ring = rec->memoryRing == 1;
  uint32_t r = 0, w = 0;
  // R is read once for every mode; W only when heldFromR is needed.
  XanExGetReadAddress(base, &r);
  // Bounds scans by what lies between R and W; the start position plays no part.
  auto heldFromR = [&]() -> int16_t {
    XanExGetWriteAddress(base, &w);
    return scans < 1 || scans > ScansHeld(rec, r, w) ? XAN_E_SCANS : XAN_OK;
  };
  // Start must lie in [0, end) and scans fit before end: with end 100 and start 90, at most 10
  // scans.
  auto within = [&](int64_t end) -> int16_t {
    if (start < 0 || start >= end) return XAN_E_START_POSITION;
    return scans < 1 || scans > end - start ? XAN_E_SCANS : XAN_OK;
  };
  switch (rec->memoryMode) {
    case 0:
    case 2: {
      const bool endless = rec->startRepeat == 0xFFFFFFFFu;
      // Total scans over all passes: repeat 2 with 500 scans gives 1500.
      const int64_t passes = (int64_t{rec->startRepeat} + 1) * s;
      if (ring) {
        if (start < 0 || (!endless && start >= passes)) return XAN_E_START_POSITION;
        if (!endless && (scans < 1 || scans > passes - start)) return XAN_E_SCANS;
        if (endless && scans < 1) return XAN_E_SCANS;
        XanExSetReadAddress(base, static_cast<uint32_t>(start * n));
        return XAN_OK;
      }
      if (endless) return heldFromR();
      // Without a ring the bound is the passes minus the scans already behind R: 1500 passes, R =
      // 400 and four channels allow up to 1400.
      return scans < 1 || scans > passes - r / n ? XAN_E_SCANS : XAN_OK;
    }
    case 1:
    case 3: {
      if (!ring) return heldFromR();
      if (int16_t refused = within(int64_t{rec->delayCount} + s)) return refused;
      XanExGetTrggerAddress(base, &rec->triggerAddress);
      // Steps back n * s samples from the trigger address, wrapping past 0. With 1000 samples of
      // memory, four channels, 50 scans and trigger 150: back is 200, so the read starts at 1000 -
      // 200 + 150 = 950.
      const int64_t back = n * s;
      const int64_t t = rec->triggerAddress;
      XanExSetReadAddress(base, static_cast<uint32_t>(back > t ? XanMemorySamples(rec) - back + t : t - back));
      return XAN_OK;
    }
    default:
      if (!ring) return heldFromR();
      if (int16_t refused = within(s)) return refused;
      XanExSetReadAddress(base, static_cast<uint32_t>(start * n));
      return XAN_OK;
  }
}

// A refused placement returns without reading. Otherwise interrupts stay masked while scans *
// inputCount words are read, then the read factor is cleared and the saved mask restored.
BOOLEAN ReadMemory(PVOID context) {
  auto* c = static_cast<ReadBuf*>(context);
  XanBoardRecord* rec = c->rec;
  const uint16_t base = rec->ioBase[0];
  c->result = PlaceRead(rec, *c->r);
  if (c->result != XAN_OK) return TRUE;
  XanExSetIntMask(base, 0xFFFF);
  XanCallerArray out(c->r->arrayAddress);
  // Sixty-four bits, so the product of scans and channels cannot wrap.
  const uint64_t values = uint64_t(c->r->scans) * rec->inputCount;
  for (uint64_t i = 0; i < values; ++i) {
    uint16_t value = 0;
    XanExGetAIData(base, &value);
    // Stops reading when the output refuses a value; finish() then reports the status.
    if (!out.put(value)) break;
  }
  c->copied = out.finish();
  XanExResetIntRegister(base, kFactorRead);
  XanExSetIntMask(base, rec->savedMask);
  // Ring acquisitions in even modes put the read address back at 0.
  if (rec->memoryRing == 1 && rec->memoryMode % 2 == 0) XanExSetReadAddress(base, 0);
  return TRUE;
}

}  // namespace

// The XAN answer goes in the record; the return value is the copy status.
NTSTATUS GpdIoctlReadBuf(XanCall& call) {
  XanReadBufRecord& r = call.request->readBuf;
  // The frame has probed the destination for the scans this record holds
  // before any of this runs, so a bad one changes no register.
  ReadBuf read{call.rec, &r};
  XanSync(call.rec, ReadMemory, &read);
  r.result = read.result;
  return read.copied;
}

}  // namespace morvel00
