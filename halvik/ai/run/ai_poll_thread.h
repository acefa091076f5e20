// The polling thread of device buffer mode 1, a row of the parked worker:
// every millisecond it looks at the host ring, tells the driver and the
// application when the stored count reaches the event sampling times or
// the ring overran, and parks on mutex C between runs.
#pragma once
#include <windows.h>

#include "device_record.h"
#include "parked_worker.h"

namespace halvik::airun {

const WorkerFamily& AiPollFamily();

// The event thread, before it reports the end of a run: waits until the
// polling thread has seen the run stop, at most `limitMs`, and not for a
// polling thread that is gone. EndPollRound then makes ready for the next.
void WaitForPollRound(DeviceRecord& record, DWORD limitMs);
void EndPollRound(DeviceRecord& record);

}  // namespace halvik::airun
