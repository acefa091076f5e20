// Open, close and the information exports.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "codes.h"
#include "export_frame.h"
#include "io.h"
#include "request.h"
#include "worker.h"

namespace skorra {

// "SKORRA" in any case followed by the device number 1..255 by the
// leading-digits rule (trailing characters after the digits are ignored).
int parseDeviceName(const char* name) {
  // Each character is upper-cased through unsigned char before comparison, since toupper on a
  // negative char is undefined. A NUL inside the prefix ends the test, so short names are never
  // read past their end.
  static constexpr char kPrefix[] = "SKORRA";
  constexpr size_t kPrefixLen = sizeof kPrefix - 1;
  if (name == nullptr) return -1;
  for (size_t i = 0; i < kPrefixLen; ++i) {
    if (name[i] == '\0' || std::toupper(static_cast<unsigned char>(name[i])) != kPrefix[i]) return -1;
  }
  const char* p = name + kPrefixLen;
  // Nothing after the prefix is refused. A non-digit there leaves value 0, which the final range
  // test also refuses, as in "SKORRAx".
  if (*p == '\0') return -1;
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // The bound is tested after every digit, so a long digit string returns -1 before the long can
    // overflow.
    if (value > kMaxDevices) return -1;
    ++p;
  }
  return (value >= 1 && value <= kMaxDevices) ? static_cast<int>(value) : -1;
}

namespace {

// Always leaves the handle null, so releasing a slot twice closes nothing twice.
void closeIfSet(HANDLE& h) {
  if (h != nullptr) CloseHandle(h);
  h = nullptr;
}

void clearRegistrations(DeviceSlot& s) {
  s.completionEvent = nullptr;
  s.completionCallback = nullptr;
  s.callbackData = nullptr;
  s.exIntEvent = nullptr;
  s.exIntCallback = nullptr;
  s.exIntData = nullptr;
  s.messageWindow = nullptr;
  s.message = 0;
  s.messageHighWord = 0;
  s.messageMask = 0;
  for (LvSlot& lv : s.lv) {
    lv.callback = nullptr;
    lv.data = nullptr;
    lv.event = nullptr;
    lv.deviceHandle = INVALID_HANDLE_VALUE;
    // Device number -1 and INVALID_HANDLE_VALUE mark an entry as unused.
    lv.deviceNumber = -1;
    lv.index = 0;
  }
}

void clearLastValues(DeviceSlot& s) {
  s.lastFrequency = s.lastSecondFrequency = 0.0f;
  s.lastLevel1 = s.lastLevel2 = 0.0f;
  s.lastStartHysteresis = s.lastStopHysteresis = 0.0f;
  s.overLimit = s.overLimitNoChannels = 0;
}

// Releases what an open made; the worker must have ended.
void releaseSlot(DeviceSlot& s) {
  closeIfSet(s.interruptEvent);
  closeIfSet(s.stopEvent);
  closeIfSet(s.endEvent);
  closeIfSet(s.overlappedA.hEvent);
  closeIfSet(s.overlappedB.hEvent);
  closeIfSet(s.workerThread);
  s.overlappedA = OVERLAPPED{};
  s.overlappedB = OVERLAPPED{};
  // The file-sampling event is only forgotten, not closed: RunEvent in file sampling owns and
  // closes it.
  s.fileSamplingEvent = nullptr;
  clearRegistrations(s);
  clearLastValues(s);
  s.deviceNumber = -1;
}

// Time the close waits for the worker to end after it was told to.
constexpr DWORD kWorkerEndMs = 5000;

}  // namespace
}  // namespace skorra

using namespace skorra;

DLL_EXPORT HANDLE WINAPI SkOpen(const char* name) {
  int n = parseDeviceName(name);
  if (n < 0) return INVALID_HANDLE_VALUE;
  DeviceSlot& s = slotOf(n);
  // A quick test without the lock turns away an open of a taken slot.
  if (s.callerHandle.load() != INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  LockGuard guard;
  // Again under the lock: two threads may have passed the first test.
  if (s.callerHandle.load() != INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  // The older platform hands events to the driver through a kernel service
  // this system does not offer.
  if (!library().nt) return INVALID_HANDLE_VALUE;

  char path[32];
  // For "skorra3" the driver path is \\.\SKORRA3.
  std::snprintf(path, sizeof path, "\\\\.\\SKORRA%d", n);
  HANDLE driver = devOpen(path, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL);
  if (driver == INVALID_HANDLE_VALUE || driver == nullptr) return INVALID_HANDLE_VALUE;

  s.deviceNumber = n;
  // All five events are manual-reset and start unsignalled; a failed CreateEventA leaves null,
  // which the ok test catches.
  s.interruptEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s.endEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s.overlappedA = OVERLAPPED{};
  s.overlappedA.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s.overlappedB = OVERLAPPED{};
  s.overlappedB.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  s.messageWindow = nullptr;
  s.message = 0;
  s.messageHighWord = 0;
  bool ok = s.interruptEvent && s.endEvent && s.stopEvent && s.overlappedA.hEvent && s.overlappedB.hEvent;
  if (ok) {
    s.worker = WorkerContext{};
    s.worker.slot = &s;
    s.worker.driver = driver;
    s.worker.n = n;
    s.worker.interruptEvent = s.interruptEvent;
    s.worker.stopEvent = s.stopEvent;
    s.worker.endEvent = s.endEvent;
    // The worker gets overlappedA's event for transfers; overlappedB's event stays with the slot
    // only.
    s.worker.transferEvent = s.overlappedA.hEvent;
    // The worker runs the caller's callbacks, which may outlast the close's
    // wait: it keeps the library mapped until it has left them and ended,
    // whatever unloads the library meanwhile.
    DWORD tid = 0;
    s.workerThread = CreateThread(nullptr, 0, workerProc, &s.worker, PLAT_THREAD_HOLDS_LIBRARY, &tid);
    ok = s.workerThread != nullptr;
  }
  if (!ok) {
    // releaseSlot closes only the events that were created and sets device number -1, so a later
    // open starts clean.
    devClose(driver);
    releaseSlot(s);
    return INVALID_HANDLE_VALUE;
  }
  SetThreadPriority(s.workerThread, THREAD_PRIORITY_TIME_CRITICAL);
  // The handle is published last and under the lock, so SkOpen's tests see the slot as taken only
  // once its events and worker exist. The caller's handle is the driver handle itself.
  s.callerHandle = driver;
  return driver;
}

DLL_EXPORT SkResult WINAPI SkClose(HANDLE h) {
  int n;
  DeviceSlot* sp;
  {
    // Only the lookup and marking run under this lock; stopping and waiting for the worker happen
    // outside it.
    LockGuard guard;
    n = findDeviceNumber(h);
    if (n < 0) return SK_E_UNKNOWN_HANDLE;
    sp = &slotOf(n);
    // From here every export sees the handle as unknown, and no open can
    // take the slot before it is released.
    sp->callerHandle = kClosingHandle;
  }
  DeviceSlot& s = *sp;
  // endEvent is reset and the worker told to stop. Any pending request on the worker's wait
  // OVERLAPPED is cancelled, then the thread gets kWorkerEndMs to end.
  ResetEvent(s.endEvent);
  SetEvent(s.stopEvent);
  CancelIoEx(h, &s.worker.wait);
  bool ended = WaitForSingleObject(s.workerThread, kWorkerEndMs) == WAIT_OBJECT_0;
  // The driver handle is closed whether or not the worker ended.
  devClose(h);
  LockGuard guard;
  if (ended) {
    releaseSlot(s);
  } else {
    // A worker that does not end keeps its events and slot record; only
    // the registrations are dropped so that it calls nobody any more.
    clearRegistrations(s);
    // These handles are dropped without closing, so a worker still running keeps valid events.
    // overlappedB's event, which the worker was never given, is closed.
    s.workerThread = nullptr;
    s.interruptEvent = s.stopEvent = s.endEvent = nullptr;
    s.overlappedA = OVERLAPPED{};
    closeIfSet(s.overlappedB.hEvent);
    clearLastValues(s);
    s.deviceNumber = -1;
  }
  // Only now can an open take the slot again.
  s.callerHandle = INVALID_HANDLE_VALUE;
  Sleep(1);
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkGetDeviceInfo(HANDLE h, uint32_t out[10]) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(out) || !d.readInfo()) return d.status();
  // Only the first 10 dwords of the record are copied.
  std::memcpy(out, d.info.dw, 10 * sizeof(uint32_t));
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkCommonGetDeviceInfo(HANDLE h, uint32_t out[94]) {
  ExportFrame d(h);
  // The whole record, asked for with the locked flag false.
  if (!d.found() || !d.buffer(out) || !d.readInfo(false)) return d.status();
  std::memcpy(out, d.info.dw, sizeof d.info.dw);
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkSetBoardConfig(HANDLE h, HANDLE event, SkCompletionCallback callback, void* data) {
  ExportFrame d(h);
  // Only the handle is checked: a null event, callback or data is stored as given, so passing all
  // three null clears the registration.
  if (!d.found()) return d.status();
  d.slot->completionEvent = event;
  d.slot->completionCallback = callback;
  d.slot->callbackData = data;
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkGetBoardConfig(HANDLE h, uint32_t* cause) {
  ExportFrame d(h);
  if (!d.found()) return d.status();
  uint32_t reply[2];
  uint32_t status = simpleRequest(d, SKDF_INTERRUPT_CAUSE, 2, reply);
  if (status != 0) return status;
  // cause is optional; only the second reply word is used.
  if (cause != nullptr) *cause = reply[1];
  return SK_SUCCESS;
}

namespace {

// Returns 1e6 divided by divisor / scale. For example, divisor 2000 with scale 1000 gives v = 2
// and 500000; a zero divisor yields 0 rather than dividing by zero.
float perMicro(uint32_t divisor, double scale) {
  double v = divisor / scale;
  return v == 0.0 ? 0.0f : static_cast<float>(1e6 / v);
}

// Decides which model and variant pairs SkGetMoreDeviceInfo answers. For 4597, the three bits from
// bit 10 must not equal 1; unlisted models get SK_E_NOT_AVAILABLE.
bool modelGate(uint32_t model, uint32_t variant) {
  switch (model) {
    case 4504:
    case 4548:
    case 4555:
    case 4809:
      return variant == 1;
    case 4597:
      return ((variant >> 10) & 7u) != 1;
    case 4619:
    case 4636:
      return true;
    default:
      return false;
  }
}

void modelName(uint32_t model, uint32_t variant, char (&out)[64]) {
  // Bit 0 of the variant picks the form. When set, bits 8 to 15 choose the prefix and bits 4 to 7
  // an optional letter A to D, so field value 2 appends B. When clear, bits 10 to 12 or the model
  // choose the prefix.
  if (variant & 1u) {
    uint32_t family = (variant >> 8) & 0xFFu;
    const char* prefix = family == 1 ? "RNW/RNQ-" : family == 2 ? "MVE-" : "KSB-";
    uint32_t letter = (variant >> 4) & 0xFu;
    char suffix[2] = {letter >= 1 && letter <= 4 ? static_cast<char>('A' + letter - 1) : '\0', '\0'};
    std::snprintf(out, sizeof out, "%s%u%s", prefix, model, suffix);
    return;
  }
  uint32_t kind = (variant >> 10) & 7u;
  const char* prefix;
  if (kind == 1) prefix = "RNW/RNQ-";
  else if (kind == 2) prefix = "MWU-";
  else if (kind == 3) prefix = "TLH-";
  else if (model == 4611 || model == 4619 || (model >= 4636 && model <= 4639) || (model >= 5063 && model <= 5066))
    prefix = "DQM-";
  else prefix = "KSB-";
  // The number is model times 100 plus the low seven variant bits: model 4597 with 18 there gives
  // 459718.
  std::snprintf(out, sizeof out, "%s%u", prefix, model * 100 + (variant & 0x7Fu));
}

}  // namespace

DLL_EXPORT SkResult WINAPI SkGetMoreDeviceInfo(HANDLE h, SkMoreDeviceInfo* out) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(out)) return d.status();
  // The lock is held across the request and the building of the answer.
  LockGuard guard;
  uint32_t r[20];
  uint32_t status = simpleRequest(d, SKDF_MORE_DEVICE_INFO, 20, r);
  if (status != 0) return status;
  // The second reply word packs the model in its low 16 bits and the variant in its high 16 bits.
  uint32_t model = r[1] & 0xFFFFu, variant = r[1] >> 16;
  if (!modelGate(model, variant)) return SK_E_NOT_AVAILABLE;
  SkMoreDeviceInfo info{};
  modelName(model, variant, info.modelName);
  std::memcpy(info.values, r + 2, sizeof info.values);
  info.value14 = r[14];
  info.clock1 = perMicro(r[15], 1000.0);
  info.clock2 = perMicro(r[16], 1.0);
  // The last three clocks are filled only when r[7] is 2; otherwise they stay 0 from the zeroed
  // record.
  if (r[7] == 2) {
    info.clock3 = perMicro(r[17], 1000.0);
    info.clock4 = perMicro(r[18], 1000.0);
    info.clock5 = perMicro(r[19], 1.0);
  }
  *out = info;
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkGetVersion(HANDLE h, char out[6][16]) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(out)) return d.status();
  // Only the first of the nine request words carries the device number; the rest are zero.
  uint32_t in[9] = {static_cast<uint32_t>(d.n)};
  unsigned char reply[36];
  uint32_t status = transactLocked(d.driver, SKDF_VERSION, in, sizeof in, reply, sizeof reply);
  if (status != 0) return status;
  // The first four strings are fixed in the library, each copied into a zeroed 16-byte slot.
  static const char* const kFixed[4] = {"QRV-4400", "04.07.18.03", "SKORRA.DLL", "04.31.62.07"};
  for (int i = 0; i < 4; ++i) {
    std::memset(out[i], 0, 16);
    std::strcpy(out[i], kFixed[i]);
  }
  std::memcpy(out[4], reply + 4, 16);
  std::memcpy(out[5], reply + 20, 16);
  // The two driver strings are 16-byte fields at reply offsets 4 and 20. Their last byte is forced
  // to NUL so each stays terminated.
  out[4][15] = out[5][15] = '\0';
  return SK_SUCCESS;
}
