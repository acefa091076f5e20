/*
 * Maps the bus libraries' handle calls onto device models. OpenBusHandle resolves a device by bus
 * kind, path and module index and registers it under a new handle in one process-wide table.
 * BusCommand finds the device, copies the input record into the output buffer, runs the row's
 * handler on it in place and writes the resulting status into the record's first four bytes.
 * CloseBusHandle drops the handle and cancels the waits queued under it. A handle only works with
 * the bus kind it was opened for.
 */
#include "bus_road.h"

#include <outside/halvikdrv.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "device_set.h"
#include "requests.h"

namespace halviksim {

namespace {

struct Opened {
  DWORD busKind;
  std::shared_ptr<Device> device;
};

class HandleTable {
 public:
  HANDLE add(DWORD busKind, std::shared_ptr<Device> device) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Values only grow, so a closed handle's value is never handed out again.
    const uintptr_t value = next_++;
    opened_[value] = Opened{busKind, std::move(device)};
    return reinterpret_cast<HANDLE>(value);
  }
  std::shared_ptr<Device> find(DWORD busKind, HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = opened_.find(reinterpret_cast<uintptr_t>(handle));
    // A handle used under another bus kind counts as unknown.
    if (it == opened_.end() || it->second.busKind != busKind) return nullptr;
    return it->second.device;
  }
  std::shared_ptr<Device> remove(DWORD busKind, HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = opened_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == opened_.end() || it->second.busKind != busKind) return nullptr;
    // The table gives up its reference; the returned pointer keeps the device alive while the
    // close cancels waits.
    std::shared_ptr<Device> device = std::move(it->second.device);
    opened_.erase(it);
    return device;
  }

 private:
  std::mutex mutex_;
  uintptr_t next_ = 0x4000;  // far from the platform's small handle values
  std::map<uintptr_t, Opened> opened_;
};

// Never destroyed: a library above may close its handles from its detach.
HandleTable& handles() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

HANDLE OpenBusHandle(DWORD busKind, const char* path, int moduleIndex) {
  if (path == nullptr) return INVALID_HANDLE_VALUE;
  std::shared_ptr<Device> device = deviceAt(static_cast<int>(busKind), path, moduleIndex);
  if (device == nullptr) return INVALID_HANDLE_VALUE;
  return handles().add(busKind, std::move(device));
}

DWORD CloseBusHandle(DWORD busKind, HANDLE handle) {
  std::shared_ptr<Device> device = handles().remove(busKind, handle);
  if (device == nullptr) return halvikdrv::kStatusInvalidHandle;
  // Each of the four wait holders drops the waits this handle queued.
  device->aiRun().waits().cancelWaits(handle);
  device->counterBank().events().cancelWaits(handle);
  device->aoRun().waits().cancelWaits(handle);
  device->cntm().cancelWaits(handle);
  return 0;
}

DWORD BusCommand(DWORD busKind, HANDLE handle, DWORD command, const void* in, DWORD inLength, void* out,
                 DWORD outLength, DWORD* returned, OVERLAPPED* overlapped) {
  // Zeroed first, so every early failure reports no bytes returned.
  if (returned != nullptr) *returned = 0;
  std::shared_ptr<Device> device = handles().find(busKind, handle);
  if (device == nullptr) return halvikdrv::kStatusInvalidHandle;
  // Noted before any check, so the request log also holds refused commands.
  device->note(command);
  // One buffer may be passed with a shorter input (the output data chunk): the record is the whole buffer.
  const bool oneBuffer = in == out && inLength <= outLength;
  // One buffer of 64 bytes passed as 8-byte input is accepted; separate buffers of 8 and 64 bytes
  // are not; under 4 bytes leaves no room for the status.
  if (in == nullptr || out == nullptr || (inLength != outLength && !oneBuffer) || inLength < 4) return kCallBadRecord;
  bool known = false;
  const Row* row = busRow(static_cast<int>(busKind), command, outLength, known);
  // A command unknown on this bus kind goes on with a null row and gets the not-supported status;
  // a known command of the wrong size is refused.
  if (row == nullptr && known) return kCallBadRecord;
  if (in != out) std::memmove(out, in, inLength);
  Record record{static_cast<uint8_t*>(out), outLength, static_cast<int>(busKind)};
  record.handle = handle;
  record.overlapped = overlapped;
  int32_t status = halvikdrv::kStatusNotSupported;  // a command this bus kind does not have
  // A fault overrides the handler: CallFails returns its value as the call's result, a status
  // fault is written as the status without serving the request.
  if (const auto fault = device->takeFault(command)) {
    if (fault->kind == Fault::Kind::CallFails) return static_cast<DWORD>(fault->value);
    status = fault->value;
  } else if (row != nullptr) {
    status = row->handler(*device, record, *row);
  }
  // A kept request leaves its record unwritten; the handler completes it later.
  if (status == kKeptPending) return ERROR_IO_PENDING;
  if (status == kRefuseCall) return kCallBadRecord;
  record.write({0, 4}, status);
  if (returned != nullptr) *returned = outLength;
  return 0;
}

DWORD BusDeviceInfo(DWORD busKind, HANDLE handle, DWORD info, DWORD* first, WORD* second) {
  std::shared_ptr<Device> device = handles().find(busKind, handle);
  if (device == nullptr) return halvikdrv::kStatusInvalidHandle;
  if (const auto fault = device->takeFault(kGetDeviceInfoCall)) return static_cast<DWORD>(fault->value);
  // Only info 4 is answered: the module index and the firmware version.
  if (info != 4) return halvikdrv::kStatusNoDeviceInfo;
  if (first != nullptr) *first = static_cast<DWORD>(device->placement().moduleIndex);
  if (second != nullptr) *second = device->firmware();
  return 0;
}

}  // namespace halviksim
