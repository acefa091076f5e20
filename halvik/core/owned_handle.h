// An event or mutex that one thread makes for itself and that nobody else
// closes: it is closed when its owner goes, on every path out of the thread.
#pragma once
#include <windows.h>

#include <utility>

#include "event_threads.h"

namespace halvik {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return validHandle(handle_); }
  // Closes what it held and takes `handle` (which may be null or -1).
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (validHandle(handle_)) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace halvik
