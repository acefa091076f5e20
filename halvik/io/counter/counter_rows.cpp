// The counter exports that are one setting or one reading, and the event
// registrations. Counters are not on bus kind 3, and a failed sibling call
// reads as 10002. Only channels 0 and 1 have notification state: the
// exports that keep it refuse any other channel.
#include <windows.h>
#include <outside/halvikdrv.h>

#include "parked_worker.h"
#include "halvik.h"
#include "setting_rows.h"
#include "unit_registration.h"

namespace halvik {
namespace {

using namespace halvikdrv;
using namespace rows;

// The two settings every row below shares: attached devices are refused and a failed
// sibling-library call reads as 10002.
constexpr Row counterRow(Row row) {
  row.attached = refused();
  row.busFailure10002 = true;
  return row;
}

// A channel below 0 gives 15010 and a null output 15011; the virtual-device command is a 16-byte
// record with its get flag set to 1 and the mode read back from kCntModeValue.
constexpr Row kGetCntComparisonMode = counterRow({
    .name = "XanGetCntComparisonMode",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::OutI16}},
    .checks = {below(0, 0, 15010), null(1, 15011)},
    .kernel = kernel(kCntComparisonMode, kCntFamily, 1, {put16(cnt::kChannel, 0)}, {get16(cnt::kComparisonMode, 1)}),
    .virtualDevice = command(kCmdCntComparisonMode, 16, {put16(rec::kCntChannel, 0), const16(rec::kCntModeGetFlag, 1)},
                             {get16(rec::kCntModeValue, 1)}),
    .endText = "*CntMode=%d",
});
// The comparison values stay in the caller's array, as the preset values do.
constexpr Row kSetCntComparisonReg = counterRow({
    .name = "XanSetCntComparisonReg",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I32, "ComparisonNumber=%d"}, {Kind::InAddress},
             {Kind::I16, "Flag=%d"}},
    .checks = {below(0, 0, 15040), below(1, 0, 15041), null(2, 15043), aboveUnsigned(3, 1, 15042)},
    .kernel = kernel(kCntComparisonReg, kCntFamily, 0,
                     {put16(cnt::kChannel, 0), put32(cnt::kComparisonNumber, 1), putAddress(cnt::kComparisonData, 2),
                      put16(cnt::kFlag, 3)}),
    .virtualDevice = command(kCmdCntComparisonReg, rec::kCntPresetSize,
                             {put16(rec::kCntChannel, 0), put32(rec::kCntPresetNumber, 1),
                              putAddress(rec::kCntPresetData, 2), put16(rec::kCntPresetFlag, 3),
                              const16(rec::kCntPresetGetFlag, 0)}),
});
// Same shape as the comparison-mode read, with 15070 and 15071 and a 12-byte virtual-device
// record.
constexpr Row kGetCntInputSignal = counterRow({
    .name = "XanGetCntInputSignal",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::OutI16}},
    .checks = {below(0, 0, 15070), null(1, 15071)},
    .kernel = kernel(kCntInputSignal, kCntFamily, 1, {put16(cnt::kChannel, 0)}, {get16(cnt::kInputSignal, 1)}),
    .virtualDevice = command(kCmdCntInputSignal, 12, {put16(rec::kCntChannel, 0), const16(rec::kCntSignalGetFlag, 1)},
                             {get16(rec::kCntSignal, 1)}),
    .endText = "*CntInputSignal=%d",
});
// Both records send -1 for channel and signal whatever the arguments, and the notEqual checks tie
// each argument to -1 (15130, 15131); the reply is read as a float.
constexpr Row kGetCntFilter = counterRow({
    .name = "XanGetCntFilter",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I16, "Signal=%d"}, {Kind::OutF32}},
    .checks = {notEqual(0, -1, 15130), notEqual(1, -1, 15131), null(2, 15132)},
    .kernel = kernel(kCntFilter, kCntFamily, 1, {const16(cnt::kChannel, -1), const16(cnt::kFilterSignal, -1)},
                     {get32(cnt::kFilterValue, 2, Shape::Float)}),
    .virtualDevice = command(kCmdCntFilter, 16,
                             {const16(rec::kCntChannel, -1), const16(rec::kCntSignal, -1),
                              const16(rec::kCntFilterGetFlag, 1)},
                             {get32(rec::kCntFilterValue, 2, Shape::Float)}),
    .endText = "*Value=%f",
});
// Only a negative channel is refused (15180); the virtual-device command also writes a 16-bit 0 at
// offset 12.
constexpr Row kPresetCnt = counterRow({
    .name = "XanPresetCnt",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I32, "PresetData=%d"}},
    .checks = {below(0, 0, 15180)},
    .kernel = kernel(kCntPreset, kCntFamily, 0, {put16(cnt::kChannel, 0), put32(cnt::kPresetValue, 1)}),
    .virtualDevice = command(kCmdCntPreset, rec::kCntPresetValueSize,
                             {put16(rec::kCntChannel, 0), put32(rec::kCntPresetValue, 1), const16(12, 0)}),
});
// The status and count reads share a 12-byte virtual-device layout, channel at kCntChannelAt8 and
// get flag 1 at kCntGetFlagAt10, the value coming back at kValue.
constexpr Row kGetCntStatus = counterRow({
    .name = "XanGetCntStatus",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::OutI32}},
    .checks = {below(0, 0, 15200), null(1, 15201)},
    .kernel = kernel(kCntStatus, kCntFamily, 1, {put16(cnt::kChannel, 0)}, {get32(cnt::kCounterStatus, 1)}),
    .virtualDevice = command(kCmdCntStatus, 12, {put16(rec::kCntChannelAt8, 0), const16(rec::kCntGetFlagAt10, 1)},
                             {get32(rec::kValue, 1)}),
    .endText = "*CntStatus=%xH",
});
// Differs from the status read only in codes, statuses 15220 and 15221, and a decimal end line
// instead of hex.
constexpr Row kGetCntCount = counterRow({
    .name = "XanGetCntCount",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::OutI32}},
    .checks = {below(0, 0, 15220), null(1, 15221)},
    .kernel = kernel(kCntCount, kCntFamily, 1, {put16(cnt::kChannel, 0)}, {get32(cnt::kCount, 1)}),
    .virtualDevice = command(kCmdCntCount, 12, {put16(rec::kCntChannelAt8, 0), const16(rec::kCntGetFlagAt10, 1)},
                             {get32(rec::kValue, 1)}),
    .endText = "*Count=%d",
});
// The same 12-byte layout with the get flag 0 and the given status written at kValue; only a
// negative channel is refused (15240).
constexpr Row kResetCntStatus = counterRow({
    .name = "XanResetCntStatus",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I32, "CntStatus=%d"}},
    .checks = {below(0, 0, 15240)},
    .kernel = kernel(kCntResetStatus, kCntFamily, 0, {put16(cnt::kChannel, 0), put32(cnt::kCounterStatus, 1)}),
    .virtualDevice = command(kCmdCntResetStatus, 12,
                             {put32(rec::kValue, 1), put16(rec::kCntChannelAt8, 0), const16(rec::kCntGetFlagAt10, 0)}),
});
// Channels outside 0 to 1 give 15080, matching the two channels that have notification state; the
// window travels as a 32-bit argument.
constexpr Row kSetCntEvent = counterRow({
    .name = "XanSetCntEvent",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I32, "hWnd=%xH"}, {Kind::I32, "CntEvent=%xH"}},
    .checks = {outside(0, 0, 1, 15080)},
    .kernel = kernel(kCntEvent, kCntFamily, 0,
                     {put16(cnt::kChannel, 0), put32(cnt::kWindow, 1), put32(cnt::kEventMask, 2)}),
    .virtualDevice = command(kCmdCntEvent, rec::kCntEventSize,
                             {put32(rec::kCntEventWindow, 1), put32(rec::kCntEventMask, 2),
                              const16(rec::kCntEventGetFlag, 0), put16(rec::kCntEventChannel, 0)}),
});
// The window comes from the record, so the driver's mask is the only output.
constexpr Row kGetCntEvent = counterRow({
    .name = "XanGetCntEvent",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::InAddress}, {Kind::OutI32}},
    .checks = {outside(0, 0, 1, 15090), null(2, 15091)},
    .kernel = kernel(kCntEvent, kCntFamily, 1, {put16(cnt::kChannel, 0)}, {get32(cnt::kEventMask, 2)}),
    .virtualDevice = command(kCmdCntEvent, rec::kCntEventSize,
                             {const16(rec::kCntEventGetFlag, 1), put16(rec::kCntEventChannel, 0)},
                             {get32(rec::kCntEventMask, 2)}),
});
// Channels outside 0 to 1 give 15100; the record carries only the channel and mask, no window,
// with get flag 0.
constexpr Row kSetCntCallBackProc = counterRow({
    .name = "XanSetCntCallBackProc",
    .args = {{Kind::I16, "CntChannel=%d"}, {Kind::I32, "CntEvent=%xH"}},
    .checks = {outside(0, 0, 1, 15100)},
    .kernel = kernel(kCntCallBackEvent, kCntFamily, 0, {put16(cnt::kChannel, 0), put32(cnt::kEventMask, 1)}),
    .virtualDevice = command(kCmdCntCallBackEvent, rec::kCntEventSize,
                             {put32(rec::kCntEventMask, 1), const16(rec::kCntEventGetFlag, 0),
                              put16(rec::kCntEventChannel, 0)}),
});

}  // namespace
}  // namespace halvik

using namespace halvik;

// Each wrapper passes its arguments in the order of the row's args list; the row's checks refer to
// them by that index.
DLL_EXPORT LONG WINAPI XanGetCntComparisonMode(short Id, short CntChannel, short* CntMode) {
  return rows::Run(kGetCntComparisonMode, Id, {CntChannel, CntMode});
}
DLL_EXPORT LONG WINAPI XanSetCntComparisonReg(short Id, short CntChannel, LONG ComparisonNumber,
                                              const LONG* ComparisonData, short Flag) {
  return rows::Run(kSetCntComparisonReg, Id, {CntChannel, ComparisonNumber, ComparisonData, Flag});
}
DLL_EXPORT LONG WINAPI XanGetCntInputSignal(short Id, short CntChannel, short* CntInputSignal) {
  return rows::Run(kGetCntInputSignal, Id, {CntChannel, CntInputSignal});
}
DLL_EXPORT LONG WINAPI XanGetCntFilter(short Id, short CntChannel, short Signal, float* Value) {
  // Channel and Signal are still passed so the checks can hold them to -1.
  return rows::Run(kGetCntFilter, Id, {CntChannel, Signal, Value});
}
DLL_EXPORT LONG WINAPI XanPresetCnt(short Id, short CntChannel, LONG PresetData) {
  return rows::Run(kPresetCnt, Id, {CntChannel, PresetData});
}
DLL_EXPORT LONG WINAPI XanGetCntStatus(short Id, short CntChannel, LONG* CntStatus) {
  return rows::Run(kGetCntStatus, Id, {CntChannel, CntStatus});
}
DLL_EXPORT LONG WINAPI XanGetCntCount(short Id, short CntChannel, LONG* Count) {
  return rows::Run(kGetCntCount, Id, {CntChannel, Count});
}
DLL_EXPORT LONG WINAPI XanResetCntStatus(short Id, short CntChannel, LONG CntStatus) {
  // The status value passes through as given; no check limits its bits.
  return rows::Run(kResetCntStatus, Id, {CntChannel, CntStatus});
}

DLL_EXPORT LONG WINAPI XanSetCntEvent(short Id, short CntChannel, HWND hWnd, LONG CntEvent) {
  // kSlotCnt0 + CntChannel picks the channel's notification slot; the row's check limits the
  // channel to the two slots 0 and 1.
  return io::RegisterWindow(kSetCntEvent, Id, CntChannel, kSlotCnt0 + CntChannel, hWnd, CntEvent);
}

DLL_EXPORT LONG WINAPI XanGetCntEvent(short Id, short CntChannel, HWND* hWnd, LONG* CntEvent) {
  // Not a plain Run: after the row's checks and request, the window is taken from the record's
  // slot rather than from the driver.
  ExportFrame frame(kGetCntEvent.name);
  if (LONG status = rows::Front(frame, kGetCntEvent, Id, {CntChannel, hWnd, CntEvent})) return status;
  if (LONG status = rows::Send(frame, kGetCntEvent, {CntChannel, hWnd, CntEvent})) return status;
  // Reached only when Front and Send both return 0, after the row's channel check.
  HWND window = load(frame.record().NotifyWindow[kSlotCnt0 + CntChannel]);
  // The row checks only CntEvent for null, so hWnd may be null and is written only when given.
  if (hWnd != nullptr) *hWnd = window;
  // CntEvent passed the row's null check, so it can be read for the end line.
  return frame.endWith("*hWnd=%xH, *CntEvent=%xH", static_cast<unsigned>(io::WindowValue(window)),
                       static_cast<unsigned>(*CntEvent));
}

DLL_EXPORT LONG WINAPI XanSetCntCallBackProc(short Id, short CntChannel, XanCntCallBack CallBackProc, LONG CntEvent,
                                             void* Param) {
  // The counter callback type is cast to the shared XanCallBack the registration takes.
  return io::RegisterCallback(kSetCntCallBackProc, Id, CntChannel, kSlotCnt0 + CntChannel,
                              static_cast<XanCallBack>(CallBackProc), CntEvent, Param);
}
