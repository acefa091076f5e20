/*
 * Simulates one analog-input run on a clock owned by ticker_. Public calls that read or change the
 * run go through ticker_.updated. As refresh() relies on, updated brings the run up to now and
 * then runs its lambda under mutex_. updateLocked turns elapsed time into due scans, resolves the
 * start and stop triggers, and hands the new scans to produceLocked. produceLocked stores them as
 * contiguous segments or writes them to the host buffer, raising masked factor bits into events_.
 * Readers drain stored_ from its front, fetch() swaps out events_, and nextLookLocked tells the
 * ticker when pending waits next need a look.
 */
#include "ai_run.h"

#include <outside/halvikdrv.h>

#include <algorithm>
#include <cmath>

namespace halviksim {

namespace {
// Longest gap between looks in real time while waits are pending. Events that nextDueScanLocked
// cannot predict, such as a start trigger being met, are still found within this tick.
constexpr auto kIdleTick = std::chrono::milliseconds(50);
}

// The ticker shares mutex_ with the run and calls back into it through the TickedRun overrides.
// Being the last member, it is built after every field it touches and destroyed before them.
AiRun::AiRun() : ticker_(mutex_, WaitReply{halvikdrv::ai::kStatus, halvikdrv::rec::kAiWaitSize}, *this) {}

AiRun::~AiRun() = default;

void AiRun::setVirtualClock(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on == ticker_.virtualLocked()) return;
    // The run goes on from the same scan on the other clock.
    const int64_t elapsed = ticker_.nowLocked() - startUs_;
    ticker_.setVirtualLocked(on);
    startUs_ = ticker_.nowLocked() - elapsed;
  }
  ticker_.wake();
}

void AiRun::advance(int64_t microseconds) {
  // Moving the clock and producing the scans that became due happen in one locked step, so no
  // reader sees the new time without its scans.
  ticker_.updated([&] {
    ticker_.advanceLocked(microseconds);
    updateLocked();
    return 0;
  });
}

void AiRun::setCap(int64_t scans) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative cap becomes 0, so the first produced scan already finds the memory full.
  cap_ = std::max<int64_t>(scans, 0);
}

int64_t AiRun::dropped() {
  // Counts only scans lost to full device memory; host-buffer overruns raise the overflow status
  // but add nothing here.
  return ticker_.updated([&] { return dropped_; });
}

void AiRun::setMask(int32_t mask) {
  std::lock_guard<std::mutex> lock(mutex_);
  mask_ = mask;
}

void AiRun::start(const AiConfig& config) {
  ticker_.updated([&] {
    config_ = config;
    // The `!(x > 0.0)` form also rejects NaN, so a zero, negative, NaN or infinite clock falls
    // back to the AiConfig default.
    config_.channels = std::clamp(config_.channels, 1, 256);
    if (!(config_.clockUs > 0.0) || !std::isfinite(config_.clockUs)) config_.clockUs = AiConfig{}.clockUs;
    // A stop trigger ends the run instead of the stop times.
    if (config_.stopOn.kind != AiCondition::Kind::None) config_.stopTimes = 0;
    const int64_t passes = std::max<int64_t>(config_.repeatTimes, 1);
    // With stopTimes 100 and repeatTimes 3 the run ends after 300 scans; repeatTimes 0 or 1 gives
    // 100. A command-stopped run, or stopTimes 0, gets -1 and runs until stop().
    endScan_ = config_.byCommand || config_.stopTimes <= 0 ? -1 : config_.stopTimes * passes;
    running_ = true;
    startUs_ = ticker_.nowLocked();
    produced_ = 0;
    firstScan_ = 0;
    startWatch_ = AiTriggerWatch(config_.startOn, config_.bits);
    stopWatch_ = AiTriggerWatch(config_.stopOn, config_.bits);
    awaitingStart_ = startWatch_.armed();
    stopTriggerCount_ = 0;
    repeats_ = 0;
    stored_.clear();
    valueCursor_ = 0;
    endPending_ = false;
    hostBuffer_.rewind();
    // Without a start trigger the start factor is raised now; otherwise updateLocked raises it
    // when the trigger is met.
    if (!awaitingStart_) raiseLocked(halvikdrv::ai::kFactorStart);
    ticker_.startLocked();
    return 0;
  });
  ticker_.wake();
}

void AiRun::stop() {
  ticker_.updated([&] {
    // Only a running run is finished, so a second stop raises no second end factor.
    if (running_) finishLocked();
    return 0;
  });
}

int32_t AiRun::statusBits() {
  using namespace halvikdrv::ai;
  return ticker_.updated([&] {
    // The running and start-wait bits are derived from the run state and never stored in bits_.
    return bits_ | (running_ ? kStatusRunning : 0) | (running_ && awaitingStart_ ? kStatusStartWait : 0);
  });
}

void AiRun::changeStatusBit(int32_t bit, bool clear) {
  std::lock_guard<std::mutex> lock(mutex_);
  bit &= ~halvikdrv::ai::kStatusRunning;  // only a start and a stop change that one
  // The running bit was masked out above, so neither setting nor clearing here can touch it.
  bits_ = clear ? bits_ & ~bit : bits_ | bit;
}

void AiRun::resetStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  bits_ = 0;
  // Stored scans and queued events are left as they are.
  dropped_ = 0;
}

void AiRun::resetMemory() {
  ticker_.updated([&] {
    stored_.clear();
    valueCursor_ = 0;
    return 0;
  });
}

int64_t AiRun::samplingCount() {
  return ticker_.updated([&] { return storedLocked(); });
}

void AiRun::refresh() {
  ticker_.updated([] { return 0; });
}

int64_t AiRun::repeatCount() {
  return ticker_.updated([&] { return repeats_; });
}

int64_t AiRun::stopTriggerCount() {
  return ticker_.updated([&] { return stopTriggerCount_; });
}

int64_t AiRun::readScans(int64_t scans, int32_t* out) {
  return ticker_.updated([&] {
    int64_t delivered = 0;
    while (delivered < scans && !stored_.empty()) {
      auto& [first, count] = stored_.front();
      // Resumes mid-scan. If readValues left valueCursor_ at 2 with 4 channels, the first scan
      // here yields only channels 2 and 3, so out must hold up to scans × channels values.
      for (int c = static_cast<int>(valueCursor_); c < config_.channels; ++c) *out++ = valueLocked(first, c);
      valueCursor_ = 0;
      ++first;
      if (--count == 0) stored_.pop_front();
      ++delivered;
    }
    return delivered;
  });
}

int64_t AiRun::readValues(int64_t values, uint16_t* out) {
  return ticker_.updated([&] {
    int64_t delivered = 0;
    while (delivered < values && !stored_.empty()) {
      auto& [first, count] = stored_.front();
      *out++ = static_cast<uint16_t>(valueLocked(first, static_cast<int>(valueCursor_)));
      ++delivered;
      // With 3 channels the cursor wraps after the third value and the read moves to the next
      // scan.
      if (++valueCursor_ < config_.channels) continue;
      valueCursor_ = 0;
      ++first;
      if (--count == 0) stored_.pop_front();
    }
    return delivered;
  });
}

int32_t AiRun::convert(int channel, int bits) {
  return ticker_.updated([&] {
    const int64_t modulus = int64_t{1} << std::clamp(bits, 1, 31);
    // A counter rather than the known signal: with produced_ 1000, channel 2 and bits 12, the
    // result is (1000 + 512) % 4096 = 1512.
    return static_cast<int32_t>((produced_ + 256 * int64_t{channel}) % modulus);
  });
}

AiFetch AiRun::fetch() {
  return ticker_.updated([&] {
    AiFetch answer;
    answer.mask = mask_;
    answer.samplingCount = storedLocked();
    answer.repeatCount = repeats_;
    // Swapping empties events_, so each event is delivered by one fetch only; the end flag is
    // consumed the same way.
    answer.list.swap(events_);
    for (int32_t factor : answer.list) answer.factor |= factor;
    answer.end = endPending_;
    endPending_ = false;
    return answer;
  });
}

void AiRun::queueEvents(const std::vector<int32_t>& factors, bool end) {
  ticker_.updated([&] {
    for (int32_t factor : factors) {
      // Factors past kListCapacity are dropped here and are not masked, whereas raiseLocked ORs
      // into the last entry.
      if (events_.size() < kListCapacity) events_.push_back(factor);
    }
    endPending_ = endPending_ || end;
    return 0;
  });
}

void AiRun::updateLocked() {
  if (!running_) return;
  const double elapsed = static_cast<double>(ticker_.nowLocked() - startUs_);
  // With clockUs 1000 and 2,500 µs elapsed, 2 scans are due.
  const int64_t due = static_cast<int64_t>(std::floor(elapsed / config_.clockUs));  // scans since the start
  if (awaitingStart_) {
    const int64_t met = startWatch_.find(firstScan_, due);
    if (met < 0) {
      // The trigger was not met in the scans looked at so far, so the next search starts after
      // them.
      firstScan_ = due;
      return;
    }
    firstScan_ = met;
    awaitingStart_ = false;
    raiseLocked(halvikdrv::ai::kFactorStart);
  }
  int64_t target = due - firstScan_;
  if (endScan_ >= 0) target = std::min(target, endScan_);
  // The stop trigger is searched once, and only over the scans not yet produced.
  if (stopWatch_.armed() && stopTriggerCount_ == 0 && target > produced_) {
    const int64_t met = stopWatch_.find(firstScan_ + produced_, firstScan_ + target);
    if (met >= 0) {
      // With firstScan_ 10 and the trigger met at scan 25, stopTriggerCount_ is 16; stopDelay 4
      // then sets endScan_ to 20.
      stopTriggerCount_ = met - firstScan_ + 1;
      endScan_ = stopTriggerCount_ + config_.stopDelay;
      target = std::min(target, endScan_);
    }
  }
  if (target > produced_) produceLocked(target);
  if (running_ && endScan_ >= 0 && produced_ >= endScan_) finishLocked();
}

void AiRun::produceLocked(int64_t to) {
  using namespace halvikdrv::ai;
  const int64_t from = produced_;
  // A handed-over buffer takes every scan, and the count events are its
  // reader's business.
  const bool toBuffer = hostBuffer_.attached();
  // The device's own memory full, the next scan is lost and the conversion
  // stops there: nothing after it is converted.
  const bool full = !toBuffer && cap_ - storedLocked() < to - from;
  // With cap 100, 95 stored, from 0 and to 10, to becomes 6: 5 scans are kept and the sixth is
  // counted in produced_ and dropped_ but never stored.
  if (full) to = from + std::max<int64_t>(cap_ - storedLocked(), 0) + 1;
  const int64_t kept = toBuffer ? to - from : to - from - (full ? 1 : 0);
  const bool overran =
      toBuffer && hostBuffer_.write(from, to, config_.channels, [this](int64_t s, int e) { return valueLocked(s, e); });
  if (kept > 0 && !toBuffer) {
    // A new run of scans that follows on the last segment extends it instead of adding a segment.
    if (!stored_.empty() && stored_.back().first + stored_.back().second == from) {
      stored_.back().second += kept;
    } else {
      stored_.emplace_back(from, kept);
    }
  }
  if (full || overran) {
    dropped_ += full ? 1 : 0;
    // The overflow factor is raised only while the status bit is clear, so it comes once until the
    // bit is cleared.
    if ((bits_ & kStatusOverflow) == 0) raiseLocked(kFactorOverflow);
    bits_ |= kStatusOverflow;
  }
  produced_ = to;
  if (config_.eventEvery > 0 && !toBuffer) {
    // Counts boundaries crossed: with eventEvery 100, from 250 and to 430, 4 - 2 = 2 data-count
    // events.
    for (int64_t n = to / config_.eventEvery - from / config_.eventEvery; n > 0; --n) raiseLocked(kFactorDataCount);
  }
  if (config_.stopTimes > 0 && endScan_ >= 0) {
    // Repeats are counted for any stop-times run, but the repeat-end factor is raised only when
    // more than one pass was asked for.
    const int64_t passes = to / config_.stopTimes - from / config_.stopTimes;
    repeats_ += passes;
    if (config_.repeatTimes > 1) {
      for (int64_t n = passes; n > 0; --n) raiseLocked(kFactorRepeatEnd);
    }
  }
  if (full) finishLocked();
}

void AiRun::raiseLocked(int32_t factor) {
  if ((mask_ & factor) == 0) return;
  if (events_.size() < kListCapacity) {
    events_.push_back(factor);
  } else {
    // Once the list is full, the factor bits are kept but separate occurrences are merged.
    events_.back() |= factor;  // the bits are kept when the list is full
  }
}

void AiRun::finishLocked() {
  running_ = false;
  raiseLocked(halvikdrv::ai::kFactorEnd);
  endPending_ = true;
}

int64_t AiRun::storedLocked() const {
  int64_t total = 0;
  for (const auto& segment : stored_) total += segment.second;
  return total;
}

int64_t AiRun::nextDueScanLocked() const {
  // Takes the earliest of the end scan, the next data-count boundary and the next pass boundary,
  // each only if its factor passes the mask; -1 means none. With produced_ 250 and eventEvery 100,
  // the candidate is 300.
  if (awaitingStart_) return -1;  // nothing is due before the trigger, which the idle tick finds
  int64_t next = endScan_;
  auto earlier = [&](int64_t scan) { next = next < 0 ? scan : std::min(next, scan); };
  if (config_.eventEvery > 0 && (mask_ & halvikdrv::ai::kFactorDataCount) != 0) {
    earlier((produced_ / config_.eventEvery + 1) * config_.eventEvery);
  }
  if (config_.stopTimes > 0 && config_.repeatTimes > 1 && (mask_ & halvikdrv::ai::kFactorRepeatEnd) != 0) {
    earlier((produced_ / config_.stopTimes + 1) * config_.stopTimes);
  }
  return next;
}

int32_t AiRun::valueLocked(int64_t scan, int entry) const {
  // Entries beyond the sequence list are read as the channel of the same number.
  const int channel = static_cast<size_t>(entry) < config_.sequence.size() ? config_.sequence[entry] : entry;
  // The offset by firstScan_ makes the signal follow time since the start, not scans taken.
  return knownSignal(firstScan_ + scan, channel, config_.bits);
}

// In real time a run with waits pending is looked at when its next event
// is due, and at least every idle tick.
std::optional<TickedRun::Clock::time_point> AiRun::nextLookLocked(bool waitsPending) const {
  if (!running_ || !waitsPending) return std::nullopt;
  const int64_t scan = nextDueScanLocked();
  auto deadline = Clock::now() + kIdleTick;
  if (scan >= 0) {
    // With firstScan_ 0, scan 300 and clockUs 1000, the look is at startUs_ + 300,000 µs, unless
    // the idle tick comes sooner.
    const double sinceStart = static_cast<double>(firstScan_ + scan) * config_.clockUs;
    deadline = std::min(deadline, ticker_.at(startUs_ + static_cast<int64_t>(std::ceil(sinceStart))));
  }
  return deadline;
}

}  // namespace halviksim
