/*
 * Simulates an analog output run that, on each look, works out from elapsed microseconds how many
 * samples are due and draws each one from one of three sources: a bus-master buffer held by a kept
 * request, the device memory popped as a queue, or a snapshot of the memory replayed for the
 * configured passes. Every sample's values go into a bounded log, and mask-filtered event bits go
 * into a bounded list that fetch drains. All run state is guarded by mutex_, which ticker_ shares,
 * and the Locked helpers expect it held. A bus-master run needs keepBuffer, then setUpBuffer
 * naming that request's buffer, before start.
 */
#include "ao_run.h"

#include <outside/halvikdrv.h>

#include <algorithm>
#include <cmath>

namespace halviksim {

namespace ao = halvikdrv::ao;

namespace {
// While a run goes, nextLookLocked asks for the next look no later than this, so due samples are
// produced in batches at most about this late.
constexpr auto kLongestSleep = std::chrono::milliseconds(2);
}

AoRun::AoRun() : ticker_(mutex_, WaitReply{ao::kStatus, halvikdrv::rec::kAoWaitSize}, *this) {}

AoRun::~AoRun() = default;

// During a byCommand run this is how the queue popped by takeSampleLocked is refilled; other runs
// replay pass_, so data added while they run is not output.
bool AoRun::putData(const int32_t* values, int64_t count, bool replace) {
  return ticker_.updated([&] {
    if (replace && !running_) memory_.clear();
    // Checked before inserting, so a refused call leaves the memory as it was.
    if (static_cast<int64_t>(memory_.size()) + count > ao::kMemoryValues) return false;
    memory_.insert(memory_.end(), values, values + count);
    return true;
  });
}

void AoRun::setMask(int32_t mask) {
  std::lock_guard<std::mutex> lock(mutex_);
  mask_ = mask;
}

void AoRun::setLevel(int channel, int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Grows the levels with zeros: channel 3 on an empty list gives [0, 0, 0, value].
  if (levels_.size() <= static_cast<size_t>(channel)) levels_.resize(channel + 1, 0);
  levels_[channel] = value;
}

void AoRun::start(const AoConfig& config) {
  ticker_.updated([&] {
    config_ = config;
    // The clamp keeps one sample within the values[256] array of updateLocked and keeps every
    // division by channels away from zero.
    config_.channels = std::clamp(config_.channels, 1, 256);
    running_ = true;
    startUs_ = ticker_.nowLocked();
    produced_ = 0;
    repeats_ = 0;
    underrun_ = false;
    cursor_ = 0;
    bufferLap_ = 0;
    parkPending_ = false;
    log_.clear();
    logged_ = 0;
    const int64_t passes = std::max<int64_t>(config_.repeatTimes, 1);
    if (config_.busMaster && buffer_ != nullptr) {
      // 1000 buffer words, 3 channels, repeatTimes 2: 2 * 333 = 666 samples, matching the
      // 333-sample laps of takeSampleLocked.
      total_ = config_.byCommand ? -1 : passes * (bufferWords_ / config_.channels);
    } else if (config_.byCommand) {
      total_ = -1;  // the memory is a queue the application keeps filling
    } else {
      // 10 values at 3 channels give 3 samples a pass; the trailing value is never output.
      pass_.assign(memory_.begin(), memory_.end());
      total_ = passes * static_cast<int64_t>(pass_.size() / config_.channels);
    }
    // Start is raised first, so a run with no data lists start and then end; total_ 0 ends it at
    // once without an underrun.
    raiseLocked(ao::kEventStart);
    if (total_ == 0) finishLocked(false);
    ticker_.startLocked();
    return 0;
  });
  ticker_.wake();
}

void AoRun::stop() {
  ticker_.updated([&] {
    // A stop ends a running run as reaching its total does, with no underrun; on a stopped run it
    // does nothing.
    if (running_) finishLocked(false);
    return 0;
  });
}

bool AoRun::running() {
  return ticker_.updated([&] { return running_; });
}

int64_t AoRun::samplingCount() {
  return ticker_.updated([&] { return produced_; });
}

int64_t AoRun::repeatCount() {
  return ticker_.updated([&] { return repeats_; });
}

void AoRun::resetStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  underrun_ = false;
}

void AoRun::resetMemory() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_) memory_.clear();
}

// A kept request owns its buffer; the set-up that follows names it.
LONG AoRun::keepBuffer(PlatRequest* request) {
  PlatRequest* earlier = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    earlier = bufferRequest_;
    bufferRequest_ = request;
    buffer_ = nullptr;
    request->driverContext = this;
    PlatMarkRequestPending(request);
    PlatSetCancelRoutine(request, cancelBuffer);
  }
  // The earlier request is completed here only when its cancel routine is still set; otherwise
  // cancelBuffer completes it.
  if (earlier != nullptr && PlatSetCancelRoutine(earlier, nullptr) != nullptr)
    PlatCompleteRequest(earlier, PLAT_STATUS_SUCCESS, 0);
  // A request cancelled before its routine was set is taken back and completed as cancelled; the
  // call still returns pending because the request was marked so.
  if (PlatRequestCancelled(request) && PlatSetCancelRoutine(request, nullptr) != nullptr) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (bufferRequest_ == request) bufferRequest_ = nullptr;
    }
    PlatCompleteRequest(request, PLAT_STATUS_CANCELLED, 0);
  }
  return PLAT_STATUS_PENDING;
}

bool AoRun::setUpBuffer(uint64_t address, int64_t words) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bufferRequest_ == nullptr || words < 0) return false;
  auto* buffer = static_cast<int32_t*>(bufferRequest_->outputBuffer);
  // The address must be the kept request's own buffer, and an output size of 4000 bytes allows at
  // most 1000 words.
  if (reinterpret_cast<uintptr_t>(buffer) != address || static_cast<uint64_t>(words) * 4 > bufferRequest_->outputSize)
    return false;
  buffer_ = buffer;
  bufferWords_ = words;
  return true;
}

void AoRun::releaseBuffer() {
  PlatRequest* request = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Samples due up to now are still drawn from the buffer before it goes; a bus-master run still
    // going afterwards underruns at its next due sample.
    updateLocked();
    request = bufferRequest_;
    bufferRequest_ = nullptr;
    buffer_ = nullptr;
  }
  if (request != nullptr && PlatSetCancelRoutine(request, nullptr) != nullptr)
    PlatCompleteRequest(request, PLAT_STATUS_SUCCESS, 0);
}

void AoRun::cancelBuffer(PlatRequest* request) {
  auto* run = static_cast<AoRun*>(request->driverContext);
  {
    std::lock_guard<std::mutex> lock(run->mutex_);
    // Clears the run's fields only if this request is still the kept one, since keepBuffer may
    // have replaced it already.
    if (run->bufferRequest_ == request) {
      run->bufferRequest_ = nullptr;
      run->buffer_ = nullptr;
    }
  }
  PlatCompleteRequest(request, PLAT_STATUS_CANCELLED, 0);
}

int32_t AoRun::transferCount() {
  return ticker_.updated([&] { return static_cast<int32_t>(cursor_); });
}

int32_t AoRun::transferLap() {
  return ticker_.updated([&] { return static_cast<int32_t>(bufferLap_); });
}

AoFetch AoRun::fetch() {
  return ticker_.updated([&] {
    AoFetch answer;
    answer.mask = mask_;
    answer.samplingCount = produced_;
    answer.repeatCount = repeats_;
    // The swap empties the list, so each word is reported by one fetch only; park is likewise
    // handed out once.
    answer.words.swap(events_);
    for (int32_t word : answer.words) answer.bits |= word;
    answer.park = parkPending_;
    parkPending_ = false;
    return answer;
  });
}

void AoRun::queueEvents(const std::vector<int32_t>& words, bool park) {
  ticker_.updated([&] {
    // Unlike raiseLocked, queued words ignore the mask, and words beyond a full list are dropped.
    for (int32_t word : words)
      if (events_.size() < kListCapacity) events_.push_back(word);
    parkPending_ = parkPending_ || park;
    return 0;
  });
}

AoReadBack AoRun::readBack() {
  return ticker_.updated([&] { return AoReadBack{levels_, log_, logged_, underrun_}; });
}

// The next sample's values from the run's source; false when it has none.
bool AoRun::takeSampleLocked(int32_t* values) {
  const int channels = config_.channels;
  if (config_.busMaster) {
    if (buffer_ == nullptr || bufferWords_ < channels) return false;
    for (int c = 0; c < channels; ++c) values[c] = __atomic_load_n(&buffer_[cursor_ + c], __ATOMIC_RELAXED);
    const int64_t before = cursor_;
    cursor_ += channels;
    // transferEvery 8 at 3 channels: cursor 6 to 9 crosses 8 and raises the event, 9 to 12 does
    // not.
    if (config_.transferEvery > 0 && cursor_ / config_.transferEvery != before / config_.transferEvery)
      raiseLocked(ao::kEventTransfer);
    // Wraps when the next sample would not fit: 10 words at 3 channels wrap after cursor 9, and
    // the tenth word is never read.
    if (cursor_ + channels > bufferWords_) {
      cursor_ = 0;
      ++bufferLap_;
      ++repeats_;
    }
    return true;
  }
  if (config_.byCommand) {
    // A partial sample stays queued; returning false makes updateLocked end the run as an
    // underrun.
    if (static_cast<int64_t>(memory_.size()) < channels) return false;
    for (int c = 0; c < channels; ++c) {
      values[c] = memory_.front();
      memory_.pop_front();
    }
    return true;
  }
  const int64_t perPass = static_cast<int64_t>(pass_.size()) / channels * channels;
  if (perPass == 0) return false;
  std::copy_n(pass_.begin() + cursor_, channels, values);
  cursor_ += channels;
  if (cursor_ >= perPass) {
    cursor_ = 0;
    ++repeats_;
    // A single pass raises no repeat-end event, though repeats_ still counts it.
    if (config_.repeatTimes > 1) raiseLocked(ao::kEventRepeatEnd);
  }
  return true;
}

void AoRun::updateLocked() {
  if (!running_) return;
  const double elapsed = static_cast<double>(ticker_.nowLocked() - startUs_);
  // clockUs 1000 and 3500 microseconds elapsed give 3 samples due in all since start.
  const int64_t due = static_cast<int64_t>(std::floor(elapsed / config_.clockUs));
  const int64_t target = total_ < 0 ? due : std::min(due, total_);
  int32_t values[256];
  while (produced_ < target) {
    if (!takeSampleLocked(values)) return finishLocked(true);
    for (int c = 0; c < config_.channels; ++c) {
      // The log stops at kLogCapacity values, while logged_ counts every value output.
      if (log_.size() < kLogCapacity) log_.push_back(values[c]);
    }
    logged_ += config_.channels;
    ++produced_;
    if (config_.eventEvery > 0 && produced_ % config_.eventEvery == 0) raiseLocked(ao::kEventDataNumber);
  }
  if (total_ >= 0 && produced_ >= total_) finishLocked(false);
}

void AoRun::raiseLocked(int32_t bit) {
  if ((mask_ & bit) == 0) return;
  if (events_.size() < kListCapacity) {
    events_.push_back(bit);
  } else {
    // Merging into the last word keeps every bit, but separate occurrences become one word.
    events_.back() |= bit;  // the bits are kept when the list is full
  }
}

void AoRun::finishLocked(bool underrun) {
  running_ = false;
  if (underrun) {
    underrun_ = true;
    // Output error goes before end, so end is always the last word of a run; parkPending_ keeps
    // dueLocked true until fetch takes it.
    raiseLocked(ao::kEventOutputError);
  }
  raiseLocked(ao::kEventEnd);
  parkPending_ = true;
}

// A run is looked at every so often while it goes, waits or not.
std::optional<TickedRun::Clock::time_point> AoRun::nextLookLocked(bool) const {
  if (!running_) return std::nullopt;
  return Clock::now() + kLongestSleep;
}

}  // namespace halviksim
