// The frame a device export opens with: the device its handle names, then
// the checks it makes before its first request of its own, in the order the
// export asks for them. The first check that fails sets the status the
// export answers, and what comes after it is not asked.
#pragma once
#include <windows.h>

#include <cstdint>

#include <skorra.h>

#include "request.h"

namespace skorra {

class ExportFrame : public Device {
 public:
  // SK_E_UNKNOWN_HANDLE unless an open device has the handle.
  explicit ExportFrame(HANDLE h);

  // The handle named an open device and every check since passed.
  bool found() const { return status_ == 0; }
  explicit operator bool() const = delete;
  // SK_E_NULL_BUFFER for a missing caller buffer.
  bool buffer(const void* p) { return p != nullptr || fail(SK_E_NULL_BUFFER); }
  // The device's capability record into `info`; its request's status.
  bool readInfo(bool locked = true);
  // The capability record, then SK_E_NOT_AVAILABLE on any other model.
  bool model(uint32_t model);
  // Under the lock: the sampling state, then SK_E_BUSY unless stopped.
  bool stopped();

  // What the export answers when a check failed.
  uint32_t status() const { return status_; }

  SkDeviceInfo info{};

 private:
  bool fail(uint32_t status) {
    status_ = status;
    return false;
  }
  bool pass(uint32_t status) { return status == 0 || fail(status); }

  uint32_t status_ = 0;
};

// An export that is one request of {n} and nothing more (see simpleRequest).
uint32_t deviceRequest(HANDLE h, uint32_t fn, uint32_t dwords);

}  // namespace skorra
