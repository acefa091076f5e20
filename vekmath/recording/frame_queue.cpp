#include "recording/frame_queue.h"

#include <cstring>
#include <utility>

namespace vekmath {

FrameQueue::FrameQueue(long frameBytes, int slots, Writer write)
    : frameBytes_(frameBytes), write_(std::move(write)), slots_(static_cast<size_t>(slots > 0 ? slots : 1)) {
  // Zero-filled now: a fresh page met in the callback costs a fault each.
  for (Slot& slot : slots_) slot.pixels.assign(static_cast<size_t>(frameBytes_ > 0 ? frameBytes_ : 0), 0);
  // An unload by the dynamic loader runs the detach, which ends the queue,
  // under the loader's lock: a thread that has not begun by then could not
  // begin, and would run once the library had gone.
  writer_.reset(CreateThread(nullptr, 0, &FrameQueue::writerMain, this, PLAT_THREAD_HOLDS_LIBRARY, nullptr));
}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ending_ = true;
  }
  queued_.notify_one();
  if (writer_.valid()) WaitForSingleObject(writer_.get(), INFINITE);
}

bool FrameQueue::push(const uint8_t* pixels, long length, int32_t position) {
  if (pixels == nullptr || length < frameBytes_) return false;
  if (!writer_.valid()) {
    write_(pixels, frameBytes_, position);
    return true;
  }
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

DWORD WINAPI FrameQueue::writerMain(LPVOID self) {
  static_cast<FrameQueue*>(self)->writeQueued();
  return 0;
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
