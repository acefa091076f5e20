// The camera connection on simulated cameras: sizes, the preview painted
// from the streaming thread, the grab wait, the settings dialog and the
// size trace.
#include <gtest/gtest.h>

#include <windows.h>
#include <wingdi.h>
#include <platform/camera_device.h>
#include <platform/debug_sink.h>
#include <platform/window_surface.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/library_lifecycle.h"
#include "camera/camera_state.h"
#include "camera/frame_wait.h"
#include "support/camera_fixture.h"
#include "test_support/wave_window.h"
#include "vekmath.h"

namespace {

using cameratest::CameraFixture;
using vekmath::cameraState;
using wavetest::TestWindow;

// This is the preview window's size and also the first size of the fixture's default camera.
constexpr int kWidth = 320, kHeight = 240;  // the preview window

// What the window shows, as a bottom-up BGR frame of the window's size, so
// that the simulated camera's pattern can be read back from it.
std::vector<uint8_t> shown(const TestWindow& window) {
  // Rows are RowBytes long and stacked bottom-up, which is the layout the simulated camera's
  // pattern readers expect.
  const long row = plat::camera::RowBytes(kWidth);
  std::vector<uint8_t> frame(static_cast<size_t>(row) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = window.pixel(x, y);
      // Window row y goes to frame row kHeight-1-y, and each pixel is stored blue, green, red.
      uint8_t* p = &frame[static_cast<size_t>(kHeight - 1 - y) * row + static_cast<size_t>(x) * 3];
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  return frame;
}
// These read back which camera drew the pattern now in the window and which of its frames it was.
int shownCamera(const TestWindow& w) { return simcamera::CameraNumberOf(shown(w).data(), kWidth, kHeight); }
int shownFrame(const TestWindow& w) { return simcamera::FrameNumberOf(shown(w).data(), kWidth, kHeight); }

class CameraTest : public CameraFixture {
 protected:
  TestWindow window{kWidth, kHeight};
  // Height comes before width, as OpenCamera takes them; the status starts at 77 so an untouched
  // one shows.
  LONG open(LONG height, LONG width) {
    LONG status = 77;
    OpenCamera(window.hwnd(), "C:\\cam\\", height, width, &status);
    return status;
  }
};

TEST_F(CameraTest, ConnectsTheSelectedCameraAtTheAskedSizeOrItsOwn) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("first")));
  ASSERT_TRUE(simcamera::InstallCamera(1, named("second")));
  SelectCamera(1);
  const struct {
    LONG height, width;  // as asked: height first
    int32_t gotWidth, gotHeight;
  } cases[] = {{480, 640, 640, 480}, {100, 100, 320, 240}, {0, 0, 320, 240}, {240, 320, 320, 240}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height));
    // Cleared before each open, so the 600 checked below must come from that open.
    cameraState().defaultAviLength = 0;
    ASSERT_EQ(open(k.height, k.width), 0);
    const vekmath::CameraState& s = cameraState();
    EXPECT_EQ(s.width, k.gotWidth);
    EXPECT_EQ(s.height, k.gotHeight);
    // Both the image size and the header's biSizeImage follow from the size that was granted:
    // RowBytes(width) × height.
    EXPECT_EQ(s.imageSize, plat::camera::RowBytes(k.gotWidth) * k.gotHeight);
    EXPECT_EQ(s.frameHeader.biWidth, k.gotWidth);
    EXPECT_EQ(s.frameHeader.biHeight, k.gotHeight);  // bottom-up
    EXPECT_EQ(s.frameHeader.biBitCount, 24);
    EXPECT_EQ(s.frameHeader.biSizeImage, static_cast<DWORD>(s.imageSize));
    // 54 equals a 14-byte bitmap file header plus the 40-byte info header.
    EXPECT_EQ(s.stillBitOffset, 54);
    EXPECT_EQ(s.defaultAviLength, 600);
    EXPECT_EQ(s.baseFolder, "C:\\cam\\");
    // StepFrames returns how many streams took the step; the window then shows camera 1, the
    // selected one.
    EXPECT_EQ(simcamera::StepFrames(1), 1);
    EXPECT_EQ(shownCamera(window), 1);
  }
}

// Every way the connection can fail reports a status, and nothing runs.
TEST_F(CameraTest, AFailedConnectionReportsItsStatusAndRunsNothing) {
  // Index 1 with one camera and index -1 fail like having no camera, with status 1. A camera whose
  // only output pin is named Output gives 2. The last pin name is accepted as a capture output.
  const struct {
    const char* what;
    int cameras;
    const char* pin;
    LONG select, status;
  } cases[] = {
      {"no camera at all", 0, "Capture", 0, 1},
      {"index at the count", 1, "Capture", 1, 1},
      {"negative index", 1, "Capture", -1, 1},
      {"no capture output", 1, "Output", 0, 2},
      {"Japanese capture output", 1, "\x83\x4C\x83\x83\x83\x76\x83\x60\x83\x83", 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    simcamera::UninstallAll();
    for (int n = 0; n < k.cameras; ++n) {
      simcamera::CameraSpec spec = named("cam");
      spec.capturePin = k.pin;
      ASSERT_TRUE(simcamera::InstallCamera(n, spec));
    }
    SelectCamera(k.select);
    EXPECT_EQ(open(kHeight, kWidth), k.status);
    // Only a successful open leaves a stream for the step to reach.
    EXPECT_EQ(simcamera::StepFrames(1), k.status == 0 ? 1 : 0);
    // Closing after every case, failed ones included, leaves nothing over for the next case.
    CloseCamera(nullptr, nullptr);
  }
}

TEST_F(CameraTest, OpeningAgainReleasesTheConnectionBefore) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("first")));
  ASSERT_TRUE(simcamera::InstallCamera(1, named("second")));
  // Camera 0 is connected first; the second open, for camera 1, must release it.
  ASSERT_EQ(open(kHeight, kWidth), 0);
  SelectCamera(1);
  ASSERT_EQ(open(kHeight, kWidth), 0);
  EXPECT_EQ(simcamera::StepFrames(1), 1);  // one camera runs, not two
  EXPECT_EQ(shownCamera(window), 1);
}

// The window's toolkit hears of each painted frame through its hook, on the
// streaming thread (it queues its own repaint); the last frame stays.
TEST_F(CameraTest, PreviewFramesReachTheWindowFromTheStreamingThread) {
  // The hook writes these on the streaming thread and the test thread reads them, so both sides
  // take the mutex.
  struct Heard {
    std::mutex mutex;
    int calls = 0;
    std::thread::id thread;
  } heard;
  // The hook is set before the camera opens, so the first frames are heard too.
  ASSERT_TRUE(PlatSetSurfaceChangedHook(
      window.hwnd(),
      [](HWND, const RECT*, void* user) {
        auto* h = static_cast<Heard*>(user);
        std::lock_guard<std::mutex> lock(h->mutex);
        ++h->calls;
        h->thread = std::this_thread::get_id();
      },
      &heard));
  ASSERT_TRUE(simcamera::InstallCamera(0, named("cam", {{640, 480}})));
  ASSERT_EQ(open(480, 640), 0);
  // The one camera is stepped for two frames. Frames are numbered from 0, so the last one shown is
  // frame 1.
  ASSERT_EQ(simcamera::StepFrames(2), 1);
  {
    std::lock_guard<std::mutex> lock(heard.mutex);
    // At least one call per frame; more calls are allowed.
    EXPECT_GE(heard.calls, 2);
    EXPECT_NE(heard.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(shownFrame(window), 1);  // stretched to the window, upright
  CloseCamera(nullptr, nullptr);
  EXPECT_EQ(shownFrame(window), 1);
  // The hook is removed before heard goes out of scope, because the hook holds its address.
  PlatSetSurfaceChangedHook(window.hwnd(), nullptr, nullptr);
}

TEST_F(CameraTest, WaitNextFrameReturnsOnceServedOrAfterItsTimeOut) {
  // A short wait keeps the timed-out call below quick. The global is put back at the end because
  // later tests share it.
  vekmath::gFrameWaitMs = 200;
  ASSERT_TRUE(simcamera::InstallCamera(0, named("cam")));
  ASSERT_EQ(open(kHeight, kWidth), 0);
  std::atomic<bool> done{false};
  // The stepper keeps delivering frames, so the wait is served rather than timed out.
  std::thread stepper([&] {
    while (!done) simcamera::StepFrames(1);
  });
  const int32_t grabbed = cameraState().lastGrabbed.load();
  EXPECT_EQ(WaitNextFrame(), 0);
  // One wait took exactly one grab: lastGrabbed moves by 1 from its value before the call.
  EXPECT_EQ(cameraState().lastGrabbed.load(), grabbed + 1);
  done = true;
  stepper.join();

  CloseCamera(nullptr, nullptr);
  EXPECT_EQ(WaitNextFrame(), 1);  // no stream: never served
  // A wait that timed out still withdraws its grab request.
  EXPECT_EQ(cameraState().grabRequest.load(), 0);
  vekmath::gFrameWaitMs = vekmath::kFrameWaitMs;
}

TEST_F(CameraTest, GetCameraControlWritesAWholePointer) {
  // The upper 32 bits are set, so a call that wrote only a 32-bit value would leave them and fail
  // the check for 0.
  intptr_t control = static_cast<intptr_t>(0x7EADBEEF00000000);
  GetCameraControl(&control);
  EXPECT_EQ(control, 0);
  ASSERT_TRUE(simcamera::InstallCamera(0, named("cam")));
  ASSERT_EQ(open(kHeight, kWidth), 0);
  GetCameraControl(&control);
  // With a connection open, the control value is the connection object's address.
  EXPECT_EQ(control, reinterpret_cast<intptr_t>(cameraState().connection.get()));
}

// Failures go to the debug output; the message buffer is the acquisition's.
TEST_F(CameraTest, ShowCameraPropertiesShowsTheDialogTwiceOrSaysWhyNot) {
  // It is static so the lambda, which captures nothing and so converts to a function pointer, can
  // append to it.
  static std::string debug;
  PlatSetDebugSink([](const char* text, void*) { debug += text; }, nullptr);
  const struct {
    const char* what;
    int cameras;
    bool dialog;
    const char* text;
    int shown;
  } cases[] = {
      // "...の取得に失敗しました。" in the ANSI code page
      {"no camera", 0, true,
       "IBaseFilter\x82\xCC\x8E\xE6\x93\xBE\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42", 0},
      {"no dialog", 1, false,
       "ISpecifyPropertyPages"
       "\x82\xCC\x8E\xE6\x93\xBE\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42", 0},
      {"a dialog", 1, true, "", 2},
  };
  // The whole 2048-byte error buffer is compared before and after the call, so any write to it
  // shows.
  char before[2048], after[2048];
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    simcamera::UninstallAll();
    simcamera::CameraSpec spec = named("cam");
    spec.hasPropertyDialog = k.dialog;
    if (k.cameras > 0) {
      ASSERT_TRUE(simcamera::InstallCamera(0, spec));
      ASSERT_EQ(open(kHeight, kWidth), 0);
    }
    debug.clear();
    // The dialog count is read before the call and checked as a difference.
    const int dialogs = simcamera::PropertyDialogsShown(0);
    GetErrorText(before);
    ShowCameraProperties();
    GetErrorText(after);
    EXPECT_EQ(debug, k.text);
    EXPECT_EQ(std::string(after, sizeof after), std::string(before, sizeof before));
    EXPECT_EQ(simcamera::PropertyDialogsShown(0) - dialogs, k.shown);
    // With a camera installed, its stream runs again after the dialog; without one, nothing steps.
    EXPECT_EQ(simcamera::StepFrames(1), k.cameras);  // the stream runs again
    CloseCamera(nullptr, nullptr);
  }
  PlatSetDebugSink(nullptr, nullptr);
}

// The trace is made anew at each request: one block per capability, each
// with its fields, the request and the interval the stream had before.
TEST_F(CameraTest, TheSizeRequestIsTracedPerCapability) {
  // Camera 0 lists 320x240 first, with intervals 200000 to 400000, and then 640x480.
  ASSERT_TRUE(simcamera::InstallCamera(0, named("two", {{320, 240, 200000, 400000}, {640, 480, 166666, 333333}})));
  ASSERT_TRUE(simcamera::InstallCamera(1, named("one", {{160, 120}})));
  ASSERT_EQ(open(480, 640), 0);
  // Block 0 describes capability 0, then the request (height 480, width 640) and the interval the
  // stream had before it. That interval is 200000, the fastest for 320x240, since none had been
  // applied yet.
  std::string block0;
  for (const char* line :
       {"********************************", "iFormat\t\t\t\t= 0", "scc1.guid\t\t\t= 89694080",
        "scc1.VideoStandard\t\t= 0", "scc1.InputSize.cx\t\t= 320", "scc1.InputSize.cy\t\t= 240",
        "scc1.MaxCroppingSize.cx\t\t= 0", "scc1.MaxCroppingSize.cy\t\t= 0", "scc1.MinCroppingSize.cx\t\t= 0",
        "scc1.MinCroppingSize.cy\t\t= 0", "scc1.CropAlignX\t\t\t= 0", "scc1.CropAlignY\t\t\t= 0",
        "scc1.MaxOutputSize.cx\t\t= 320", "scc1.MaxOutputSize.cy\t\t= 240", "scc1.MinOutputSize.cx\t\t= 320",
        "scc1.MinOutputSize.cy\t\t= 240", "scc1.OutputGranularityX\t\t= 0", "scc1.OutputGranularityY\t\t= 0",
        "scc1.StretchTapsX\t\t= 0", "scc1.StretchTapsY\t\t= 0", "scc1.ShrinkTapsX\t\t= 0", "scc1.ShrinkTapsY\t\t= 0",
        "scc1.MinFrameInterval\t\t= 200000", "scc1.MaxFrameInterval\t\t= 400000", "scc1.MinBitsPerSecond\t\t= 0",
        "scc1.MaxBitsPerSecond\t\t= 0", "pVih->bmiHeader.biHeight\t= 480", "pVih->bmiHeader.biWidth\t\t= 640",
        "pVih->AvgTimePerFrame\t\t= 200000"})
    block0 += std::string(line) + "\r\n";
  const std::string two = fileText("SetImageSize.TXT");
  ASSERT_GT(two.size(), block0.size());
  EXPECT_EQ(two.substr(0, block0.size()), block0);
  // The next block starts right after the first, with its own line of 32 asterisks and CRLF, 34
  // bytes in all.
  EXPECT_EQ(two.substr(block0.size(), 34), std::string(32, '*') + "\r\n");
  const std::string last = "pVih->AvgTimePerFrame\t\t= 333333\r\n";  // the request of block 0 applied
  EXPECT_EQ(two.substr(two.size() - last.size()), last);

  SelectCamera(1);
  ASSERT_EQ(open(120, 160), 0);
  const std::string one = fileText("SetImageSize.TXT");
  // Searching from position 1 skips the first block's asterisks. With one size there is only one
  // block, and camera 0's two blocks are gone.
  EXPECT_EQ(one.find(std::string(32, '*'), 1), std::string::npos);
  EXPECT_NE(one.find("scc1.InputSize.cx\t\t= 160\r\n"), std::string::npos);
}

// The camera's stream runs the library's frame callback: the library's
// detach, at an unload as at the process end, ends it.
TEST_F(CameraTest, TheLibrarysDetachEndsTheCameraStream) {
  ASSERT_TRUE(simcamera::InstallCamera(0, named("left open")));
  SelectCamera(0);
  ASSERT_EQ(open(240, 320), 0);
  ASSERT_EQ(simcamera::StepFrames(1), 1);
  vekmath::detachLibrary();
  EXPECT_EQ(simcamera::StepFrames(1), 0);
  // The connection itself is released, not just the stream stopped.
  EXPECT_FALSE(cameraState().connection);
}

}  // namespace
