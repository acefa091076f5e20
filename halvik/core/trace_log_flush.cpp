#include "trace_log_flush.h"

namespace halvik {

bool TraceFlushThread::start(FlushFn flush, DWORD periodMs) {
  if (thread_.valid()) return true;
  flush_ = flush;
  period_ = periodMs;
  // The wait on this event stands for the sleep, so that closing never
  // waits out a whole period.
  wake_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!wake_.valid()) return false;
  runFlag_.store(1);
  // Started by an attach that the dynamic loader may run, whose unload then
  // runs the detach under the loader's lock: a thread that has not begun by
  // then cannot begin before the stop's wait gives up, so it keeps the
  // library mapped until it has ended.
  thread_.reset(CreateThread(nullptr, 0, &TraceFlushThread::run, this, PLAT_THREAD_HOLDS_LIBRARY, nullptr));
  if (!thread_.valid()) {
    wake_.reset();
    return false;
  }
  return true;
}

void TraceFlushThread::stop() {
  if (!thread_.valid()) return;
  runFlag_.store(0);
  SetEvent(wake_.get());
  WaitForSingleObject(thread_.get(), 10000);
  thread_.reset();
  wake_.reset();
}

DWORD WINAPI TraceFlushThread::run(LPVOID param) {
  auto* self = static_cast<TraceFlushThread*>(param);
  do {
    WaitForSingleObject(self->wake_.get(), self->period_);
    self->flush_();
  } while (self->runFlag_.load() == 1);
  return 0;
}

}  // namespace halvik
