/*
 * Holds the device lookup with its open check, the kernel-driver-only check, and the storage that
 * gives each device index its own pair of pending waits.
 */
#include "cntm_frame.h"

#include "per_device.h"
#include "shared_fields.h"

namespace halvik::mcnt {

namespace {

// A device's two waits: for its events and for its time-ups.
struct DeviceWaits {
  PendingWait event;
  PendingWait timeUp;
};

}  // namespace

LONG Find(ExportFrame& frame, int32_t id) {
  if (!frame.find(id)) return kStatusNoDevice;
  // A found record whose handle is not open still counts as no device.
  if (load(frame.record().Handle) == INVALID_HANDLE_VALUE) return frame.end(kStatusNoDevice);
  return 0;
}

LONG KernelOnly(const ExportFrame& frame) {
  if (RoadOf(frame.record()) != Road::Kernel) return frame.end(kStatusNotOnThisDevice);
  return 0;
}

PendingWait& EventWaitOf(uint16_t index) { return PerDevice<DeviceWaits>(index).event; }
PendingWait& TimeUpWaitOf(uint16_t index) { return PerDevice<DeviceWaits>(index).timeUp; }

}  // namespace halvik::mcnt
