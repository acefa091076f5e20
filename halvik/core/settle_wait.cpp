#include "settle_wait.h"

#include "shared_fields.h"
#include "transport.h"

namespace halvik {

namespace {
constexpr int kSettleRounds = 1000;  // of 1 ms each
}  // namespace

void SettleWait(const DeviceRecord& record, OVERLAPPED* overlapped) {
  if (RoadOf(record) != Road::Kernel) {
    store(overlapped->hEvent, HANDLE{nullptr});
    return;
  }
  CancelIoEx(load(record.Handle), overlapped);
  // The close keeps setting the event: the completion itself is what counts.
  for (int round = 0; round < kSettleRounds && !HasOverlappedIoCompleted(overlapped); ++round) Sleep(1);
}

}  // namespace halvik
