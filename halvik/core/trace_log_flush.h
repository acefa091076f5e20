// The thread that writes the trace log's view to disk every period. It keeps
// the library mapped until it has ended, so an unload by the dynamic loader
// while tracing is on leaves the library in place until the exit's detach.
#pragma once
#include <platform/owned_handle.h>
#include <windows.h>

#include <atomic>

namespace halvik {

class TraceFlushThread {
 public:
  using FlushFn = void (*)();
  TraceFlushThread() = default;
  ~TraceFlushThread() { stop(); }
  TraceFlushThread(const TraceFlushThread&) = delete;
  TraceFlushThread& operator=(const TraceFlushThread&) = delete;

  bool start(FlushFn flush, DWORD periodMs);
  // Clears the run flag, wakes the thread and waits for it up to 10 s.
  void stop();
  bool running() const { return thread_.valid(); }

 private:
  static DWORD WINAPI run(LPVOID self);

  FlushFn flush_ = nullptr;
  DWORD period_ = 1000;
  std::atomic<int16_t> runFlag_{0};
  plat::OwnedHandle wake_;
  plat::OwnedHandle thread_;
};

}  // namespace halvik
