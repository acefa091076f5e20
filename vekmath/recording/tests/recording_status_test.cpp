/*
 * Keeps the recording's status apart from the acquisition's, and checks the position a vendor
 * board's frames are stamped with. The recording cases share the RecordingTest fixture. Each one
 * sets the compressor list and the acquisition's last status before StartRecord, then checks that
 * a failed video file is reported only by GetLastStatus. The board case uses the vendor board
 * fixture and feeds BufferCB directly.
 */
#include <gtest/gtest.h>
#include <skorradev.h>
#include <stdlib.h>

#include <vector>

#include "acquisition/ring.h"
#include "acquisition/sampling_config.h"
#include "camera/camera_state.h"
#include "recording/recording_state.h"
#include "support/recording_fixture.h"
#include "test_support/vendor_b_board.h"
#include "test_support/wave_window.h"
#include "vekmath.h"

using namespace vekmath;
using namespace recordtest;

namespace {

// A failure status written into config().lastStatus by hand; the tests check that the recording
// calls leave it there.
constexpr int32_t kAcquisitionFailure = static_cast<int32_t>(0xC0001021u);

// A video file that fails is the recording's status alone: the acquisition
// keeps its own, a run beside it goes on, and frames are still stamped.
TEST_F(RecordingTest, AFailedVideoFileLeavesTheAcquisitionAlone) {
  struct Case {
    const char* compressors;
    const char* path;
    int32_t acquisitionStatus;
    LONG recordingStatus;
  };
  // The recording status is OpenAviStream's failing step. "none" gives no compressor, so the
  // compressed stream fails with 3, and a missing folder fails the file open with 1. The last case
  // has no run and an acquisition failure, and that failure must survive StartRecord.
  const Case cases[] = {
      {nullptr, "C:\\rec.avi", 0, 0},
      {"none", "C:\\rec.avi", 0, 3},
      {nullptr, "C:\\no\\such\\folder\\rec.avi", 0, 1},
      {"none", "C:\\rec.avi", kAcquisitionFailure, 3},
  };
  for (const Case& c : cases) {
    if (c.compressors != nullptr) setenv("ORVANE_VIDEO_COMPRESSORS", c.compressors, 1);
    else unsetenv("ORVANE_VIDEO_COMPRESSORS");
    // A run is started only when the acquisition's status is a success.
    const bool run = c.acquisitionStatus == 0;
    if (run) {
      ASSERT_EQ(wavetest::configureSimulated(2, 20), 0);
      LONG status = -1;
      StartSampling(&status);
      ASSERT_EQ(status, 0);
    }
    // Stored after StartSampling, so the check below shows that StartRecord leaves it untouched.
    config().lastStatus.store(c.acquisitionStatus);
    StartRecord(c.path, "", "C:\\rec.tim");
    LONG recording = -1;
    GetLastStatus(&recording);
    EXPECT_EQ(recording, c.recordingStatus) << c.path;
    EXPECT_EQ(config().lastStatus.load(), c.acquisitionStatus);
    if (run) {
      std::vector<SHORT> block(2 * 20);
      LONG running = -1, status = -1;
      // Reads go on with running 1 and status 0 whatever became of the video file.
      for (int b = 0; b < 3; ++b) {
        ReadBlock(block.data(), 20, &running, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(running, 1);
      }
    }
    // Frames are stamped even with no video file: three frame times are expected.
    for (int f = 0; f < 3; ++f) frame(f);
    end();
    EXPECT_EQ(times().size(), 3u);
    // Reset for the next case, since config() is shared library state.
    config().lastStatus.store(0);
    wavetest::endRun();
  }
}

class BoardCountTest : public vendorbtest::VendorBBoard {};

// The board's own count is the position; the query never writes the
// library's last status, neither a success over a failure nor a failure
// after the board is gone.
TEST_F(BoardCountTest, FramesTakeTheBoardsCountAndLeaveTheLastStatus) {
  // This fixture is not RecordingTest, so the recording's wait and the camera's image size are set
  // here.
  recordingState().wait = [](uint32_t) {};
  cameraState().imageSize = kImageSize;
  std::vector<uint8_t> pixels(kImageSize);
  ASSERT_EQ(setUp(5, "SKORRA1", 2), 0);
  ASSERT_EQ(start(), 0);
  StartRecord("C:\\board.avi", "", "C:\\board.tim");
  // Moves the simulated board's count to 120, the position expected for both frames below.
  ASSERT_TRUE(SkorradevSimAdvance(1, 120));
  config().lastStatus.store(kAcquisitionFailure);
  // A success of the board query must not overwrite the failure already in lastStatus.
  BufferCB(0, pixels.data(), kImageSize);
  EXPECT_EQ(config().lastStatus.load(), kAcquisitionFailure);
  config().lastStatus.store(0);
  LONG status = 0;
  CloseBoard(&status);
  // With the board closed the query fails, yet lastStatus must stay 0.
  BufferCB(1, pixels.data(), kImageSize);
  EXPECT_EQ(config().lastStatus.load(), 0);
  EndRecord(0, 0, 0);
  std::vector<LONG> positions(2);
  GetCaptureTimes(positions.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(positions, (std::vector<LONG>{120, 120}));
}

}  // namespace
