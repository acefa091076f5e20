#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "camera_fixture.h"

namespace plat::camera {
namespace {

TEST_F(CameraTest, SetFormatTakesOnlyListedSizesWhileStopped) {
  simcamera::CameraSpec spec = named("sizes");
  spec.sizes = {{320, 240}, {322, 242, 333333, 666666}};
  simcamera::CameraSpec fixed = named("fixed");
  fixed.hasStreamConfig = false;
  ASSERT_TRUE(simcamera::InstallCamera(0, spec));
  ASSERT_TRUE(simcamera::InstallCamera(1, fixed));
  std::unique_ptr<Connection> c = Connect(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Width(), 320);  // the first listed size until one is set
  EXPECT_EQ(c->Height(), 240);

  const struct {
    int32_t width, height;
    int64_t interval;
    bool taken;
  } cases[] = {
      {0, 0, 333333, false},
      {640, 480, 333333, false},
      {242, 322, 333333, false},
      {322, 242, 100000, true},  // an interval the size lacks is brought into its range
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c->SetFormat(k.width, k.height, k.interval), k.taken) << k.width << "x" << k.height << " " << k.interval;
  }
  EXPECT_EQ(c->Width(), 322);
  EXPECT_EQ(c->Height(), 242);
  EXPECT_EQ(c->ImageSize(), 968 * 242);  // 966 bytes of pixels, padded to 968

  ASSERT_TRUE(c->Run([](double, uint8_t*, long) {}));
  EXPECT_FALSE(c->SetFormat(320, 240, 333333));  // the stream has its size
  c->Stop();
  EXPECT_TRUE(c->SetFormat(320, 240, 333333));

  std::unique_ptr<Connection> f = Connect(1);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->SetFormat(320, 240, 333333));
}

TEST_F(CameraTest, SteppedFramesCarryTheirNumberCameraAndTime) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("first")));
  ASSERT_TRUE(simcamera::InstallCamera(5, named("second")));
  std::unique_ptr<Connection> c = Connect(1);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->SetFormat(640, 480, 333333));
  Recorder recorder;
  ASSERT_TRUE(c->Run(recorder.callback(640, 480)));
  EXPECT_EQ(simcamera::StepFrames(3), 1);
  c->Stop();
  ASSERT_TRUE(c->Run(recorder.callback(640, 480)));  // a new stream counts from 0 again
  EXPECT_EQ(simcamera::StepFrames(1), 1);
  c.reset();

  const std::vector<Seen> seen = recorder.seen();
  ASSERT_EQ(seen.size(), 4u);
  const int frames[] = {0, 1, 2, 0};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].frame, frames[i]) << i;
    EXPECT_EQ(seen[i].camera, 5) << i;
    EXPECT_DOUBLE_EQ(seen[i].time, frames[i] / 30.0) << i;
    EXPECT_EQ(seen[i].length, 640 * 3 * 480) << i;
  }
}

TEST_F(CameraTest, FramesAreBottomUpRows) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("rows")));
  std::unique_ptr<Connection> c = Connect(0);
  ASSERT_NE(c, nullptr);
  std::vector<uint8_t> last;
  ASSERT_TRUE(c->Run([&](double, uint8_t* pixels, long length) { last.assign(pixels, pixels + length); }));
  simcamera::StepFrames(2);  // frame 1: only the rightmost frame stripe is white
  c->Stop();
  const long row = RowBytes(320);
  ASSERT_EQ(last.size(), static_cast<size_t>(row * 240));
  EXPECT_EQ(last[static_cast<size_t>(row * 239 + 319 * 3)], 255);  // the picture's top row comes last
  EXPECT_EQ(last[static_cast<size_t>(row * 239)], 0);
  EXPECT_EQ(last[319 * 3], 0);  // the bottom row shows camera 0: all black
}

TEST_F(CameraTest, RunWhileRunningOnlyReplacesTheCallback) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("swap")));
  std::unique_ptr<Connection> c = Connect(0);
  ASSERT_NE(c, nullptr);
  Recorder before, after;
  ASSERT_TRUE(c->Run(before.callback(320, 240)));
  simcamera::StepFrames(2);
  ASSERT_TRUE(c->Run(after.callback(320, 240)));
  EXPECT_TRUE(c->Running());
  simcamera::StepFrames(1);
  c->Stop();
  EXPECT_FALSE(c->Running());
  EXPECT_EQ(before.seen().size(), 2u);
  ASSERT_EQ(after.seen().size(), 1u);
  EXPECT_EQ(after.seen()[0].frame, 2);  // the stream went on
}

TEST_F(CameraTest, StopFromTheCallbackEndsTheStreamAndRunStartsItAgain) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("self stop")));
  std::unique_ptr<Connection> c = Connect(0);
  ASSERT_NE(c, nullptr);
  std::atomic<int> calls{0};
  ASSERT_TRUE(c->Run([&](double, uint8_t*, long) {
    ++calls;
    c->Stop();
  }));
  simcamera::StepFrames(2);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(c->Running());
  Recorder again;
  ASSERT_TRUE(c->Run(again.callback(320, 240)));
  EXPECT_EQ(simcamera::StepFrames(1), 1);
  c->Stop();
  ASSERT_EQ(again.seen().size(), 1u);
  EXPECT_EQ(again.seen()[0].frame, 0);
}

// Threaded pacing, so frames arrive while the stop or the destruction runs.
class CameraThreadsTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    simcamera::SetManualMode(false);
    ASSERT_TRUE(simcamera::InstallCamera(0, named("threads")));
  }
  void TearDown() override {
    simcamera::SetManualMode(true);
    CameraTest::TearDown();
  }
};

TEST_F(CameraThreadsTest, NoCallbackRunsAfterStopOrDestructionReturns) {
  for (bool destroy : {false, true}) {
    std::unique_ptr<Connection> c = Connect(0);
    ASSERT_NE(c, nullptr);
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
    std::atomic<bool> after{false};
    Connection* connection = c.get();
    ASSERT_TRUE(c->Run([&](double, uint8_t*, long) {
      inside = true;
      if (after) calls = -1000;  // a call after the stop returned
      ++calls;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(connection->Width(), 320);  // asked while the stop waits for this call
      inside = false;
    }));
    ASSERT_EQ(simcamera::StepFrames(1), 1);
    inside = false;
    while (!inside) std::this_thread::yield();  // the next callback is under way
    if (destroy) {
      c.reset();
    } else {
      c->Stop();
    }
    after = true;
    EXPECT_FALSE(inside) << destroy;
    simcamera::StepFrames(2);  // nothing is running any more
    EXPECT_GT(calls.load(), 0) << destroy;
  }
}

// A program that ends with a camera still streaming: by the time its exit
// handlers run, the stream has stopped, and none of them meets a frame (the
// handler below steps one and counts the cameras that delivered it).
[[noreturn]] void endWhileStreaming() {
  static Connection* left = Connect(0).release();  // never closed, as a program might leave it
  if (left == nullptr || !left->Run([](double, uint8_t*, long) {})) std::exit(2);
  std::atexit([] { std::_Exit(simcamera::StepFrames(1)); });
  std::exit(3);
}

TEST_F(CameraTest, AStreamLeftRunningStopsBeforeTheExitHandlers) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("left")));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endWhileStreaming(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace plat::camera
