// A caller's buffer handed to the kernel driver: a request that the driver
// keeps pending for as long as it uses the buffer. A device has one
// hand-over for its input and one for its output; each belongs to the
// device for the whole process, so a completion that comes late still
// writes into a record that is alive.
#pragma once
#include <windows.h>

#include <cstdint>

#include "device_record.h"

namespace halvik {

// How long a released buffer is given to come back before its request is
// cancelled.
inline constexpr DWORD kGiveBackMs = 1000;

enum class BufferUser : uint8_t { Input, Output };

class BufferHandOver {
 public:
  // Whether the driver holds a buffer it has not given back.
  bool held() const;
  // Hands `bytes` at `buffer` to the driver with the request `code`, to
  // complete into `event`; false when the driver did not keep it pending.
  // The earlier buffer must be back (takeBack) before.
  bool handOver(const DeviceRecord& record, DWORD code, void* buffer, DWORD bytes, HANDLE event);
  // Waits up to kGiveBackMs for the driver to give the buffer back, then
  // cancels the request: nothing writes into the buffer after.
  void takeBack(const DeviceRecord& record);
  // Cancels the request at once: a buffer whose caller takes it back.
  void withdraw(const DeviceRecord& record);

 private:
  void settle(const DeviceRecord& record);

  OVERLAPPED overlapped_{};
  bool pending_ = false;
};

BufferHandOver& HandOverOf(uint16_t index, BufferUser user);

// The device's completion event in `field`, made at its first use and named
// from `format` after the process and the device, so two devices never take
// each other's completion for their own.
HANDLE BufferEvent(HANDLE& field, const char* format, uint16_t index);

}  // namespace halvik
