/*
 * Runs ConvertMediaFile inside a scratch folder set as ORVANE_ROOT, where Windows-style paths such
 * as C:\VID\in.avi resolve under root/c/vid whatever their case. The source is a short video made
 * with ffmpeg, and every test is skipped when ffmpeg is missing. A complete conversion returns 1,
 * prints "complete" and removes the source. Each failing case returns 0, prints "errorabort",
 * leaves the source at its size and writes no output file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../../platform/media/tests/media_fixture.h"
#include "scratch_folder.h"
#include "vekmath.h"

namespace fs = std::filesystem;

namespace {

class ConvertMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before makeVideo writes into it.
    fs::create_directories(root_ / "c" / "vid");
    ::setenv("ORVANE_ROOT", root_.c_str(), 1);
    if (!media_fixture::makeVideo(at("in.avi"))) GTEST_SKIP() << "no ffmpeg";
  }
  void TearDown() override {
    ::unsetenv("ORVANE_ROOT");
    ::unsetenv("ORVANE_VIDEO_COMPRESSORS");
  }
  std::string at(const char* name) const { return (root_ / "c" / "vid" / name).string(); }
  // The result and what went to the standard output.
  static std::pair<LONG, std::string> convert(const char* source, const char* destination) {
    ::testing::internal::CaptureStdout();
    // The result is 1 when the source was deleted and 0 when it was kept.
    const LONG deleted = ConvertMediaFile(source, destination);
    return {deleted, ::testing::internal::GetCapturedStdout()};
  }
  const ScratchFolder scratch_{"orvane_media"};
  const fs::path root_ = scratch_.path();
};

TEST_F(ConvertMediaTest, CompleteConversionReplacesTheSourceWithADivxAvi) {
  EXPECT_EQ(convert("C:\\VID\\in.avi", "C:\\vid\\out.avi"), std::make_pair(LONG{1}, std::string("complete")));
  EXPECT_FALSE(fs::exists(at("in.avi")));
  // The codec, tag and frame-count checks need ffprobe. Without it, only the result, the printed
  // text and the deleted source are checked.
  if (!media_fixture::have("ffprobe")) return;
  auto found = media_fixture::probe(at("out.avi"));
  EXPECT_EQ(found["codec_name"], "mpeg4");
  EXPECT_EQ(found["codec_tag_string"], "DIVX");
  EXPECT_EQ(found["nb_frames"], "10");
}

TEST_F(ConvertMediaTest, ConversionThatDoesNotCompleteKeepsTheSource) {
  media_fixture::writeTone(at("tone.wav"), {});
  struct Row {
    const char* why;
    const char* source;
    const char* destination;
    bool compressor;
  } rows[] = {
      {"no compressor", "C:\\vid\\in.avi", "C:\\vid\\out.avi", false},
      {"no source", "C:\\vid\\gone.avi", "C:\\vid\\out.avi", true},
      {"no video", "C:\\vid\\tone.wav", "C:\\vid\\out.avi", true},
      {"itself", "C:\\vid\\in.avi", "C:\\VID\\IN.AVI", true},
  };
  const auto size = fs::file_size(at("in.avi"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The "none" value leaves the converter with no compressor. It is unset right after the call,
    // so later rows have compressors again.
    if (!row.compressor) ::setenv("ORVANE_VIDEO_COMPRESSORS", "none", 1);
    EXPECT_EQ(convert(row.source, row.destination), std::make_pair(LONG{0}, std::string("errorabort")));
    ::unsetenv("ORVANE_VIDEO_COMPRESSORS");
    // An unchanged size shows that the source was kept, even in the row whose destination names
    // the source itself in another case.
    EXPECT_EQ(fs::file_size(at("in.avi")), size);
    EXPECT_TRUE(fs::exists(at("tone.wav")));
    EXPECT_FALSE(fs::exists(at("out.avi")));
  }
}

}  // namespace
