// Where a device's samples go: its own memory, the host ring (device buffer
// mode 1), or a caller's buffer filled by bus-master transfer; and the
// memory size, which is the ring's size too.
#include <windows.h>
#include <outside/halvikdrv.h>

#include "ai_host_buffer.h"
#include "ai_host_ring.h"
#include "device_buffer_step.h"
#include "halvik.h"
#include "setting_rows.h"
#include "transport.h"

namespace halvik::airun {
namespace {

namespace drv = halvikdrv;
using namespace rows;

// Returned for a mode above 1 and for mode 0 on a device whose buffer info reads 2.
constexpr LONG kStatusBadMode = 12440;
constexpr LONG kStatusBusy = 20002;
// Upper bound on DataNumber: 16,777,216 values.
constexpr int32_t kTransferDataMax = 0x1000000;

// Only the kernel driver keeps a memory size; both trace only failures.
constexpr Row kSetAiMemorySize{
    .name = "XanSetAiMemorySize",
    .tracing = ExportFrame::Tracing::Failures,
    .args = {{Kind::I32}},
    .checks = {below(0, 8, 11820)},
    .kernel = kernel(drv::kAiMemorySize, kAiFamily, 0,
                     {processId(drv::ai::kMemorySizeIn), put32(drv::ai::kMemorySizeOut, 0)}),
    .virtualDevice = refused(),
    .attached = refused(),
};
// Unlike the setter, the getter also answers on a virtual device, through a command record.
constexpr Row kGetAiMemorySize{
    .name = "XanGetAiMemorySize",
    .tracing = ExportFrame::Tracing::Failures,
    .args = {{Kind::OutI32}},
    .checks = {null(0, 11830)},
    .kernel = kernel(drv::kAiMemorySize, kAiFamily, 1, {processId(drv::ai::kMemorySizeIn)},
                     {get32(drv::ai::kMemorySizeOut, 0)}),
    .virtualDevice = command(drv::kCmdAiMemorySize, drv::rec::kAiFormESize, {const16(drv::rec::kAiFormEGetFlag, 1)},
                             {get32(drv::rec::kAiFormEValue, 0)}),
};

// Three steps, stopping at the first nonzero status: the buffer mode, the release of any buffer
// the driver holds, then the transfer mode with the same value and the device memory flag set.
LONG sendBufferMode(const DeviceRecord& r, short mode) {
  drv::AiBlock b;
  b.put<int16_t>(drv::ai::kGetFlag, 0);
  b.put<int16_t>(drv::ai::kDeviceBufferMode, mode);
  if (LONG status = SendKernel(r, drv::kDeviceBufferMode, b.data(), b.size(), drv::ai::kStatus)) return status;
  if (LONG status = SendBufferRelease(r)) return status;
  drv::AiBlock t;
  t.put<int16_t>(drv::ai::kGetFlag, 0);
  t.put<int16_t>(drv::ai::kTransferMode, mode);
  t.put<int16_t>(drv::ai::kDeviceMemoryFlag, 1);
  return SendKernel(r, drv::kAiTransferMode, t.data(), t.size(), drv::ai::kStatus);
}

int32_t deviceBufferInfo(const DeviceRecord& r, LONG* status) {
  int32_t info = 0;  // zeroed wide enough for either width the table writes
  *status = XanGetDeviceInfo(BoardTableModelName(r), kInfoAiDeviceBuffer, &info, nullptr, nullptr);
  // Only the low 16 bits are kept, as a signed value.
  return static_cast<int16_t>(info);
}

// A failed status request counts as not running, so it does not block the caller.
bool running(const DeviceRecord& r) {
  drv::AiBlock b;
  b.put<int16_t>(drv::ai::kGetFlag, 1);
  if (SendKernel(r, drv::kAiStatus, b.data(), b.size(), drv::ai::kStatus) != 0) return false;
  return (b.get<int32_t>(drv::ai::kStatusBits) & drv::ai::kStatusRunning) != 0;
}

}  // namespace
}  // namespace halvik::airun

namespace halvik {
// Does nothing but return 0 on a road other than the kernel's. The driver's hold is cancelled
// first, then the ring is freed and the buffer taken back.
LONG ReleaseAiHostBuffer(DeviceRecord& record, uint16_t index) {
  if (RoadOf(record) != Road::Kernel) return 0;
  // A driver that does not give the buffer back has its request cancelled.
  if (airun::BufferHandedOver(index)) airun::SendBufferRelease(record);
  airun::FreeHostRing(record, index);
  airun::TakeBufferBack(record, index);
  return 0;
}
}  // namespace halvik

using namespace halvik;
using namespace halvik::airun;

DLL_EXPORT LONG WINAPI XanSetAiDeviceBufferMode(short Id, short AiBufferMode) {
  ExportFrame frame("XanSetAiDeviceBufferMode");
  frame.start("Id=%d, AiBufferMode=%d", Id, AiBufferMode);
  if (!frame.find(Id)) return kStatusNoDevice;
  // The unsigned cast makes negative modes large, so -1 is read as 65535 and refused.
  if (static_cast<uint16_t>(AiBufferMode) > 1) return frame.end(kStatusBadMode);
  DeviceRecord& r = frame.record();
  if (RoadOf(r) != Road::Kernel) return frame.end(kStatusNotOnThisDevice);
  LONG status = 0;
  const int32_t info = deviceBufferInfo(r, &status);
  if (status != 0) return frame.end(status);
  // A device whose buffer info reads 2 refuses mode 0.
  if (AiBufferMode == 0 && info == 2) return frame.end(kStatusBadMode);
  if (LONG sent = sendBufferMode(r, AiBufferMode)) return frame.end(sent);
  // Mode 1 sets up the host ring only after the driver has switched; mode 0 frees any ring.
  if (AiBufferMode == 1) return frame.end(SetUpHostRing(r, frame.index()));
  FreeHostRing(r, frame.index());
  return frame.end(0);
}

// With a ring in use the ring takes the new size at once.
DLL_EXPORT LONG WINAPI XanSetAiMemorySize(short Id, LONG AiMemorySize) {
  // Sizes of 8 and up are rounded down to a multiple of 8, so 1003 becomes 1000; smaller values
  // pass unchanged to the row's check.
  const LONG size = AiMemorySize >= 8 ? AiMemorySize & ~7 : AiMemorySize;
  uint16_t index = 0;
  // Without a ring in use the plain row runs, and the ring size is recorded only when it succeeds.
  if (FindDeviceById(Id, &index) == 0 || !HostRingInUse(DeviceTable()[index])) {
    LONG status = rows::Run(kSetAiMemorySize, Id, {size});
    if (status == 0) SetHostRingSize(DeviceTable()[index], static_cast<uint32_t>(size));
    return status;
  }
  // With a ring in use the driver's buffer is released and the ring freed, resized and set up
  // again.
  ExportFrame frame(kSetAiMemorySize.name, ExportFrame::Spacing::Tight, ExportFrame::Tracing::Failures);
  if (LONG status = rows::Front(frame, kSetAiMemorySize, Id, {size})) return status;
  DeviceRecord& r = frame.record();
  if (LONG status = SendBufferRelease(r)) return frame.end(status);
  FreeHostRing(r, frame.index());
  SetHostRingSize(r, static_cast<uint32_t>(size));
  return frame.end(SetUpHostRing(r, frame.index()));
}

DLL_EXPORT LONG WINAPI XanGetAiMemorySize(short Id, LONG* AiMemorySize) {
  return rows::Run(kGetAiMemorySize, Id, {AiMemorySize});
}

// The buffer stays the driver's until the transfer mode or the buffer is
// changed or the device is closed.
DLL_EXPORT LONG WINAPI XanSetAiTransferData(short Id, LONG DataNumber, LONG* Buffer) {
  ExportFrame frame("XanSetAiTransferData");
  frame.start("Id=%d, DataNumber=%d", Id, DataNumber);
  if (!frame.find(Id)) return kStatusNoDevice;
  // DataNumber must lie in 1..16,777,216, else 11980.
  if (DataNumber < 1 || DataNumber > kTransferDataMax) return frame.end(11980);
  if (Buffer == nullptr) return frame.end(11981);
  if (LONG owner = frame.ownership()) return owner;
  DeviceRecord& r = frame.record();
  if (RoadOf(r) != Road::Kernel) return frame.end(kStatusNotOnThisDevice);
  LONG status = 0;
  const int32_t info = deviceBufferInfo(r, &status);
  // Busy is reported only when the info query succeeded, its 0x2 bit is set and the input is
  // running.
  if (status == 0 && (info & 0x2) != 0 && running(r)) return frame.end(kStatusBusy);
  // The driver gives up any earlier buffer and the host ring is freed before the caller's buffer
  // is handed over.
  if (LONG released = SendBufferRelease(r)) return frame.end(released);
  FreeHostRing(r, frame.index());
  return frame.end(HandOverBuffer(r, frame.index(), Buffer, static_cast<uint32_t>(DataNumber)));
}
