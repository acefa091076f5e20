// What keeps a simulated unit's run moving while nothing else asks about
// it: the unit's clock, the event waits it keeps pending, and a ticker
// thread that brings the run up to date and completes the waits once their
// events are due. The analog input and output each hold one.
// Every ...Locked call runs under the unit's mutex; completions run outside
// it, since completing a request may call back into the unit.
#pragma once
#include <windows.h>
#include <platform/device.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "pending_waits.h"

namespace halviksim {

// What the ticker asks of the run it moves.
class TickedRun {
 public:
  using Clock = std::chrono::steady_clock;

  // Brings the run up to now.
  virtual void updateLocked() = 0;
  // Events are there for the pending waits.
  virtual bool dueLocked() const = 0;
  virtual bool runningLocked() const = 0;
  // When the ticker is to look again; none: not before it is woken.
  virtual std::optional<Clock::time_point> nextLookLocked(bool waitsPending) const = 0;

 protected:
  ~TickedRun() = default;
};

class RunTicker {
 public:
  using Clock = TickedRun::Clock;

  // `guard` is the unit's mutex; `run` is called under it from the ticker.
  RunTicker(std::mutex& guard, WaitReply reply, TickedRun& run) : guard_(guard), run_(run), waits_(guard, reply) {}
  // Ends the ticker; the waits still pending complete as cancelled. The run
  // must still be whole, so the unit holds its ticker as its last member.
  ~RunTicker();
  RunTicker(const RunTicker&) = delete;
  RunTicker& operator=(const RunTicker&) = delete;

  // Microseconds since the unit was made, or the virtual clock's time,
  // which only advanceLocked moves.
  int64_t nowLocked() const;
  Clock::time_point at(int64_t microseconds) const { return origin_ + std::chrono::microseconds(microseconds); }
  bool virtualLocked() const { return virtual_; }
  void setVirtualLocked(bool on) { virtual_ = on; }
  void advanceLocked(int64_t microseconds);

  // Runs work under the guard with the run brought up to now, then completes
  // outside it every wait when events are due; work's result.
  template <class Work>
  auto updated(Work work) {
    return waits_.completeAfter(
        [&] {
          run_.updateLocked();
          return work();
        },
        [this] { return run_.dueLocked(); });
  }

  // A kernel wait: false when events are due already (the caller answers it
  // at once); true when the request is kept pending.
  bool queueWait(PlatRequest* request);
  // A sibling wait: false when events are due already; true when kept
  // pending, the OVERLAPPED marked pending and set when they are.
  bool queueWait(HANDLE handle, OVERLAPPED* overlapped, void* record);
  // A closed sibling handle: its waits complete as cancelled.
  void cancelWaits(HANDLE handle) { waits_.cancelHandle(handle); }

  // The ticker runs from now on (the virtual clock moves only by advance).
  void startLocked();
  // Tells the ticker to look again.
  void wake() { wake_.notify_all(); }

 private:
  void tick();

  std::mutex& guard_;
  TickedRun& run_;
  PendingWaits waits_;
  std::condition_variable wake_;
  const Clock::time_point origin_ = Clock::now();
  bool virtual_ = false;
  int64_t virtualNow_ = 0;

  bool quit_ = false;
  bool ticking_ = false;
  // The ticker is detached (devices live as long as the process); the
  // destructor waits for it to leave instead of joining it.
  std::condition_variable tickerGone_;
};

}  // namespace halviksim
