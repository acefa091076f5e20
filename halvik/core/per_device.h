// State that belongs to a device for the whole process (never to a thread),
// so that a completion or a thread that comes late still finds it alive:
// the library's state keeps it, which the exit destroys only after the
// detach has ended every thread and closed every device.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "library_state.h"

namespace halvik {

// The record of type Record for the device at table index `index`; records
// never move once made.
template <typename Record>
Record& PerDevice(uint16_t index) {
  struct Records {
    std::mutex lock;
    std::deque<Record> records;
  };
  Records& all = LibraryObject<Records>();
  std::lock_guard<std::mutex> guard(all.lock);
  while (all.records.size() <= index) all.records.emplace_back();
  return all.records[index];
}

}  // namespace halvik
