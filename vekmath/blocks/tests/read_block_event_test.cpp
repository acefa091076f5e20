// ReadBlock in event mode: each call hands out the window of the next
// completed trigger event.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/ring.h"
#include "acquisition/sampling_config.h"
#include "blocks/read_block.h"
#include "status/message.h"
#include "status/status_texts.h"
#include "triggers/trigger_events.h"
#include "test_support/wave_window.h"
#include "vekmath.h"

using namespace vekmath;
using namespace wavetest;

namespace {

class ReadBlockEventTest : public ::testing::Test {
 protected:
  void TearDown() override {
    endRun();
    SetupSampling3(0);
  }

  // Sets up the simulated board for trigger events on the first channels,
  // windows of `scans` scans, and leaves the ring as a run that has just
  // started, for the test to feed passes to by hand.
  static void startHandFedRun(LONG channels, LONG scans) {
    ASSERT_EQ(configureSimulated(channels, scans), 0);
    SetupSampling3(1);
    SHORT list[32] = {};
    for (LONG c = 0; c < channels; ++c) list[c] = static_cast<SHORT>(c + 1);
    LONG status = -1;
    SetupSampling(channels, list, scans, 1, 1000, 0, channels, 500, 1000, &status);
    ASSERT_EQ(status, 0);
    Ring& r = ring();
    r.clearForRun();
    resetReaderForRun();
    triggerEvents().reset();
    triggerEvents().arm(currentTriggerSettings());
    r.started.store(1);
    r.running.store(1);
  }
};

// One channel, a square wave of 200 rows: low (raw 0) for rows 0-99, high
// (raw 65535) for 100-199. Rising through 500 and then 1000 counts above
// the zero starts an event at the first high scan; its window of 50 scans
// is all high.
TEST_F(ReadBlockEventTest, EachCallHandsOutOneEventWindow) {
  ASSERT_EQ(configureSimulated(1, 50, 1000), 0);
  SetTestChannelLength(200, 0);
  SetTestSquare(1, 200, 0);
  SetupSampling3(1);
  const SHORT list[32] = {1};
  LONG status = -1;
  SetupSampling(1, list, 50, 1, 1000, 0, 1, 500, 1000, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(config().samplingMode, SamplingMode::kEvent);
  StartSampling(&status);
  ASSERT_EQ(status, 0);
  std::vector<SHORT> block(50, 7);
  for (int e = 0; e < 3; ++e) {
    LONG running = -1;
    ReadBlock(block.data(), 50, &running, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(running, 1);
    for (int s = 0; s < 50; ++s) ASSERT_EQ(block[s], 32767) << "event " << e << " scan " << s;
  }
}

TEST_F(ReadBlockEventTest, AStopWhileWaitingForAnEventEndsTheCall) {
  ASSERT_EQ(configureSimulated(1, 50, 1000), 0);
  SetupSampling3(1);
  const SHORT list[32] = {1};
  LONG status = -1;
  // A flat signal never crosses: no event ever completes.
  SetupSampling(1, list, 50, 1, 1000, 0, 1, 500, 1000, &status);
  StartSampling(&status);
  ASSERT_EQ(status, 0);
  TestWindow window(10, 10);
  window.postCall([] { StopSampling(nullptr); });
  std::vector<SHORT> block(50);
  LONG running = -1;
  ReadBlock(block.data(), 50, &running, &status);
  EXPECT_EQ(status, kStatusParameter);
  EXPECT_EQ(running, 0);
}

// 32 channels, the trigger on the last: one scan 2000 counts above the
// zero, in the ring's second lap, starts an event whose window of 4 scans
// begins there.
// The passes are taken in on the test's thread, as the acquisition thread
// takes them, until the ring has come round to the window's first sample
// (one lap after it) or one scan further: the window is handed out whole,
// or the event is dropped and the overwrite reported and kept, with
// nothing handed out in its place.
TEST_F(ReadBlockEventTest, AWindowTheRingCameRoundToIsReportedNotHandedOut) {
  constexpr LONG kChannels = 32, kScans = 4;
  constexpr int64_t kLap = kRingCapacity / kChannels, kPulse = kLap + 2000;
  const struct {
    int64_t produced;
    LONG status;
  } rows[] = {{kPulse + kLap, 0}, {kPulse + kLap + 1, kStatusOverwritten}};
  Ring& r = ring();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.produced);
    startHandFedRun(kChannels, kScans);
    if (HasFatalFailure()) return;
    ASSERT_EQ(r.length.load(), kLap * kChannels);
    for (int64_t scan = 0; scan < row.produced;) {
      const int32_t pass = static_cast<int32_t>(std::min<int64_t>(r.roomScans(kChannels), row.produced - scan));
      for (int32_t s = 0; s < pass; ++s) {
        for (LONG c = 0; c < kChannels; ++c) {
          const bool pulse = scan + s == kPulse && c == kChannels - 1;
          r.incoming[s * kChannels + c] = pulse ? 32768 + 2000 : 32768;
        }
      }
      appendPass(kChannels, pass, true);
      scan += pass;
    }
    ASSERT_EQ(triggerEvents().completedCount(), 1);
    std::vector<SHORT> block(kChannels * kScans, 7);
    LONG running = -1;
    LONG status = -1;
    ReadBlock(block.data(), kScans, &running, &status);
    EXPECT_EQ(status, row.status);
    if (row.status == 0) {
      std::vector<SHORT> window(kChannels * kScans, 0);
      window[kChannels - 1] = 2000;
      EXPECT_EQ(block, window);
    } else {
      EXPECT_EQ(block, std::vector<SHORT>(kChannels * kScans, 7));
      EXPECT_NE(messageText().find(" = 7532\n"), std::string::npos) << "the code line of 30002";
      LONG scans = -1;
      GetSamplingStatus(&running, &scans, &status);
      EXPECT_EQ(status, kStatusOverwritten) << "the library's last status";
    }
    r.running.store(0);
    r.started.store(0);
  }
}

// One channel, a window of 1,000 scans from the crossing, and passes of
// 5,000 scans, so the detector's look-back lies before the run's start
// for all of the first pass: a pulse at the run's second scan, inside the
// first pass, at its last scan or the next pass's first is one event whose
// window begins at the pulse.
TEST_F(ReadBlockEventTest, APulseInTheRunsFirstPassIsAnEvent) {
  constexpr LONG kScans = 1000;
  constexpr int32_t kPass = 5000;
  Ring& r = ring();
  for (const int32_t pulse : {1, 2, 2500, kPass - 1, kPass}) {
    SCOPED_TRACE(pulse);
    startHandFedRun(1, kScans);
    if (HasFatalFailure()) return;
    for (int32_t first = 0; first < 3 * kPass; first += kPass) {
      for (int32_t s = 0; s < kPass; ++s) r.incoming[s] = first + s == pulse ? 32768 + 2000 : 32768;
      appendPass(1, kPass, true);
    }
    ASSERT_EQ(triggerEvents().completedCount(), 1);
    std::vector<SHORT> block(kScans, 7);
    LONG running = -1;
    LONG status = -1;
    ReadBlock(block.data(), kScans, &running, &status);
    EXPECT_EQ(status, 0);
    std::vector<SHORT> window(kScans, 0);
    window[0] = 2000;
    EXPECT_EQ(block, window);
    EXPECT_EQ(triggerEvents().completedCount(), 0);
    r.running.store(0);
    r.started.store(0);
  }
}

}  // namespace
