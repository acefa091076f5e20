/*
 * Lends each device's input and output buffers to the driver through overlapped DeviceIoControl
 * requests. handOver issues one request and held reports whether it is still outstanding. takeBack
 * and withdraw cancel the request when needed, then block in settle until the driver has finished
 * with the buffer.
 */
#include "buffer_hand_over.h"

#include <array>
#include <cstdio>

#include "event_threads.h"
#include "per_device.h"
#include "shared_fields.h"

namespace halvik {

bool BufferHandOver::held() const { return pending_ && !HasOverlappedIoCompleted(&overlapped_); }

bool BufferHandOver::handOver(const DeviceRecord& r, DWORD code, void* buffer, DWORD bytes, HANDLE event) {
  // Reset first because the event is created signalled and may still be set from an earlier
  // request, which would read as this request's completion.
  ResetEvent(event);
  overlapped_ = OVERLAPPED{};
  overlapped_.hEvent = event;
  DWORD returned = 0;
  const BOOL done = DeviceIoControl(load(r.Handle), code, buffer, bytes, buffer, bytes, &returned, &overlapped_);
  // A request that finished at once, or was refused, leaves pending_ false, so takeBack has
  // nothing to wait for.
  if (done || GetLastError() != ERROR_IO_PENDING) return false;
  pending_ = true;
  return true;
}

void BufferHandOver::takeBack(const DeviceRecord& r) {
  if (!pending_) return;
  if (!HasOverlappedIoCompleted(&overlapped_) && WaitForSingleObject(overlapped_.hEvent, kGiveBackMs) != WAIT_OBJECT_0)
    CancelIoEx(load(r.Handle), &overlapped_);
  settle(r);
}

void BufferHandOver::withdraw(const DeviceRecord& r) {
  CancelIoEx(load(r.Handle), &overlapped_);
  settle(r);
}

void BufferHandOver::settle(const DeviceRecord& r) {
  DWORD n = 0;
  // Passing TRUE blocks until the request has completed or been cancelled, so the buffer is no
  // longer written when pending_ drops.
  GetOverlappedResult(load(r.Handle), &overlapped_, &n, TRUE);
  pending_ = false;
}

BufferHandOver& HandOverOf(uint16_t index, BufferUser user) {
  return PerDevice<std::array<BufferHandOver, 2>>(index)[static_cast<size_t>(user)];
}

HANDLE BufferEvent(HANDLE& field, const char* format, uint16_t index) {
  if (!validHandle(field)) {
    char name[64];
    std::snprintf(name, sizeof name, format,
                  static_cast<unsigned>(GetCurrentProcessId() << 8) ^ static_cast<unsigned>(index));
    field = CreateEventA(nullptr, TRUE, TRUE, name);
  }
  return field;
}

}  // namespace halvik
