// Starting, stopping, status and data retrieval.
#include <bit>

#include <skorradev.h>

#include "codes.h"
#include "convert.h"
#include "export_frame.h"
#include "io.h"
#include "request.h"
#include "wire.h"

namespace skorra {

// These are declared here for SkSyncSampling and SkBmSyncSampling, which need the board's current
// record to check flags and size a transfer.
uint32_t readNormalConfig(const Device& d, SkorradevSamplingRequest& out);
uint32_t readBmConfig(const Device& d, SkorradevBmSamplingRequest& out);

// Waits for the end of a run without holding the library lock: the end
// event (set by the worker), the slot's stop event (the device closes), or
// the driver reporting the stopped state, which is asked every slice.
void waitForRunEnd(const Device& d, HANDLE endEvent, HANDLE stopEvent) {
  // The driver is polled at most every 100 ms, so a run that stops without the end event being set
  // still releases the caller.
  constexpr DWORD kSliceMs = 100;
  const HANDLE waits[2] = {endEvent, stopEvent};
  for (;;) {
    DWORD r = WaitForMultipleObjects(2, waits, FALSE, kSliceMs);
    // Any result other than a timeout ends the wait: the end event, the stop event from a close,
    // or a failed wait.
    if (r != WAIT_TIMEOUT) return;
    uint32_t state = 0;
    uint32_t status = samplingState(d, state);
    // A failed state query also ends the loop, so a driver that no longer answers cannot keep the
    // caller here.
    if (status != 0 || state == SK_STATE_STOPPED) return;
  }
}

// Bytes of one sample for a converter resolution.
uint32_t bytesPerSample(uint32_t bits) { return bits <= 8 ? 1 : bits <= 23 ? 2 : 4; }

// Words of one bus-master scan: the board adds one or two words.
uint32_t bmWordsPerScan(uint32_t channels, uint32_t transferSelection) {
  // For example, 3 channels give 4 words with either selection, while 4 channels give 4 words with
  // selection 1 and 6 words otherwise.
  if (channels % 2 == 1) return channels + 1;
  return transferSelection == 1 ? channels : channels + 2;
}

namespace {

// This must run right after the failing call, before any other API call can replace the thread's
// last error.
uint32_t mapFailure() { return mapSystemError(GetLastError()); }

// Waits for an overlapped request that was cancelled, so that the driver
// is done with the caller's buffer before the export returns.
void drainCancelled(HANDLE h, OVERLAPPED& ov, DWORD& bytes) {
  // The request is cancelled, then its event is awaited for at most 5000 ms. The result is
  // collected only when the event signals, which fills bytes with what moved before the cancel.
  CancelIoEx(h, &ov);
  if (WaitForSingleObject(ov.hEvent, 5000) == WAIT_OBJECT_0) GetOverlappedResult(h, &ov, &bytes, FALSE);
}

uint32_t directRead(const Device& d, void* buffer, uint32_t* count) {
  constexpr DWORD kDirectReadMs = 10000;
  // The count is in 32-bit words and is doubled twice in 64 bits, so a count of 0x40000000 gives
  // 0x100000000 bytes and is refused rather than wrapping to 0.
  uint64_t size = static_cast<uint64_t>(*count) * 4;
  if (size > 0xFFFFFFFFu) return SK_E_INVALID_ARGUMENT;
  DeviceSlot& s = *d.slot;
  OVERLAPPED* ov;
  HANDLE event;
  BOOL ok;
  DWORD bytes = 0;
  {
    LockGuard guard;
    // An event left by an earlier read is closed before the record is zeroed, so each call starts
    // with a fresh manual-reset event that is not signalled.
    if (s.overlappedB.hEvent != nullptr) CloseHandle(s.overlappedB.hEvent);
    s.overlappedB = OVERLAPPED{};
    s.overlappedB.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (s.overlappedB.hEvent == nullptr) return SK_E_NO_RESOURCES;
    ov = &s.overlappedB;
    event = ov->hEvent;
    // The request is issued under the lock, so no other read can replace overlappedB between the
    // reset and the issue.
    ok = devControl(d.driver, controlCode(SKDF_DIRECT_READ, true), nullptr, 0, buffer, static_cast<DWORD>(size), &bytes,
                    ov);
    // When the request finished at once or failed outright there is nothing to wait for, so the
    // event is closed and cleared while the lock is still held.
    if (ok || GetLastError() != ERROR_IO_PENDING) {
      uint32_t result = ok ? 0 : mapFailure();
      if (ok) *count = bytes / 4;
      CloseHandle(event);
      s.overlappedB.hEvent = nullptr;
      return result;
    }
  }
  // The wait runs outside the lock, so other exports on this library can proceed during the up to
  // 10 s the read may take.
  DWORD r = WaitForSingleObject(event, kDirectReadMs);
  uint32_t result = 0;
  if (r == WAIT_OBJECT_0) {
    if (!GetOverlappedResult(d.driver, ov, &bytes, FALSE)) result = mapFailure();
  } else {
    // The Windows error is taken before drainCancelled, whose calls can change it. A timeout
    // becomes SK_E_TIMEOUT, and a failed wait returns that error as it is.
    DWORD error = r == WAIT_TIMEOUT ? 0 : GetLastError();
    drainCancelled(d.driver, *ov, bytes);
    result = r == WAIT_TIMEOUT ? SK_E_TIMEOUT : error;
  }
  *count = bytes / 4;
  LockGuard guard;
  // Another read may already have closed this event at its own reset and installed a new one. In
  // that case the handle is left alone, so it is not closed twice.
  if (s.overlappedB.hEvent == event) {
    CloseHandle(event);
    s.overlappedB.hEvent = nullptr;
  }
  return result;
}

// The request carries the head word, the requested count and the caller's buffer address. The
// driver fills the buffer through that address, and the count in its reply replaces *count.
uint32_t dataRequest(const Device& d, uint32_t fn, uint32_t head, void* buffer, uint32_t* count) {
  SkorradevDataRequest in{head, *count, addressOf(buffer)};
  SkorradevDataRequest out;
  uint32_t status = transactLocked(d.driver, fn, &in, sizeof in, &out, sizeof out);
  *count = out.count;
  return status;
}

}  // namespace
}  // namespace skorra

using namespace skorra;

// Mode 1 blocks until the run ends; mode 2 returns once the start request is sent. The lock is
// held only for the state checks and the request.
DLL_EXPORT SkResult WINAPI SkStartSampling(HANDLE h, uint32_t mode) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  if (mode == 0 || mode > 2) return SK_E_INVALID_ARGUMENT;
  DeviceSlot& s = *d.slot;
  HANDLE endEvent, stopEvent;
  uint32_t status;
  {
    LockGuard guard;
    if (!d.stopped()) return d.status();
    // The verdict of the last accepted configuration is checked here, so a record over the limit
    // can be stored but not started.
    if (s.overLimit == 1) return SK_E_FREQUENCY_OVER_LIMIT;
    endEvent = s.endEvent;
    stopEvent = s.stopEvent;
    if (mode == 1) {
      // For a blocking start the end event is reset, so a signal left from an earlier run cannot
      // end the wait at once.
      s.completionEvent = nullptr;
      s.completionCallback = nullptr;
      ResetEvent(endEvent);
    }
    Dwords<3> req;
    req.in[0] = static_cast<uint32_t>(d.n);
    req.in[1] = mode;
    req.in[2] = kNoDriverEvent;
    status = req.send(d.driver, SKDF_START);
  }
  if (status == 0 && mode == 1) {
    // Without the lock, so that SkStopSampling and SkClose can get in.
    waitForRunEnd(d, endEvent, stopEvent);
    // The event is reset again after the wait, so the next blocking start does not find it
    // signalled.
    ResetEvent(endEvent);
  }
  return status;
}

DLL_EXPORT SkResult WINAPI SkStopSampling(HANDLE h) {
  return deviceRequest(h, SKDF_STOP, 1);
}

// Reply word 0 is not passed out; words 1 to 3 go to the three outputs, and null outputs are
// skipped.
DLL_EXPORT SkResult WINAPI SkGetStatus(HANDLE h, int32_t* state, int32_t* value2, int32_t* value3) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  uint32_t r[4];
  uint32_t status = simpleRequest(d, SKDF_STATUS, 4, r);
  if (status != 0) return status;
  if (state) *state = static_cast<int32_t>(r[1]);
  if (value2) *value2 = static_cast<int32_t>(r[2]);
  if (value3) *value3 = static_cast<int32_t>(r[3]);
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkGetSamplingData(HANDLE h, void* buffer, uint32_t* count) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  // A null or zero count is refused before the buffer is checked or the device information is
  // read.
  if (count == nullptr || *count == 0) return SK_E_INVALID_ARGUMENT;
  if (!d.buffer(buffer) || !d.readInfo()) return d.status();
  // Model 5055 reads through the overlapped direct-read path; every other model uses dataRequest
  // with the device number as head.
  if (d.info.dw[SK_INFO_MODEL] == 5055) return directRead(d, buffer, count);
  return dataRequest(d, SKDF_READ_DATA, static_cast<uint32_t>(d.n), buffer, count);
}

DLL_EXPORT SkResult WINAPI SkClearSamplingData(HANDLE h) {
  return deviceRequest(h, SKDF_CLEAR_DATA, 1);
}

DLL_EXPORT SkResult WINAPI SkTriggerSampling(HANDLE h, uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4,
                                             uint32_t v5, uint32_t v6) {
  ExportFrame d(h);
  if (!d.found() || !d.readInfo()) return d.status();
  if (d.info.dw[SK_INFO_CLOCK_TYPE] == 1) return SK_E_NOT_AVAILABLE;
  LockGuard guard;
  if (!d.stopped()) return d.status();
  Dwords<8> req;
  uint32_t values[8] = {static_cast<uint32_t>(d.n), v1, v2, v3, v4, v5, v6, kNoDriverEvent};
  // The eight request words are, in order: the device number, the six arguments and the no-event
  // marker.
  std::memcpy(req.in, values, sizeof values);
  return req.send(d.driver, SKDF_TRIGGER_SAMPLING);
}

DLL_EXPORT SkResult WINAPI SkMemTriggerSampling(HANDLE h, uint32_t count, const uint32_t (*list)[2], uint32_t v1,
                                                uint32_t v2, uint32_t v3, float frequency, uint32_t clockSource,
                                                uint32_t v4) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  // The count is capped at 256 before the entries are copied into req.list in the loop below.
  if (count == 0 || count > 256) return SK_E_INVALID_ARGUMENT;
  if (!d.buffer(list) || !d.readInfo()) return d.status();
  LockGuard guard;
  if (!d.stopped()) return d.status();
  // A NaN frequency fails both comparisons, so it is refused with any value below 0 other than
  // exactly -1.
  if (!(frequency >= 0.0f || frequency == -1.0f)) return SK_E_INVALID_CONFIG;
  uint32_t clock = 0;
  // The clock code depends on the board's clock kind. Kind 1 refuses -1 and uses a divider pair,
  // and kind 2 treats code 255 as no match. Kinds 3 and 4 compute a divider with 0 or 2 as the
  // second argument, and other kinds send 0.
  switch (d.info.dw[SK_INFO_CLOCK_KIND]) {
    case 1:
      if (frequency == -1.0f) return SK_E_INVALID_CONFIG;
      clock = findClockDividerPair(frequency);
      break;
    case 2:
      clock = frequencyToClockCode(frequency);
      if (clock == 255) return SK_E_INVALID_CONFIG;
      break;
    case 3: clock = frequencyToDivider(frequency, 0); break;
    case 4: clock = frequencyToDivider(frequency, 2); break;
    default: break;
  }
  // A zero frequency is accepted only together with clock source 1 or 2.
  if (frequency == 0.0f && clockSource != 1 && clockSource != 2) return SK_E_INVALID_CONFIG;
  SkorradevMemTriggerRequest req{}, reply;
  req.head = static_cast<uint32_t>(d.n);
  req.count = count;
  for (uint32_t i = 0; i < count; ++i) req.list[i] = {list[i][0], list[i][1]};
  req.value1 = v1;
  req.value2 = v2;
  req.value3 = v3;
  req.clockCode = clock;
  req.clockSource = clockSource;
  req.value4 = v4;
  req.event = kNoDriverEvent;
  return transact(d.driver, SKDF_MEM_TRIGGER_SAMPLING, &req, sizeof req, &reply, sizeof reply);
}

DLL_EXPORT SkResult WINAPI SkSyncSampling(HANDLE h, uint32_t flags) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  // The low two bits must be exactly 1 or 2, so flags 0 or 3 are refused before the lock is taken.
  if ((flags & 3) != 1 && (flags & 3) != 2) return SK_E_INVALID_CONFIG;
  LockGuard guard;
  if (!d.stopped()) return d.status();
  uint32_t pci[15];
  uint32_t status = simpleRequest(d, SKDF_PCI_INFO, 15, pci);
  if (status != 0) return status;
  uint32_t sent = flags & 3;
  const uint32_t caps = pci[11];
  // When the capability word has both bits of 0x101 or both of 0x2400, flags bits 8 to 15 are
  // counted and the full flags are sent. For example, 0x0301 has two bits set and suits a record
  // whose mode is not 1 on a model other than 5055. Other boards get only the low two bits.
  if ((caps & 0x101) == 0x101 || (caps & 0x2400) == 0x2400) {
    SkorradevSamplingRequest cfg;
    status = readNormalConfig(d, cfg);
    if (status != 0) return status;
    SkDeviceInfo info;
    status = deviceInfo(d, info);
    if (status != 0) return status;
    int bits = std::popcount((flags >> 8) & 0xFFu);
    int need = (cfg.mode == 1 || info.dw[SK_INFO_MODEL] == 5055) ? 1 : 2;
    if (bits != need) return SK_E_INVALID_CONFIG;
    sent = flags;
  }
  if (d.slot->overLimitNoChannels == 1) return SK_E_FREQUENCY_OVER_LIMIT;
  Dwords<3> req;
  req.in[0] = static_cast<uint32_t>(d.n);
  req.in[1] = sent;
  req.in[2] = kNoDriverEvent;
  return req.send(d.driver, SKDF_SYNC_SAMPLING);
}

DLL_EXPORT SkResult WINAPI SkBmStartSampling(HANDLE h, void* buffer, uint32_t size) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(buffer)) return d.status();
  LockGuard guard;
  if (!d.stopped()) return d.status();
  DeviceSlot& s = *d.slot;
  if (s.overLimit == 1) return SK_E_FREQUENCY_OVER_LIMIT;
  // One transfer per record: a previous one still running keeps it.
  if (!requestDone(s.overlappedA)) return SK_E_BUSY;
  // The event handle is kept across zeroing, so the record starts clean but still signals through
  // the slot's event.
  HANDLE event = s.overlappedA.hEvent;
  s.overlappedA = OVERLAPPED{};
  s.overlappedA.hEvent = event;
  DWORD bytes = 0;
  if (devControl(d.driver, controlCode(SKDF_BM_START_TRANSFER, true), nullptr, 0, buffer, size, &bytes,
                 &s.overlappedA))
    return SK_SUCCESS;
  // A pending request counts as success, and its completion is reported later through
  // overlappedA's event.
  return GetLastError() == ERROR_IO_PENDING ? SK_SUCCESS : mapFailure();
}

DLL_EXPORT SkResult WINAPI SkBmSyncSampling(HANDLE h, uint32_t count, void* buffer) {
  ExportFrame d(h);
  if (!d.found() || !d.readInfo()) return d.status();
  // The count must be 1 or 2; a null buffer is refused separately with SK_E_NULL_BUFFER.
  if (count == 0 || count > 2) return SK_E_INVALID_CONFIG;
  if (buffer == nullptr) return SK_E_NULL_BUFFER;
  LockGuard guard;
  if (!d.stopped()) return d.status();
  SkorradevBmSamplingRequest cfg;
  uint32_t status = readBmConfig(d, cfg);
  if (status != 0) return status;
  // The size is samples × repeats × bytes per sample × words per scan. For example, 1000 samples,
  // 1 repeat, a 16-bit converter (2 bytes) and 3 channels (4 words) give 8000 bytes. The product
  // is taken in 64 bits, so a result past 0xFFFFFFFF is refused.
  uint64_t size = static_cast<uint64_t>(cfg.sampleCount) * cfg.repeatCount * bytesPerSample(d.info.dw[SK_INFO_RESOLUTION]) *
                  bmWordsPerScan(cfg.channelCount, cfg.transferSelection);
  if (size > 0xFFFFFFFFu) return SK_E_INVALID_CONFIG;
  DeviceSlot& s = *d.slot;
  if (!requestDone(s.overlappedA)) return SK_E_BUSY;
  HANDLE event = s.overlappedA.hEvent;
  s.overlappedA = OVERLAPPED{};
  s.overlappedA.hEvent = event;
  SkorradevStartRequest in{static_cast<uint32_t>(d.n), count, kNoDriverEvent};
  DWORD bytes = 0;
  if (devControl(d.driver, controlCode(SKDF_BM_SYNC_READ, true), &in, sizeof in, buffer, static_cast<DWORD>(size),
                 &bytes, &s.overlappedA)) {
    status = 0;
  } else {
    // A pending read returns success at once, so the stop below runs only when the read finished
    // immediately or failed.
    if (GetLastError() == ERROR_IO_PENDING) return SK_SUCCESS;
    status = mapFailure();
  }
  // The stop request's own status is dropped, and the caller gets the read's result.
  simpleRequest(d, SKDF_STOP, 1);
  return status;
}

DLL_EXPORT SkResult WINAPI SkBmGetSamplingData(HANDLE h, void* buffer, uint32_t* count) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  if (count == nullptr || *count == 0) return SK_E_INVALID_ARGUMENT;
  if (buffer == nullptr) return SK_E_NULL_BUFFER;
  // No model switch is made here, unlike SkGetSamplingData: every board goes through the driver's
  // bus-master read.
  return dataRequest(d, SKDF_BM_READ_DATA, static_cast<uint32_t>(d.n), buffer, count);
}

DLL_EXPORT SkResult WINAPI SkBmGetStatus(HANDLE h, uint32_t* o1, uint32_t* o2, uint32_t* o3, uint32_t* o4) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  uint32_t r[5];
  uint32_t status = simpleRequest(d, SKDF_BM_STATUS, 5, r);
  if (status != 0) return status;
  // The reply words are not in argument order: r[4] goes to o2, while r[2] and r[3] go to o3 and
  // o4.
  if (o1) *o1 = r[1];
  if (o3) *o3 = r[2];
  if (o4) *o4 = r[3];
  if (o2) *o2 = r[4];
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkLvStartSampling(HANDLE h, uint32_t value) {
  ExportFrame d(h);
  // The LV exports work only on model 4555; d.model sets the status returned for any other model.
  if (!d.found() || !d.model(4555)) return d.status();
  Dwords<3> req;
  req.in[0] = static_cast<uint32_t>(d.n);
  req.in[1] = value;
  req.in[2] = kNoDriverEvent;
  return req.send(d.driver, SKDF_LV_START);
}

DLL_EXPORT SkResult WINAPI SkLvStopSampling(HANDLE h, uint32_t value) {
  ExportFrame d(h);
  if (!d.found() || !d.model(4555)) return d.status();
  Dwords<2> req;
  req.in[0] = static_cast<uint32_t>(d.n);
  req.in[1] = value;
  return req.send(d.driver, SKDF_LV_STOP);
}

DLL_EXPORT SkResult WINAPI SkLvGetStatus(HANDLE h, uint32_t value, uint32_t* o1, uint32_t* o2, uint32_t* o3) {
  ExportFrame d(h);
  if (!d.found() || !d.model(4555)) return d.status();
  Dwords<4> req;
  req.in[0] = static_cast<uint32_t>(d.n);
  req.in[1] = value;
  uint32_t status = req.send(d.driver, SKDF_LV_STATUS);
  if (status != 0) return status;
  if (o1) *o1 = req.out[1];
  if (o2) *o2 = req.out[2];
  if (o3) *o3 = req.out[3];
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkLvGetSamplingData(HANDLE h, uint32_t channels, void* buffer, uint32_t* count) {
  ExportFrame d(h);
  if (!d.found() || !d.model(4555)) return d.status();
  if (channels == 0 || channels > 4 || count == nullptr || *count == 0) return SK_E_INVALID_ARGUMENT;
  if (buffer == nullptr) return SK_E_NULL_BUFFER;
  // The head packs the channel count above bit 16, so device 3 reading 2 channels sends
  // 0x00020003.
  return dataRequest(d, SKDF_LV_READ_DATA, static_cast<uint32_t>(d.n) | (channels << 16), buffer, count);
}

DLL_EXPORT SkResult WINAPI SkFifoGetSamplingData(HANDLE h, void* buffer1, void* buffer2, uint32_t* count) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  if (count == nullptr || *count == 0) return SK_E_INVALID_ARGUMENT;
  if (buffer1 == nullptr || buffer2 == nullptr) return SK_E_NULL_BUFFER;
  // Both buffer addresses travel in the request, and the driver fills the two buffers directly;
  // its reply count replaces *count.
  SkorradevFifoDataRequest in{static_cast<uint32_t>(d.n), *count, addressOf(buffer1), addressOf(buffer2)};
  SkorradevFifoDataRequest out;
  uint32_t status = transactLocked(d.driver, SKDF_FIFO_READ_DATA, &in, sizeof in, &out, sizeof out);
  *count = out.count;
  return status;
}

DLL_EXPORT SkResult WINAPI SkFifoReset(HANDLE h) {
  return deviceRequest(h, SKDF_FIFO_RESET, 2);
}

DLL_EXPORT SkResult WINAPI SkStartFifoSampling(HANDLE h) {
  return deviceRequest(h, SKDF_FIFO_START, 2);
}

DLL_EXPORT SkResult WINAPI SkFifoStop(HANDLE h) {
  return deviceRequest(h, SKDF_FIFO_STOP, 2);
}

DLL_EXPORT SkResult WINAPI SkSoftTrigger(HANDLE h) {
  return deviceRequest(h, SKDF_SOFT_TRIGGER, 1);
}

namespace {
// The caller gets the second reply word, and a null out pointer still runs the request and returns
// its status.
uint32_t dwordQuery(HANDLE h, uint32_t fn, uint32_t* out) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  uint32_t r[2];
  uint32_t status = simpleRequest(d, fn, 2, r);
  if (status == 0 && out != nullptr) *out = r[1];
  return status;
}
}  // namespace

DLL_EXPORT SkResult WINAPI SkGetFifoStatus(HANDLE h, uint32_t* out) { return dwordQuery(h, SKDF_FIFO_STATUS, out); }
DLL_EXPORT SkResult WINAPI SkGetBusyStatus(HANDLE h, uint32_t* out) { return dwordQuery(h, SKDF_BUSY_STATUS, out); }
