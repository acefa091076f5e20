/*
 * Registers where a device's events go for one slot, either by window message or by callback. Each
 * function runs the row's request first, and only when it returns 0 does it record the target in
 * the device's record, with NotifyKind 0 for a window and 1 for a callback.
 */
#include "unit_registration.h"

#include "parked_worker.h"
#include "unit_index.h"

namespace halvik::io {

LONG RegisterWindow(const rows::Row& row, short id, short unit, int slot, HWND window, LONG mask) {
  const LONG status = rows::Run(row, id, {unit, WindowValue(window), mask});
  if (status == 0) {
    DeviceRecord& r = DeviceTable()[RecordIndexOf(id)];
    store(r.NotifyWindow[slot], window);
    store(r.NotifyKind[slot], int16_t{0});
  }
  return status;
}

LONG RegisterCallback(const rows::Row& row, short id, short unit, int slot, XanCallBack proc, LONG mask,
                      void* param) {
  // Unlike RegisterWindow, the request carries only the unit and the mask, with no window value.
  const LONG status = rows::Run(row, id, {unit, mask});
  if (status == 0) {
    DeviceRecord& r = DeviceTable()[RecordIndexOf(id)];
    store(r.CallbackProc[slot], proc);
    store(r.CallbackParam[slot], param);
    store(r.NotifyKind[slot], int16_t{1});
  }
  return status;
}

}  // namespace halvik::io
