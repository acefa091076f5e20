/*
 * Records a simulated camera beside a simulated acquisition through the library's exported camera,
 * sampling and recording calls, then checks the result on disk and with ffprobe. The fixture gives
 * each test a scratch root, points ORVANE_ROOT and ORVANE_REGISTRY into it and makes it the
 * current folder. It also sets the simulated camera's manual mode, and the test then steps each
 * frame itself with StepFrames. TearDown closes the camera, ends the run and uninstalls the
 * simulated cameras, then puts the old current folder back.
 */
#include <gtest/gtest.h>
#include <simcamera.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "acquisition/ring.h"
#include "recording/recording_state.h"
#include "scratch_folder.h"
#include "test_support/wave_window.h"
#include "vekmath.h"

namespace {

class CameraRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ + "/c/cam");
    setenv("ORVANE_ROOT", root_.c_str(), 1);
    setenv("ORVANE_REGISTRY", (root_ + "/registry.sqlite").c_str(), 1);
    // The camera's size trace goes to the current folder: a private one.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    simcamera::SetManualMode(true);
    // The recording's wait takes a uint32_t and here does nothing.
    vekmath::recordingState().wait = [](uint32_t) {};
  }
  void TearDown() override {
    LONG status = 0;
    CloseCamera(nullptr, &status);
    CameraExit();
    wavetest::endRun();
    simcamera::UninstallAll();
    unsetenv("ORVANE_REGISTRY");
    std::error_code ignored;
    // The error_code form does not throw, so a vanished previous folder cannot fail TearDown.
    std::filesystem::current_path(previous_, ignored);
  }
  const ScratchFolder scratch_{"vekmath_camrec"};
  const std::string root_ = scratch_.path();
  std::filesystem::path previous_;
};

// The frames ffprobe counts in the file's video stream; -1 without ffprobe.
int probeFrames(const std::string& path) {
  // The path is quoted in single quotes for the shell, and ffprobe's errors are dropped, so only
  // the count reaches the pipe.
  const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=nb_read_frames -of csv=p=0 '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  int frames = -1;
  if (std::fscanf(pipe, "%d", &frames) != 1) frames = -1;
  // A count that was read still gives -1 when ffprobe itself exits with a failure.
  return pclose(pipe) == 0 ? frames : -1;
}

// The simulated camera beside a simulated acquisition: every stepped frame
// is in the video file and stamped with the acquisition's position.
TEST_F(CameraRecordingTest, ASimulatedCameraIsRecordedBesideASimulatedRun) {
  if (std::system("ffprobe -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
  ASSERT_TRUE(simcamera::InstallCamera(0, simcamera::CameraSpec{}));
  CameraInit();
  SelectCamera(0);
  LONG status = -1;
  OpenCamera(nullptr, "C:\\cam\\", 240, 320, &status);
  ASSERT_EQ(status, 0);
  // Two values go in and each block holds 4 * 100 values: one ReadBlock of 100 scans fills it.
  ASSERT_EQ(wavetest::configureSimulated(4, 100), 0);
  StartSampling(&status);
  ASSERT_EQ(status, 0);
  std::vector<SHORT> block(4 * 100);
  // This first read lets the run be noticed before the recording starts.
  ReadBlock(block.data(), 100, nullptr, nullptr);
  ASSERT_EQ(StartRecord("C:\\cam\\rec.avi", "", "C:\\cam\\rec.tim"), 0);
  // Each pass reads one block and steps one frame, so 20 frames and 20 block entries are expected
  // below.
  for (int f = 0; f < 20; ++f) {
    ReadBlock(block.data(), 100, nullptr, nullptr);
    ASSERT_EQ(simcamera::StepFrames(1), 1);
  }
  EndRecord(0, 0, 0);
  LONG frames = 0, blocks = 0;
  GetCaptureCounts(&frames, &blocks);
  ASSERT_EQ(frames, 20);
  EXPECT_EQ(blocks, 20);
  std::vector<LONG> positions(frames), blockTimes(blocks);
  std::vector<double> times(frames);
  GetCaptureTimes(positions.data(), blockTimes.data(), times.data(), nullptr);
  for (int f = 1; f < frames; ++f) {
    EXPECT_LE(positions[f - 1], positions[f]);
    // Consecutive frame times differ by the simulated camera's 1/30 s.
    EXPECT_NEAR(times[f] - times[f - 1], 1.0 / 30, 1e-6);
  }
  EXPECT_GT(positions.back(), 0);
  // The frame-time file holds one 4-byte position per frame: 20 * 4 = 80 bytes.
  EXPECT_EQ(std::filesystem::file_size(root_ + "/c/cam/rec.tim"), 20u * 4);
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/c/cam/BMP"));
  EXPECT_EQ(probeFrames(root_ + "/c/cam/rec.avi"), 20);
}

}  // namespace
