#include <gtest/gtest.h>
#include <vfw.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../platform/kernel32/tests/full_disk.h"
#include "acquisition/library_lifecycle.h"
#include "camera/camera_state.h"
#include "recording/video_file.h"
#include "support/recording_fixture.h"
#include "vekmath.h"

using namespace vekmath;
using namespace recordtest;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RecordingTest, TheFrameTimeFileHoldsThePositionsLittleEndian) {
  start();
  for (int32_t p : {0x01020304, 0x01020305, -2}) frameAt(p, 0);
  end();
  const std::string expected("\x04\x03\x02\x01\x05\x03\x02\x01\xfe\xff\xff\xff", 12);
  EXPECT_EQ(readFile(root_ + "/c/rec.tim"), expected);
}

// A write that stalls (a slow disk, an encoder's long frame) holds the video
// file; frames keep coming meanwhile, since a camera does not wait, and the
// end of the recording still puts each of them in the file.
TEST_F(RecordingTest, FramesAreTakenWhileTheVideoFileIsBusy) {
  start();
  auto busy = std::make_unique<OpenVideoStream>();
  std::promise<void> taken;
  std::thread camera([&] {
    for (int f = 0; f < 3; ++f) frame(f / 30.0);
    taken.set_value();
  });
  const bool returned = taken.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  busy.reset();
  camera.join();
  EXPECT_TRUE(returned) << "the frame callback waited for the video file";
  end();
  AVIFILEINFOA info{};
  GetAviFileInfo("C:\\rec.avi", &info);
  EXPECT_EQ(info.dwLength, 3u);
  EXPECT_EQ(times().size(), 3u);
}

// A disk that fills during the recording ends the video with its last
// whole frame; the tables and the frame-time file end with it, and the
// failure is the recording's status, as is a frame-time file that cannot
// be written, or a video whose index the disk had no room for. An end with
// no recording on leaves the status and the files as they are.
TEST_F(RecordingTest, AFailedWriteEndsTheTablesWithTheVideoAndIsTheStatus) {
  constexpr int kFrames = 60;
  // Room for every frame of the whole file of the first row, not for its
  // index (16 bytes a frame).
  constexpr rlim_t kAllButTheIndex = 1;
  struct Case {
    rlim_t fileBytes;  // 0: no limit
    const char* frameTimePath;
    LONG status;
    bool cutShort;  // frames are missing from the video
  };
  const Case cases[] = {
      {0, "C:\\rec.tim", 0, false},
      {4000, "C:\\rec.tim", 5, true},  // room for a part of the frames
      {0, "C:\\no\\such\\rec.tim", 6, false},
      {kAllButTheIndex, "C:\\rec.tim", 5, false},
  };
  rlim_t wholeFile = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileBytes) + " " + c.frameTimePath);
    StartRecord("C:\\rec.avi", "", c.frameTimePath);
    {
      std::unique_ptr<FullDiskAfter> full;
      if (c.fileBytes == kAllButTheIndex) {
        full = std::make_unique<FullDiskAfter>(wholeFile - kFrames * 16 / 2);
      } else if (c.fileBytes != 0) {
        full = std::make_unique<FullDiskAfter>(c.fileBytes);
      }
      for (int f = 0; f < kFrames; ++f) frameAt(100 * (f + 1), f / 30.0);
      end();
    }
    if (wholeFile == 0) wholeFile = std::filesystem::file_size(root_ + "/c/rec.avi");
    LONG status = -1;
    GetLastStatus(&status);
    EXPECT_EQ(status, c.status);
    AVIFILEINFOA info{};
    GetAviFileInfo("C:\\rec.avi", &info);
    const std::vector<LONG> stamped = positions();
    EXPECT_EQ(stamped.size(), info.dwLength);
    EXPECT_EQ(info.dwLength < kFrames, c.cutShort) << info.dwLength;
    EXPECT_GT(info.dwLength, 0u);
    if (c.status != 6) {
      EXPECT_EQ(readFile(root_ + "/c/rec.tim"),
                std::string(reinterpret_cast<const char*>(stamped.data()), stamped.size() * 4));
    }
    // No recording is on now: nothing is written, nothing fails.
    const std::string timeFile = readFile(root_ + "/c/rec.tim");
    {
      FullDiskAfter full(1);
      end();
    }
    GetLastStatus(&status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(readFile(root_ + "/c/rec.tim"), timeFile);
  }
}

// An unload, or the exit, in the middle of a recording ends it as EndRecord
// would: the video file is whole and its frame times agree with it. With
// no recording on, the files of the last one are left as they are.
TEST_F(RecordingTest, TheDetachEndsARecordingThatIsOn) {
  constexpr int kFrames = 5;
  start();
  for (int f = 0; f < kFrames; ++f) frameAt(100 * (f + 1), f / 30.0);
  detachLibrary();
  attachLibrary();
  AVIFILEINFOA info{};
  GetAviFileInfo("C:\\rec.avi", &info);
  EXPECT_EQ(info.dwLength, static_cast<DWORD>(kFrames));
  const std::vector<LONG> stamped = positions();
  ASSERT_EQ(stamped.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(readFile(root_ + "/c/rec.tim"), std::string(reinterpret_cast<const char*>(stamped.data()), kFrames * 4));

  // The caller's own layout of the frame-time file, written after the end.
  std::ofstream(root_ + "/c/rec.tim", std::ios::binary | std::ios::trunc) << "caller's";
  detachLibrary();
  attachLibrary();
  EXPECT_EQ(readFile(root_ + "/c/rec.tim"), "caller's");
}

class StandInConnection : public plat::camera::Connection {
 public:
  bool SetFormat(int32_t, int32_t, int64_t) override { return true; }
  int32_t Width() const override { return kWidth; }
  int32_t Height() const override { return kHeight; }
  long ImageSize() const override { return kImageSize; }
  bool Run(plat::camera::FrameCallback) override { return true; }
  void Stop() override {}
  bool Running() const override { return false; }
  bool ShowProperties(HWND) override { return false; }
};

// Only the stills folder under an absolute base folder of a connected
// camera is emptied; nothing is taken from the current folder.
TEST_F(RecordingTest, TheStillsFolderIsRenewedOnlyUnderTheCameraBaseFolder) {
  struct Case {
    const char* base;
    bool connected;
    const char* still;  // Linux path under the root
    bool renewed;
  };
  const Case cases[] = {
      {"C:\\cam\\", true, "/c/cam/BMP/CAP0000000000.bmp", true},
      {"", true, "/cwd/BMP/CAP0000000000.bmp", false},
      {"cam\\", true, "/cwd/cam/BMP/CAP0000000000.bmp", false},
      {"C:\\cam\\", false, "/c/cam/BMP/CAP0000000000.bmp", false},
  };
  for (const Case& c : cases) {
    const std::filesystem::path still = root_ + c.still;
    std::filesystem::create_directories(still.parent_path());
    std::ofstream(still) << "old";
    cameraState().baseFolder = c.base;
    if (c.connected) cameraState().connection = std::make_unique<StandInConnection>();
    else cameraState().connection.reset();
    start();
    end();
    EXPECT_EQ(std::filesystem::exists(still), !c.renewed) << c.base;
    EXPECT_TRUE(std::filesystem::is_directory(still.parent_path())) << c.base;
    std::filesystem::remove(still);
  }
}

}  // namespace
