#include "recording/frame_queue.h"

#include <cstring>
#include <utility>

namespace vekmath {

FrameQueue::FrameQueue(long frameBytes, int slots, Writer write)
    : frameBytes_(frameBytes), write_(std::move(write)), slots_(static_cast<size_t>(slots > 0 ? slots : 1)) {
  // Zero-filled now: a fresh page met in the callback costs a fault each.
  for (Slot& slot : slots_) slot.pixels.assign(static_cast<size_t>(frameBytes_ > 0 ? frameBytes_ : 0), 0);
  writer_ = std::thread([this] { writeQueued(); });
}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ending_ = true;
  }
  queued_.notify_one();
  writer_.join();
}

bool FrameQueue::push(const uint8_t* pixels, long length, int32_t position) {
  if (pixels == nullptr || length < frameBytes_) return false;
  std::unique_lock<std::mutex> hold(mutex_);
  written_.wait(hold, [this] { return pushed_ - done_ < slots_.size(); });
  // The writer leaves a slot alone until it is counted as pushed.
  Slot& slot = slots_[pushed_ % slots_.size()];
  hold.unlock();
  std::memcpy(slot.pixels.data(), pixels, slot.pixels.size());
  slot.position = position;
  hold.lock();
  ++pushed_;
  hold.unlock();
  queued_.notify_one();
  return true;
}

void FrameQueue::writeQueued() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    queued_.wait(hold, [this] { return done_ < pushed_ || ending_; });
    if (done_ == pushed_) return;  // ending, and nothing left
    const Slot& slot = slots_[done_ % slots_.size()];
    hold.unlock();
    write_(slot.pixels.data(), frameBytes_, slot.position);
    hold.lock();
    ++done_;
    written_.notify_one();
  }
}

}  // namespace vekmath
