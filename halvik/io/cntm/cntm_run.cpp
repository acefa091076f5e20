// Running multi-function counter channels in groups, and registering for
// their notifications by window or callback.
#include <windows.h>
#include <outside/halvikdrv.h>

#include <algorithm>

#include "cntm_frame.h"
#include "halvik.h"
#include "library_state.h"
#include "shared_fields.h"

namespace halvik {
namespace {

using namespace halvikdrv;
using mcnt::Frame;
using mcnt::Find;
using mcnt::KernelOnly;

// The caller's process id, narrowed to fit the 4-byte id fields of the notify and time-up records.
int32_t processId() { return static_cast<int32_t>(Library().processId); }

// The channel numbers of a group: as many as it has, none for a count of 0
// or less.
template <std::size_t N>
void putGroup(WireRecord<N>& bytes, const short* channels, short count) {
  // Channel i goes at byte 2*i, e.g. a count of 3 fills bytes 0 to 5; the loop stops at kMaxGroup
  // so the list never runs past the record, and a count of 0 or less writes nothing.
  for (int i = 0; i < std::min<int>(count, mcnt::kMaxGroup); ++i) bytes.template put<int16_t>(2 * i, channels[i]);
  // The count itself is written as given, so a negative count reaches the driver unchanged.
  bytes.template put<int16_t>(cntm::kGroupCount, count);
}

// Start, stop and zero clear share this body; the first failing check is the result, in the order
// lookup, pointer, driver kind, count.
LONG sendGroup(const char* name, DWORD code, short id, const short* channels, short count, bool pointerRequired) {
  ExportFrame frame = Frame(name);
  frame.start("Id=%d, CntmChNum=%d", id, count);
  if (LONG status = Find(frame, id)) return status;
  // A null array passes only when it is not required and the count is 0 or less, as for zero clear
  // with a count of 0.
  if (channels == nullptr && (pointerRequired || count > 0)) return mcnt::kStatusNullData;
  if (LONG status = KernelOnly(frame)) return status;
  // Only counts above kMaxGroup are refused; a negative count goes on with no channels written.
  if (count > mcnt::kMaxGroup) return mcnt::kStatusTooManyChannels;
  WireRecord<cntm::kCountSize> bytes;
  putGroup(bytes, channels, count);
  return mcnt::Send(frame.record(), code, bytes);
}

// The count-up window table has two rows of eight channels.
LONG checkCountUpSlot(short channel, short row) {
  // The row is checked first, so a bad row and a bad channel together give 18000, not 28001.
  if (row < 0 || row >= cntm::kRows) return mcnt::kStatusOutOfRange;
  if (channel < 0 || channel >= cntm::kChannels) return mcnt::kStatusNoSuchChannel;
  return 0;
}

// The start of a notify export: the frame, a window that is none or a
// window, and the kernel driver.
LONG notifyFront(ExportFrame& frame, short id, HWND window, bool windowRequired) {
  if (LONG status = Find(frame, id)) return status;
  // A null window passes unless one is required; any other handle must name a live window, so a
  // stale handle gives 18200 even where the window is optional.
  if ((window != nullptr || windowRequired) && !IsWindow(window)) return mcnt::kStatusNotAWindow;
  return 0;
}

// A flag notify record: {int32 process id, int16 enable, status}.
LONG sendFlag(const DeviceRecord& record, DWORD code, int16_t enable) {
  WireRecord<cntm::kFlagNotifySize> bytes;
  bytes.put<int32_t>(0, processId());
  bytes.put<int16_t>(4, enable);
  return mcnt::Send(record, code, bytes);
}

// Shared by the error and carry-borrow exports, each passing its own CntmState window field.
LONG notifyFlag(const char* name, DWORD code, short id, HWND window, HWND CntmState::*field) {
  ExportFrame frame = Frame(name);
  frame.start("Id=%d, hWnd=%xH", id, static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
  if (LONG status = notifyFront(frame, id, window, false)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  if (LONG status = sendFlag(frame.record(), code, 1)) return status;
  // The window is stored only after the driver accepted, so a refused enable keeps the previous
  // window.
  store(frame.record().Cntm.*field, window);
  // A failed worker start is returned although the driver notification is on and the window is
  // stored.
  return mcnt::StartEventWorker(frame.index());
}

LONG stopFlag(const char* name, DWORD code, short id, HWND CntmState::*field) {
  ExportFrame frame = Frame(name);
  frame.start("Id=%d", id);
  if (LONG status = Find(frame, id)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  // Sends the same code with enable 0; the event worker is left running.
  if (LONG status = sendFlag(frame.record(), code, 0)) return status;
  store(frame.record().Cntm.*field, HWND{});
  return 0;
}

// Member pointers to one kind's proc and param fields, so one registerCallback serves the four
// callback exports.
struct Callback {
  XanCntmCallBack CntmState::*proc;
  void* CntmState::*param;
};
LONG registerCallback(ExportFrame frame, bool traced, short id, const Callback& slot, CntmCallBackProc proc,
                      void* param) {
  // Only the carry-borrow export passes traced false and logs no start line.
  if (traced) frame.start("Id=%d", id);
  if (LONG status = Find(frame, id)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  // No driver request is made; registering only changes the record's two fields.
  CntmState& state = frame.record().Cntm;
  store(state.*slot.param, param);
  store(state.*slot.proc, reinterpret_cast<XanCntmCallBack>(proc));
  return 0;
}

// The time-up enable command of the bus library, whatever the device's bus
// kind: the call's result when nonzero, else the record's status.
LONG sendTimeUp(const DeviceRecord& record, LONG value) {
  // Record: status at 0, value at 4, process id at 8; a value of 0 is what the stop export sends.
  WireRecord<cntm::kTimeUpEnableSize> bytes;
  bytes.put<int32_t>(4, value);
  bytes.put<int32_t>(8, processId());
  DWORD returned = 0;
  // Going through uint16_t keeps the bus kind's low 16 bits and zero-extends them into the DWORD.
  const DWORD result = Bus().KelbusIoControl(static_cast<DWORD>(static_cast<uint16_t>(record.BusKind)),
                                             load(record.Handle), kCmdCntmTimeUpEnable, bytes.data(), bytes.size(),
                                             bytes.data(), bytes.size(), &returned, nullptr);
  // A nonzero call result wins; only after success is the driver's status read from offset 0.
  if (result != 0) return static_cast<LONG>(result);
  return bytes.get<int32_t>(0);
}

}  // namespace
}  // namespace halvik

using namespace halvik;
namespace drvc = halvikdrv::cntm;

// Start and stop require the array, so a null one gives 18100 even with a count of 0.
DLL_EXPORT LONG WINAPI XanCntmStartCount(short Id, const short* CntmChNo, short CntmChNum) {
  return sendGroup("XanCntmStartCount", halvikdrv::kCntmStart, Id, CntmChNo, CntmChNum, true);
}
DLL_EXPORT LONG WINAPI XanCntmStopCount(short Id, const short* CntmChNo, short CntmChNum) {
  return sendGroup("XanCntmStopCount", halvikdrv::kCntmStop, Id, CntmChNo, CntmChNum, true);
}
DLL_EXPORT LONG WINAPI XanCntmZeroClearCount(short Id, const short* CntmChNo, short CntmChNum) {
  // Zero clear alone accepts a null array when the count is 0 or less.
  return sendGroup("XanCntmZeroClearCount", halvikdrv::kCntmZeroClear, Id, CntmChNo, CntmChNum, false);
}

DLL_EXPORT LONG WINAPI XanCntmPreset(short Id, const short* CntmChNo, short CntmChNum, const LONG* CntmPresetData) {
  ExportFrame frame = Frame("XanCntmPreset");
  frame.start("Id=%d, CntmChNum=%d", Id, CntmChNum);
  if (LONG status = Find(frame, Id)) return status;
  // Both arrays are required whatever the count, unlike the group exports.
  if (CntmChNo == nullptr || CntmPresetData == nullptr) return mcnt::kStatusNullData;
  if (LONG status = KernelOnly(frame)) return status;
  if (CntmChNum > mcnt::kMaxGroup) return mcnt::kStatusTooManyChannels;
  halvikdrv::WireRecord<drvc::kPresetSize> bytes;
  putGroup(bytes, CntmChNo, CntmChNum);
  // Value i goes at kGroupValues + 4*i, e.g. the third at kGroupValues + 8; this loop has no
  // kMaxGroup clamp and leans on the 28010 check above.
  for (int i = 0; i < CntmChNum; ++i) bytes.put<int32_t>(drvc::kGroupValues + 4 * i, CntmPresetData[i]);
  return mcnt::Send(frame.record(), halvikdrv::kCntmPreset, bytes);
}

DLL_EXPORT LONG WINAPI XanCntmReadCount(short Id, const short* CntmChNo, short CntmChNum, LONG* CntmCount) {
  ExportFrame frame = Frame("XanCntmReadCount");
  frame.start("Id=%d, CntmChNum=%d", Id, CntmChNum);
  if (LONG status = Find(frame, Id)) return status;
  // A null channel array gives 18340, checked before the output array's 18100.
  if (CntmChNo == nullptr) return mcnt::kStatusNullChannels;
  if (CntmCount == nullptr) return mcnt::kStatusNullData;
  if (LONG status = KernelOnly(frame)) return status;
  if (CntmChNum > mcnt::kMaxGroup) return mcnt::kStatusTooManyChannels;
  // The preset-sized record has the value area the counts are read back from.
  halvikdrv::WireRecord<drvc::kPresetSize> bytes;
  putGroup(bytes, CntmChNo, CntmChNum);
  if (LONG status = mcnt::Send(frame.record(), halvikdrv::kCntmReadCount, bytes)) return status;
  // Counts are copied out only after a zero status; on failure the caller's array is untouched.
  for (int i = 0; i < CntmChNum; ++i) CntmCount[i] = bytes.get<int32_t>(drvc::kGroupValues + 4 * i);
  return 0;
}

DLL_EXPORT LONG WINAPI XanCntmNotifyCountUp(short Id, short CntmChNo, short Row, LONG Value, HWND hWnd) {
  ExportFrame frame = Frame("XanCntmNotifyCountUp");
  frame.start("Id=%d, CntmChNo=%d, Row=%d, Value=%d, hWnd=%xH", Id, CntmChNo, Row, Value,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(hWnd)));
  // The window is optional here: null registers the slot with no window.
  if (LONG status = notifyFront(frame, Id, hWnd, false)) return status;
  if (LONG status = checkCountUpSlot(CntmChNo, Row)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  // Record: channel at 0, row at 2, value at 4, process id at 8, enable 1 at 12; the stop export
  // sends the same code without value or enable.
  halvikdrv::WireRecord<drvc::kCountUpSize> bytes;
  bytes.put<int16_t>(0, CntmChNo);
  bytes.put<int16_t>(2, Row);
  bytes.put<int32_t>(4, Value);
  bytes.put<int32_t>(8, processId());
  bytes.put<int16_t>(12, 1);
  if (LONG status = mcnt::Send(frame.record(), halvikdrv::kCntmNotifyCountUp, bytes)) return status;
  // countUpWindow is indexed [row][channel], both bounded by checkCountUpSlot above.
  store(frame.record().Cntm.countUpWindow[Row][CntmChNo], hWnd);
  return mcnt::StartEventWorker(frame.index());
}

DLL_EXPORT LONG WINAPI XanCntmStopNotifyCountUp(short Id, short CntmChNo, short Row) {
  ExportFrame frame = Frame("XanCntmStopNotifyCountUp");
  frame.start("Id=%d, CntmChNo=%d, Row=%d", Id, CntmChNo, Row);
  if (LONG status = Find(frame, Id)) return status;
  if (LONG status = checkCountUpSlot(CntmChNo, Row)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  halvikdrv::WireRecord<drvc::kCountUpSize> bytes;
  bytes.put<int16_t>(0, CntmChNo);
  bytes.put<int16_t>(2, Row);
  bytes.put<int32_t>(8, processId());
  if (LONG status = mcnt::Send(frame.record(), halvikdrv::kCntmNotifyCountUp, bytes)) return status;
  // The slot's window is cleared only once the driver accepted the stop.
  store(frame.record().Cntm.countUpWindow[Row][CntmChNo], HWND{});
  return 0;
}

DLL_EXPORT LONG WINAPI XanCntmNotifyCounterError(short Id, HWND hWnd) {
  return notifyFlag("XanCntmNotifyCounterError", halvikdrv::kCntmNotifyError, Id, hWnd, &CntmState::errorWindow);
}
DLL_EXPORT LONG WINAPI XanCntmStopNotifyCounterError(short Id) {
  return stopFlag("XanCntmStopNotifyCounterError", halvikdrv::kCntmNotifyError, Id, &CntmState::errorWindow);
}
DLL_EXPORT LONG WINAPI XanCntmNotifyCarryBorrow(short Id, HWND hWnd) {
  return notifyFlag("XanCntmNotifyCarryBorrow", halvikdrv::kCntmNotifyCarryBorrow, Id, hWnd,
                    &CntmState::carryBorrowWindow);
}
DLL_EXPORT LONG WINAPI XanCntmStopNotifyCarryBorrow(short Id) {
  return stopFlag("XanCntmStopNotifyCarryBorrow", halvikdrv::kCntmNotifyCarryBorrow, Id,
                  &CntmState::carryBorrowWindow);
}

DLL_EXPORT LONG WINAPI XanCntmNotifyTimer(short Id, LONG CntmTimeValue, HWND hWnd) {
  ExportFrame frame = Frame("XanCntmNotifyTimer");
  frame.start("Id=%d, CntmTimeValue=%d, hWnd=%xH", Id, CntmTimeValue,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(hWnd)));
  // Unlike the other notify exports the timer needs a live window, so null gives 18200.
  if (LONG status = notifyFront(frame, Id, hWnd, true)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  halvikdrv::WireRecord<drvc::kTimerNotifySize> bytes;
  // Record: time value at 0, process id at 4, enable 1 at 8.
  bytes.put<int32_t>(0, CntmTimeValue);
  bytes.put<int32_t>(4, processId());
  bytes.put<int16_t>(8, 1);
  if (LONG status = mcnt::Send(frame.record(), halvikdrv::kCntmNotifyTimer, bytes)) return status;
  store(frame.record().Cntm.timerWindow, hWnd);
  return mcnt::StartEventWorker(frame.index());
}

DLL_EXPORT LONG WINAPI XanCntmStopNotifyTimer(short Id) {
  ExportFrame frame = Frame("XanCntmStopNotifyTimer");
  frame.start("Id=%d", Id);
  if (LONG status = Find(frame, Id)) return status;
  if (LONG status = KernelOnly(frame)) return status;
  halvikdrv::WireRecord<drvc::kTimerNotifySize> bytes;
  // Only the process id is set, leaving the time value and enable unwritten.
  bytes.put<int32_t>(4, processId());
  if (LONG status = mcnt::Send(frame.record(), halvikdrv::kCntmNotifyTimer, bytes)) return status;
  store(frame.record().Cntm.timerWindow, HWND{});
  return 0;
}

DLL_EXPORT LONG WINAPI XanCntmCountUpCallbackProc(short Id, CntmCallBackProc CallBack, void* Param) {
  return registerCallback(Frame("XanCntmCountUpCallbackProc"), true, Id,
                          {&CntmState::countUpProc, &CntmState::countUpParam}, CallBack, Param);
}
DLL_EXPORT LONG WINAPI XanCntmCounterErrorCallbackProc(short Id, CntmCallBackProc CallBack, void* Param) {
  return registerCallback(Frame("XanCntmCounterErrorCallbackProc"), true, Id,
                          {&CntmState::errorProc, &CntmState::errorParam}, CallBack, Param);
}
DLL_EXPORT LONG WINAPI XanCntmCarryBorrowCallbackProc(short Id, CntmCallBackProc CallBack, void* Param) {
  return registerCallback(Frame("XanCntmCarryBorrowCallbackProc"), false, Id,
                          {&CntmState::carryBorrowProc, &CntmState::carryBorrowParam}, CallBack, Param);
}
DLL_EXPORT LONG WINAPI XanCntmTimerCallbackProc(short Id, CntmCallBackProc CallBack, void* Param) {
  return registerCallback(Frame("XanCntmTimerCallbackProc"), true, Id, {&CntmState::timerProc, &CntmState::timerParam},
                          CallBack, Param);
}

// hWnd NULL switches the unit's notification on without a worker.
DLL_EXPORT LONG WINAPI XanCntmNotifyTimeUp(short Id, LONG Value, HWND hWnd) {
  // Tracing::None and no start call: this export logs nothing, skips KernelOnly, and goes to the
  // bus library whatever the device's driver.
  ExportFrame frame("XanCntmNotifyTimeUp", ExportFrame::Spacing::Tight, ExportFrame::Tracing::None);
  if (LONG status = notifyFront(frame, Id, hWnd, false)) return status;
  // The unit is enabled before the window is stored, so a failed call leaves the old window.
  if (LONG status = sendTimeUp(frame.record(), Value)) return status;
  store(frame.record().Cntm.timeUpWindow, hWnd);
  return hWnd != nullptr ? mcnt::StartTimeUpWorker(frame.index()) : 0;
}

DLL_EXPORT LONG WINAPI XanCntmStopNotifyTimeUp(short Id) {
  ExportFrame frame("XanCntmStopNotifyTimeUp", ExportFrame::Spacing::Tight, ExportFrame::Tracing::None);
  if (LONG status = Find(frame, Id)) return status;
  // A value of 0 goes to the unit; the time-up worker itself is not stopped here.
  if (LONG status = sendTimeUp(frame.record(), 0)) return status;
  store(frame.record().Cntm.timeUpWindow, HWND{});
  return 0;
}
