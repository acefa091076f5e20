/*
 * Hands out frames of a rendered pattern at 30 per second: paced from a steady clock, or, while
 * the shared hub is in manual mode, only as frames are granted. Start registers the source in the
 * hub's running map under a fresh id and resets its counters. Each NextFrame marks the previous
 * frame done, waits in frameDue under the hub's mutex, then renders outside the lock. Interrupt,
 * retire and every wait share the hub's one condition variable, so any change wakes all waiters to
 * re-check.
 */
#include "source.h"

#include "pattern.h"

namespace simcamera {

namespace {

constexpr int64_t kFramesPerSecond = 30;

// Multiplying before dividing keeps frame times exact to the nanosecond: frame 3 is due
// 100,000,000 ns after the origin, frame 45 after 1.5 s.
SimSource::Clock::duration dueAfter(uint64_t frame) {
  return std::chrono::duration_cast<SimSource::Clock::duration>(
      std::chrono::nanoseconds(static_cast<int64_t>(frame) * 1'000'000'000 / kFramesPerSecond));
}

}  // namespace

// Lives through static destruction: streams end from other libraries'
// destructors at exit, after the hub's would have run.
Hub& hub() {
  static Hub* shared = new Hub;
  return *shared;
}

SimSource::SimSource(int number, plat::camera::FrameSize size)
    : number_(number), width_(size.width), height_(size.height) {}

SimSource::~SimSource() { retire(); }

bool SimSource::Configure(int32_t width, int32_t height, int64_t) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  return true;
}

bool SimSource::Start(std::string*) {
  // One buffer is reused for every frame, so each NextFrame overwrites the pixels of the frame
  // before it.
  pixels_.assign(static_cast<size_t>(plat::camera::RowBytes(width_) * height_), 0);
  Hub& h = hub();
  std::lock_guard<std::mutex> lock(h.mutex);
  // A restart drops its old id before taking a new one, so the running map holds each source at
  // most once.
  if (id_ != 0) h.running.erase(id_);
  id_ = h.nextId++;
  h.running[id_] = this;
  interrupted_ = false;
  nextFrame_ = 0;
  issued_ = done_ = granted_ = 0;
  paced_ = false;
  return true;
}

bool SimSource::frameDue(std::unique_lock<std::mutex>& lock) {
  Hub& h = hub();
  for (;;) {
    if (interrupted_) return false;
    if (h.manual) {
      if (issued_ < granted_) return true;
      h.changed.wait(lock);
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (!paced_) {  // the pace starts when the stream's thread first asks
      // The origin is set back by the time of the frames already counted, so nextFrame_ is due at
      // once: with nextFrame_ at 90 the origin is 3 s before now.
      origin_ = now - dueAfter(nextFrame_);
      paced_ = true;
    }
    if (now >= origin_ + dueAfter(nextFrame_)) {
      // A consumer slower than the camera misses the frames it was late for.
      const auto late = std::chrono::duration_cast<std::chrono::nanoseconds>(now - origin_).count();
      // The frames elapsed since the origin: 1.2 s late gives 36, so a nextFrame_ of 20 jumps to
      // 36.
      const auto latest = static_cast<uint32_t>(late * kFramesPerSecond / 1'000'000'000);
      if (latest > nextFrame_) nextFrame_ = latest;
      return true;
    }
    // Wakes at the deadline or at any notify, such as Interrupt or retire; the loop then checks
    // again.
    h.changed.wait_until(lock, origin_ + dueAfter(nextFrame_));
  }
}

bool SimSource::NextFrame(plat::camera::Frame& frame) {
  uint32_t k = 0;
  {
    Hub& h = hub();
    std::unique_lock<std::mutex> lock(h.mutex);
    // Reaching the next call means the caller is done with the last frame; the notify lets hub
    // waiters see it.
    done_ = issued_;
    h.changed.notify_all();
    if (!frameDue(lock)) return false;
    k = nextFrame_++;
    ++issued_;
  }
  RenderPattern(pixels_.data(), width_, height_, k, static_cast<uint32_t>(number_));
  frame.pixels = pixels_.data();
  frame.length = static_cast<long>(pixels_.size());
  // Time comes from the frame number, not the clock: frame 36 is 1.2 s.
  frame.sampleTime = static_cast<double>(k) / kFramesPerSecond;
  return true;
}

void SimSource::Interrupt() {
  Hub& h = hub();
  std::lock_guard<std::mutex> lock(h.mutex);
  interrupted_ = true;
  h.changed.notify_all();
}

void SimSource::Finish() { retire(); }

void SimSource::retire() {
  Hub& h = hub();
  std::lock_guard<std::mutex> lock(h.mutex);
  done_ = issued_;
  if (id_ != 0) h.running.erase(id_);
  id_ = 0;
  h.changed.notify_all();
}

uint64_t SimSource::grant(int frames) {
  if (hub().manual) {
    // In manual mode grants add up and the total granted is returned; paced, it is only the count
    // the stream would reach.
    granted_ += static_cast<uint64_t>(frames);
    return granted_;
  }
  return issued_ + static_cast<uint64_t>(frames);
}

void SimSource::modeChanged(bool manual) {
  if (manual) {
    // Manual mode starts with no frames outstanding.
    granted_ = issued_;
  } else {
    paced_ = false;  // the next frame is due when it is asked for
  }
}

}  // namespace simcamera
