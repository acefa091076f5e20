/*
 * Gives each camera test its own scratch folder. SetUp makes c/cam there, points ORVANE_ROOT and
 * ORVANE_REGISTRY at the folder and a database inside it, makes it the current folder and puts the
 * simulated cameras into manual stepping. TearDown closes the camera, selects 0, removes the
 * cameras and restores the folder and the variables.
 */
#include "camera_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "vekmath.h"

namespace cameratest {

void CameraFixture::SetUp() {
  std::filesystem::create_directories(dir_ + "/c/cam");
  ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
  ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  simcamera::SetManualMode(true);
}

void CameraFixture::TearDown() {
  CloseCamera(nullptr, nullptr);
  SelectCamera(0);
  simcamera::UninstallAll();
  std::filesystem::current_path(previous_);
  ::unsetenv("ORVANE_REGISTRY");
  ::unsetenv("ORVANE_ROOT");
}

simcamera::CameraSpec CameraFixture::named(const char* name, std::vector<plat::camera::FrameSize> sizes) {
  simcamera::CameraSpec spec;
  spec.friendlyName = name;
  spec.sizes = std::move(sizes);
  return spec;
}

std::string CameraFixture::fileText(const std::string& name) const {
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  // The file is read in binary so CRLF line ends stay; a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace cameratest
