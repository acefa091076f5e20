/*
 * Keeps a run's clock and its pending waits moving. queueWait keeps a wait unless events are
 * already due, and in real time starts one detached ticker thread. The ticker brings the run up to
 * date under the guard, completes every pending wait outside it once events are due, and otherwise
 * sleeps until the run's next look or a wake. The destructor makes the ticker quit, waits for it
 * to leave, then completes the waits still left as cancelled.
 */
#include "run_ticker.h"

#include <thread>

namespace halviksim {

RunTicker::~RunTicker() {
  PendingWaits::Batch left;
  {
    std::unique_lock<std::mutex> lock(guard_);
    quit_ = true;
    left = waits_.takeAllLocked();
    wake_.notify_all();
    // The thread is detached, so the destructor waits for tick to clear ticking_; the run must
    // stay alive until then.
    tickerGone_.wait(lock, [this] { return !ticking_; });
  }
  waits_.complete(left, true);
}

int64_t RunTicker::nowLocked() const {
  if (virtual_) return virtualNow_;
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin_).count();
}

void RunTicker::advanceLocked(int64_t microseconds) {
  if (virtual_ && microseconds > 0) virtualNow_ += microseconds;
}

bool RunTicker::queueWait(PlatRequest* request) {
  std::unique_lock<std::mutex> lock(guard_);
  run_.updateLocked();
  if (run_.dueLocked()) return false;
  if (!waits_.keepRequestLocked(lock, request)) return true;  // cancelled already
  startLocked();
  // Unlocked before notifying, so the woken ticker need not block on the guard at once.
  lock.unlock();
  wake_.notify_all();
  return true;
}

bool RunTicker::queueWait(HANDLE handle, OVERLAPPED* overlapped, void* record) {
  {
    std::lock_guard<std::mutex> lock(guard_);
    run_.updateLocked();
    if (run_.dueLocked()) return false;
    waits_.keepSiblingLocked(handle, overlapped, record);
    startLocked();
  }
  wake_.notify_all();
  return true;
}

void RunTicker::startLocked() {
  // In virtual time no thread starts, so waits move only when something else brings the run up to
  // date. A call while ticking starts no second thread.
  if (virtual_ || ticking_) return;
  ticking_ = true;
  std::thread([this] { tick(); }).detach();
}

// In real time nothing else moves the run while its waits are pending. The
// ticker ends when there is neither a run nor a wait.
void RunTicker::tick() {
  std::unique_lock<std::mutex> lock(guard_);
  while (!quit_) {
    run_.updateLocked();
    // When events are due, every pending wait is taken at once. The batch is completed with the
    // guard released, then the loop looks again, since the run may have changed meanwhile.
    PendingWaits::Batch due = run_.dueLocked() ? waits_.takeAllLocked() : PendingWaits::Batch{};
    if (!due.empty()) {
      lock.unlock();
      waits_.complete(due, false);
      lock.lock();
      continue;
    }
    const bool waiting = !waits_.emptyLocked();
    if (!run_.runningLocked() && !waiting) break;
    // Virtual time gets no deadline: the ticker sleeps until woken.
    const std::optional<Clock::time_point> next = virtual_ ? std::nullopt : run_.nextLookLocked(waiting);
    if (next) {
      wake_.wait_until(lock, *next);
    } else {
      wake_.wait(lock);
    }
  }
  ticking_ = false;
  tickerGone_.notify_all();
}

}  // namespace halviksim
