// The last step of a worker that may leave a wait with the driver: nothing
// may complete it into the worker's event once the worker has closed it.
#pragma once
#include <windows.h>

#include "device_record.h"

namespace halvik {

// A wait the kernel driver still holds is cancelled and its completion
// awaited (bounded); a sibling library completes its waits when the handle
// closes, into the completion record that stays, but no longer with the
// event the worker is about to close. `overlapped` belongs to the device
// for the whole process.
void SettleWait(const DeviceRecord& record, OVERLAPPED* overlapped);

}  // namespace halvik
