// The output's status and its sibling commands, shared by its exports.
#pragma once
#include <windows.h>
#include <outside/halvikdrv.h>

#include <cstdint>

#include "device_record.h"
#include "event_threads.h"
#include "shared_fields.h"

namespace halvik::aoio {

// The output's status bits (bit 0: running); the frame's status on failure.
LONG ReadStatus(const DeviceRecord& record, int32_t* bits);

// A sibling command whose record goes in and comes back with lengths of
// its own: the call's result, and the record's status in *status.
DWORD BusCall(const DeviceRecord& record, WORD command, void* bytes, DWORD inLength, DWORD outLength,
              LONG* status);

}  // namespace halvik::aoio
