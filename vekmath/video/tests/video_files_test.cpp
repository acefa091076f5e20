/*
 * Builds small uncompressed AVI files in a scratch folder and checks frame painting, file info and
 * the writing of stills into an open video file. SetUp points ORVANE_ROOT at the folder and fills
 * the shared camera state, so files made through path() are named back as "C:\\..." paths.
 * TearDown closes any open video stream and clears that state, since it outlives each test.
 */
#include <gtest/gtest.h>
#include <vekmath.h>
#include <vfw.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/camera_state.h"
#include "recording/video_file.h"
#include "scratch_folder.h"
#include "video/avi_frames.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;
constexpr long kImageSize = kWidth * kHeight * 3;

std::vector<uint8_t> pattern(int seed) {
  std::vector<uint8_t> pixels(kImageSize);
  // Each byte depends only on its pixel's column: value = column * 4 + seed * 40, kept to 8 bits;
  // e.g. byte 5 is pixel 1, column 1, so seed 2 gives 4 + 80 = 84, and seed 21 at column 0 gives
  // 840, stored as 72.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 3 % kWidth) * 4 + seed * 40);
  return pixels;
}

double difference(const uint8_t* a, const std::vector<uint8_t>& b) {
  double sum = 0;
  // Mean absolute difference per byte, so a small, even deviation over the whole frame stays under
  // the bound used below.
  for (size_t i = 0; i < b.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(b.size());
}

// One stream of the file written by writeFile.
struct StreamSpec {
  FOURCC type;
  WORD priority;
  int seed;  // frame n holds pattern(seed + n)
};

// Uncompressed streams, two samples each, written through the layer.
void writeFile(const std::string& path, const std::vector<StreamSpec>& specs) {
  PAVIFILE file = nullptr;
  ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
  std::vector<PAVISTREAM> streams;
  for (const StreamSpec& spec : specs) {
    AVISTREAMINFOA info{};
    info.fccType = spec.type;
    info.wPriority = spec.priority;
    info.dwScale = 1;
    // Video streams run at 30 samples a second, any other type at 8000.
    info.dwRate = spec.type == streamtypeVIDEO ? 30 : 8000;
    info.rcFrame = RECT{0, 0, kWidth, kHeight};
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileCreateStreamA(file, &stream, &info), AVIERR_OK);
    // Every stream, sound included, gets the same 24-bit RGB format of 32 by 16 pixels, 1536
    // bytes.
    BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, kImageSize, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, &format, sizeof format), AVIERR_OK);
    streams.push_back(stream);
  }
  // Samples are written interleaved, sample n of each stream in spec order.
  for (int n = 0; n < 2; ++n) {
    for (size_t s = 0; s < specs.size(); ++s) {
      std::vector<uint8_t> pixels = pattern(specs[s].seed + n);
      ASSERT_EQ(AVIStreamWrite(streams[s], n, 1, pixels.data(), kImageSize, AVIIF_KEYFRAME, nullptr, nullptr),
                AVIERR_OK);
    }
  }
  // Streams are released before the file that holds them.
  for (PAVISTREAM stream : streams) AVIStreamRelease(stream);
  AVIFileRelease(file);
}

class VideoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ + "/c/Cam/BMP");
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    vekmath::CameraState& camera = vekmath::cameraState();
    camera.baseFolder = "C:\\Cam\\";
    camera.width = kWidth;
    camera.height = kHeight;
    camera.imageSize = kImageSize;
    // Matches the 54 filler bytes that writeStill puts before the pixels.
    camera.stillBitOffset = 54;
  }
  void TearDown() override {
    vekmath::CloseAviStream();
    vekmath::cameraState().baseFolder.clear();
    vekmath::cameraState().imageSize = 0;
    ::unsetenv("ORVANE_ROOT");
  }
  std::string path(const char* name) const { return dir_ + "/c/" + name; }
  void writeStill(int number, int seed) const {
    char name[32];
    // Same name form as the library's stills, e.g. 3 gives CAP0000000003.bmp.
    std::snprintf(name, sizeof name, "/CAP%010d.bmp", number);
    std::ofstream out(dir_ + "/c/Cam/BMP" + name, std::ios::binary);
    out << std::string(54, 'H');
    const std::vector<uint8_t> pixels = pattern(seed);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  }
  const ScratchFolder scratch_{"vekmath_video"};
  const std::string dir_ = scratch_.path();
};

// Painted pixels, or empty when nothing was painted.
struct Painted {
  std::vector<uint8_t> pixels;
  BITMAPINFOHEADER header{};
  vekmath::FramePainter painter() {
    return [this](const uint8_t* p, const BITMAPINFOHEADER& h) {
      header = h;
      // Copies biSizeImage bytes, so pixels stays empty only when the painter is never called.
      pixels.assign(p, p + h.biSizeImage);
    };
  }
};

// The audio stream is skipped though its priority is 0; of the videos, priority 1 beats 2 and the
// first priority-1 stream wins, so frame 1 is pattern(20 + 1).
TEST_F(VideoFiles, ReadAviFramesPaintsTheFirstVideoStreamOfLowestPriorityPastTheSound) {
  writeFile(path("mixed.avi"), {{streamtypeAUDIO, 0, 90},
                                {streamtypeVIDEO, 2, 10},
                                {streamtypeVIDEO, 1, 20},
                                {streamtypeVIDEO, 1, 30}});
  Painted painted;
  EXPECT_EQ(vekmath::paintAviFrame("C:\\mixed.avi", 1, painted.painter()), 0);
  EXPECT_EQ(painted.header.biWidth, kWidth);
  EXPECT_EQ(painted.pixels, pattern(21));
}

TEST_F(VideoFiles, ReadAviFramesReportsEveryFileItCannotPaint) {
  writeFile(path("sound.avi"), {{streamtypeAUDIO, 0, 1}});
  writeFile(path("empty.avi"), {});
  writeFile(path("video.avi"), {{streamtypeVIDEO, 0, 1}});
  // Missing file fails at open; no streams gives 0; one sound stream gives its count, 1; frames 2
  // and -1 lie outside the two written samples.
  const struct {
    const char* file;
    LONG frame;
    LONG expected;
  } cases[] = {{"C:\\missing.avi", 0, AVIERR_FILEOPEN},
               {"C:\\empty.avi", 0, 0},
               {"C:\\sound.avi", 0, 1},
               {"C:\\video.avi", 2, AVIERR_NODATA},
               {"C:\\video.avi", -1, AVIERR_NODATA}};
  for (const auto& c : cases) {
    Painted painted;
    EXPECT_EQ(vekmath::paintAviFrame(c.file, c.frame, painted.painter()), c.expected) << c.file << " " << c.frame;
    EXPECT_TRUE(painted.pixels.empty()) << c.file;
  }
}

TEST_F(VideoFiles, GetAviFileInfoFillsTheRecordOrZeroesItForAFileItCannotRead) {
  writeFile(path("two.avi"), {{streamtypeAUDIO, 0, 1}, {streamtypeVIDEO, 0, 1}});
  AVIFILEINFOA info;
  // Filled with 0xAB so that any field left unwritten would show.
  std::memset(&info, 0xAB, sizeof info);
  GetAviFileInfo("C:\\two.avi", &info);
  EXPECT_EQ(info.dwStreams, 2u);
  // Two samples per stream give a length of 2.
  EXPECT_EQ(info.dwLength, 2u);
  EXPECT_EQ(info.dwWidth, static_cast<DWORD>(kWidth));
  // The record left by the first call must be overwritten with zeros.
  GetAviFileInfo("C:\\missing.avi", &info);
  EXPECT_EQ(info.dwStreams, 0u);
  EXPECT_EQ(info.szFileType[0], '\0');
}

// OpenAviStream is never called, so even with a still on disk nothing is read or printed.
TEST_F(VideoFiles, WriteAviFromBitmapsWithoutAnOpenVideoFileDoesNothing) {
  writeStill(0, 1);
  testing::internal::CaptureStdout();
  WriteAviFromBitmaps(1, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The stills found become frames; a missing one is reported and ends the
// file with the stills before it; the file is closed in every case.
TEST_F(VideoFiles, WriteAviFromBitmapsAppendsTheStillsAndClosesTheFile) {
  const struct {
    int stills;
    LONG count;
    const char* printed;
    DWORD frames;
  } cases[] = {{0, 0, "", 0}, {3, 3, "", 3}, {2, 4, "Error:\tfopen [bufDBG]\n\n", 2}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::filesystem::remove_all(dir_ + "/c/Cam/BMP");
    std::filesystem::create_directories(dir_ + "/c/Cam/BMP");
    for (int n = 0; n < c.stills; ++n) writeStill(n, n * 2);
    // A new file per round keeps earlier rounds' frames out of the count.
    const std::string name = "C:\\stills" + std::to_string(++round) + ".avi";
    ASSERT_EQ(vekmath::OpenAviStream(name.c_str(), vekmath::VideoFormat{kWidth, kHeight, kImageSize}), 0);
    testing::internal::CaptureStdout();
    WriteAviFromBitmaps(c.count, "unused");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    // The video stream must be closed after every case.
    EXPECT_EQ(vekmath::OpenVideoStream().stream(), nullptr);
    AVIFILEINFOA info{};
    GetAviFileInfo(name.c_str(), &info);
    EXPECT_EQ(info.dwLength, c.frames);
    if (c.frames == 0) continue;
    Painted painted;
    ASSERT_EQ(vekmath::paintAviFrame(name.c_str(), static_cast<LONG>(c.frames - 1), painted.painter()), 0);
    // Frame f came from still f, written with seed f * 2; e.g. 3 stills give frame 2 and
    // pattern(4).
    EXPECT_LT(difference(painted.pixels.data(), pattern(static_cast<int>(c.frames - 1) * 2)), 8.0);
  }
}

}  // namespace
