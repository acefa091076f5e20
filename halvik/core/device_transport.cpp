/*
 * Opens and closes a device record's transport handle and registers or releases this process with
 * the device, each along the record's road: the virtual device library, the attached bus library,
 * or a kernel device file opened for overlapped I/O. OpenTransport puts the new handle into
 * record.Handle, and the other functions read it from there, so RegisterProcess and ReleaseProcess
 * need an open handle. The handle field is read and written through load and store because other
 * threads can reach the record at the same time. Open and close send the same small record, built
 * from the process id and the table index.
 */
#include "device_transport.h"

#include <atomic>
#include <cstring>

#include "library_state.h"
#include "shared_fields.h"
#include "transport.h"

namespace halvik {

namespace {

using halvikdrv::WireRecord;

// Byte sizes of the two wire records and offsets inside them; openRecord and deviceCheck write
// their fields at these offsets.
constexpr std::size_t kOpenRecordSize = 28;
constexpr std::size_t kCheckRecordSize = 76;
constexpr std::size_t kOpenIndex = 12;
constexpr std::size_t kOpenValue = 24;
constexpr int16_t kOpenValueWord = 150;
constexpr std::size_t kCheckModuleText = 12;

// exchange(true) lets only the first attached open that finds no bus library retry the bind, even
// when several opens race.
std::atomic<bool> g_busRebound{false};

// Models whose virtual device has no device check.
constexpr const char* kNoDeviceCheck[] = {"TXQ-830715ZB-USB", "TX-4297ZB-USB"};

// Open and close send the same record, so the device sees the same process id and table index on
// both.
WireRecord<kOpenRecordSize> openRecord(uint16_t index) {
  WireRecord<kOpenRecordSize> r;
  r.put<int32_t>(4, static_cast<int32_t>(Library().processId));
  r.put<int16_t>(kOpenIndex, static_cast<int16_t>(index));
  r.put<int16_t>(kOpenValue, kOpenValueWord);
  return r;
}

// This is a prefix comparison, so a model name that starts with a listed name (for example with a
// suffix) also skips the check.
bool needsDeviceCheck(const DeviceRecord& record) {
  for (const char* model : kNoDeviceCheck)
    if (std::strncmp(record.ModelName, model, std::strlen(model)) == 0) return false;
  return true;
}

LONG deviceCheck(const DeviceRecord& record) {
  WireRecord<kCheckRecordSize> r;
  // Bounding strnlen by the field size minus one keeps the copy inside the field even when the
  // text is not terminated.
  size_t n = strnlen(record.ModuleIdText, sizeof record.ModuleIdText - 1);
  std::memcpy(r.bytes + kCheckModuleText, record.ModuleIdText, n);
  return SendCommand(record, halvikdrv::kCmdDeviceCheck, r.data(), r.size());
}

LONG firmwareCheck(const DeviceRecord& record) {
  DWORD first = 0;
  WORD version = 0;
  // Any nonzero result from the info call gives kStatusNoDeviceInfoFound; otherwise only a version
  // below kMinimumFirmware fails.
  if (Bus().KelbusGetDeviceInfo(kBusAttached, load(record.Handle), 4, &first, &version, nullptr) != 0)
    return kStatusNoDeviceInfoFound;
  return version < kMinimumFirmware ? kStatusFirmwareTooOld : 0;
}

}  // namespace

LONG OpenTransport(DeviceRecord& record) {
  HANDLE h = INVALID_HANDLE_VALUE;
  switch (RoadOf(record)) {
    case Road::Virtual:
      h = Bus().HalvikVmOpenHandle(kBusVirtual, record.DevicePath, record.ModuleIdText);
      break;
    case Road::Attached:
      // A bus library installed after the attach is looked for once more.
      if (!BusLibraryFound() && !g_busRebound.exchange(true)) BindBusLibrary();
      if (std::strcmp(record.DevicePath, "QH38USB") == 0)
        h = Bus().KelbusOpenHandleEx(kBusAttached, record.DevicePath, record.ModuleId, record.ModuleIndex);
      else
        h = Bus().KelbusOpenHandle(kBusAttached, record.DevicePath, record.ModuleId);
      break;
    case Road::Kernel:
      h = CreateFileA(record.DevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
      break;
  }
  // Either null or -1 counts as a failed open; the field is set to -1 so that a later
  // CloseTransport finds nothing to close.
  if (h == INVALID_HANDLE_VALUE || h == nullptr) {
    (void)GetLastError();  // read and dropped: the caller sees 10003
    store(record.Handle, INVALID_HANDLE_VALUE);
    return kStatusOpenFailed;
  }
  // A call with a stale id of this record may read it meanwhile.
  store(record.Handle, h);
  return 0;
}

LONG CloseTransport(DeviceRecord& record) {
  HANDLE h = load(record.Handle);
  if (h == INVALID_HANDLE_VALUE) return 0;
  // The field becomes -1 before the close, so a second CloseTransport returns 0 at the check
  // above.
  store(record.Handle, INVALID_HANDLE_VALUE);
  switch (RoadOf(record)) {
    case Road::Virtual:
      return static_cast<LONG>(Bus().HalvikVmCloseHandle(kBusVirtual, h));
    case Road::Attached:
      return static_cast<LONG>(Bus().KelbusCloseHandle(kBusAttached, h));
    case Road::Kernel:
      break;
  }
  return CloseHandle(h) ? 0 : kStatusCloseFailed;
}

LONG RegisterProcess(DeviceRecord& record, uint16_t index) {
  if (RoadOf(record) == Road::Kernel) {
    halvikdrv::DeviceBlock block;
    block.put<int32_t>(halvikdrv::dev::kProcessId, static_cast<int32_t>(Library().processId));
    block.put<int16_t>(halvikdrv::dev::kTableIndex, static_cast<int16_t>(index));
    return SendKernel(record, halvikdrv::kOpen, block.data(), block.size(), halvikdrv::dev::kStatus);
  }
  if (RoadOf(record) == Road::Attached) {
    // Attached devices must pass the firmware check before the open command is sent; its nonzero
    // status is returned as it is.
    if (LONG status = firmwareCheck(record)) return status;
  }
  auto r = openRecord(index);
  if (LONG status = SendCommand(record, halvikdrv::kCmdOpen, r.data(), r.size())) return status;
  // Only virtual models outside kNoDeviceCheck get the device check, and its status becomes the
  // result.
  if (RoadOf(record) == Road::Virtual && needsDeviceCheck(record)) return deviceCheck(record);
  return 0;
}

LONG ReleaseProcess(DeviceRecord& record, uint16_t index) {
  if (RoadOf(record) == Road::Kernel) {
    halvikdrv::DeviceBlock block;
    block.put<int32_t>(halvikdrv::dev::kProcessId, static_cast<int32_t>(Library().processId));
    block.put<int16_t>(halvikdrv::dev::kTableIndex, static_cast<int16_t>(index));
    return SendKernel(record, halvikdrv::kClose, block.data(), block.size(), halvikdrv::dev::kStatus);
  }
  auto r = openRecord(index);
  return SendCommand(record, halvikdrv::kCmdClose, r.data(), r.size(), true);
}

}  // namespace halvik
