// Frames on their way from the frame callback to the video file. The
// callback copies a frame into a slot made before the first frame and goes
// on; one thread of the queue hands the slots to the writer in the order
// they came, so a long encode or a stalled disk holds that thread and not
// the camera's, whose next frame would otherwise be lost.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vekmath {

class FrameQueue {
 public:
  using Writer = std::function<void(const uint8_t* pixels, long length, int32_t position)>;

  // `slots` slots of `frameBytes` each, their pages touched here.
  FrameQueue(long frameBytes, int slots, Writer write);
  // Writes every frame still queued, then ends the thread.
  ~FrameQueue();
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // Copies a frame of at least frameBytes into the next slot, waiting only
  // while every slot is still to be written; a shorter frame is refused
  // (false). One caller at a time.
  bool push(const uint8_t* pixels, long length, int32_t position);

 private:
  struct Slot {
    std::vector<uint8_t> pixels;
    int32_t position = 0;
  };
  void writeQueued();

  const long frameBytes_;
  const Writer write_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable queued_;   // a slot filled, or the end
  std::condition_variable written_;  // a slot free again
  uint64_t pushed_ = 0;              // under mutex_
  uint64_t done_ = 0;                // under mutex_
  bool ending_ = false;              // under mutex_
  std::thread writer_;               // last: starts once the rest stands
};

}  // namespace vekmath
