// A private registry with simulated cameras, delivering frames only when a
// test steps them.
#pragma once
#include <gtest/gtest.h>
#include <platform/camera.h>
#include <platform/camera_device.h>
#include <simcamera.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "scratch_folder.h"

namespace plat::camera {

class CameraTest : public ::testing::Test {
 protected:
  // Points the platform root and registry at this test's scratch folder, so installed cameras
  // belong to this test only; manual mode makes frames arrive only through StepFrames.
  void SetUp() override {
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    simcamera::SetManualMode(true);
  }
  void TearDown() override {
    // Cameras are removed while the environment still names this test's registry.
    simcamera::UninstallAll();
    ::unsetenv("ORVANE_REGISTRY");
    ::unsetenv("ORVANE_ROOT");
  }

  static simcamera::CameraSpec named(const char* name) {
    simcamera::CameraSpec spec;
    spec.friendlyName = name;
    return spec;
  }

  const ScratchFolder scratch_{"camera"};
  const std::string dir_ = scratch_.path();
};

// What a callback saw, frame by frame.
struct Seen {
  int frame;
  int camera;
  double time;
  long length;
};

// Collects what a callback saw, decoding frame and camera numbers from the pixels; the mutex
// covers callbacks arriving on the stream's thread while the test reads, and seen() returns a
// copy.
class Recorder {
 public:
  FrameCallback callback(int32_t width, int32_t height) {
    return [this, width, height](double time, uint8_t* pixels, long length) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({simcamera::FrameNumberOf(pixels, width, height),
                       simcamera::CameraNumberOf(pixels, width, height), time, length});
    };
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace plat::camera
