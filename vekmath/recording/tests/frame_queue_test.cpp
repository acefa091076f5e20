// The recording's frame queue between the camera's callback and the writer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "recording/frame_queue.h"

namespace {

// With every slot full the callback waits for a slot to be written: the
// frame being written stays as it came however long its write takes, and
// every frame is written once, in the order it came.
TEST(FrameQueue, AFullQueueHoldsTheCallbackUntilASlotIsWritten) {
  constexpr long kBytes = 4096;
  std::mutex m;
  std::condition_variable changed;
  bool held = true;  // the first write waits for the test
  int begun = 0;
  std::vector<int32_t> written;
  auto frame = [](int32_t position) { return std::vector<uint8_t>(kBytes, static_cast<uint8_t>(position + 1)); };
  {
    vekmath::FrameQueue queue(kBytes, 2, [&](const uint8_t* pixels, long length, int32_t position) {
      std::unique_lock<std::mutex> lock(m);
      ++begun;
      changed.notify_all();
      changed.wait(lock, [&] { return !held; });
      EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + length), frame(position)) << "frame " << position;
      written.push_back(position);
    });
    ASSERT_TRUE(queue.push(frame(0).data(), kBytes, 0));
    {
      std::unique_lock<std::mutex> lock(m);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return begun == 1; }));
    }
    ASSERT_TRUE(queue.push(frame(1).data(), kBytes, 1));
    // Frame 0 is being written and frame 1 waits: no slot is free.
    auto third = std::async(std::launch::async, [&] { return queue.push(frame(2).data(), kBytes, 2); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    {
      std::lock_guard<std::mutex> lock(m);
      held = false;
    }
    changed.notify_all();
    EXPECT_TRUE(third.get());
  }
  EXPECT_EQ(written, (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace
