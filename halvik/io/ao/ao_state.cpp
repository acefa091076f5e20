/*
 * Reads the output's status bits over the kernel road or the command road, and makes sibling bus
 * calls through the entry point that matches the device's road. Both take their result from the
 * same buffer they sent, after the call returns.
 */
#include "ao_state.h"

#include <cstring>

#include "shared_fields.h"
#include "transport.h"

namespace halvik::aoio {

namespace drv = halvikdrv;

LONG ReadStatus(const DeviceRecord& r, int32_t* bits) {
  if (RoadOf(r) == Road::Kernel) {
    drv::AoBlock b;
    LONG status = SendKernel(r, drv::kAoStatus, b.data(), b.size(), drv::ao::kStatus);
    *bits = b.get<int32_t>(drv::ao::kStatusBits);
    return status;
  }
  drv::WireRecord<8> c;
  LONG status = SendCommand(r, drv::kCmdAoStatus, c.data(), c.size());
  *bits = c.get<int32_t>(drv::rec::kValue);
  return status;
}

DWORD BusCall(const DeviceRecord& r, WORD command, void* bytes, DWORD inLength, DWORD outLength, LONG* status) {
  // The virtual road uses the VM entry point; every other road uses the bus entry point.
  auto io = RoadOf(r) == Road::Virtual ? Bus().HalvikVmIoControl : Bus().KelbusIoControl;
  DWORD returned = 0;
  DWORD result = io(static_cast<DWORD>(static_cast<uint16_t>(r.BusKind)), load(r.Handle), command, bytes, inLength,
                    bytes, outLength, &returned, nullptr);
  // The reply's first four bytes hold the record's status, copied out with memcpy.
  int32_t s = 0;
  std::memcpy(&s, bytes, sizeof s);
  *status = s;
  return result;
}

}  // namespace halvik::aoio
