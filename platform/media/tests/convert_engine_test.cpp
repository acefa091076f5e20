/*
 * Tests the conversion engine end to end on files in a private scratch folder. Convert turns tones
 * into 16-bit PCM or MPEG audio WAV files and video into DIVX-tagged MPEG-4 AVI, and ffprobe, when
 * installed, checks codec, tag, rate, channels and length. ProbeSource is checked against what
 * each file carries, and failing conversions must leave the folder exactly as it was. A
 * destination link, a FIFO and the environment switch that hides the video compressor are covered
 * too.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <platform/media_convert.h>

#include "media_fixture.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using namespace plat::media;
using media_fixture::Tone;

namespace {

class ConvertEngineTest : public ::testing::Test {
 protected:
  std::string at(const char* name) const { return (dir_ / name).string(); }
  // Only the files the test made itself, by name.
  std::vector<std::string> files() const {
    // Names are sorted so that whole-folder comparisons do not depend on directory order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const ScratchFolder scratch_{"orvane_convert"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(ConvertEngineTest, EachTargetGivesItsCodecTagRateAndLength) {
  if (!media_fixture::have("ffprobe")) GTEST_SKIP() << "no ffprobe";
  struct Row {
    Tone tone;
    Request request;
    const char* codec;
    const char* tag;
    const char* rate;
    const char* channels;
  } rows[] = {
      {{2, 44100, 16}, {Target::Pcm16Wave, 10000}, "pcm_s16le", "[1][0][0][0]", "10000", "2"},
      {{1, 48000, 24}, {Target::Pcm16Wave, 10000}, "pcm_s16le", "[1][0][0][0]", "10000", "1"},
      {{2, 44100, 32}, {Target::Pcm16Wave, 0}, "pcm_s16le", "[1][0][0][0]", "44100", "2"},
      {{1, 22050, 16}, {Target::MpegAudioWave}, "mp2", "P[0][0][0]", "22050", "1"},
      {{2, 48000, 16}, {Target::MpegAudioWave}, "mp2", "P[0][0][0]", "48000", "2"},
  };
  // Each row rewrites in.wav and out.wav; a requested rate of 0 keeps the source's rate, as the
  // 44100 row expects.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.codec) + " from " + std::to_string(row.tone.rate));
    media_fixture::writeTone(at("in.wav"), row.tone);
    ASSERT_EQ(Convert(at("in.wav").c_str(), at("out.wav").c_str(), row.request), S_OK);
    auto found = media_fixture::probe(at("out.wav"));
    EXPECT_EQ(found["format_name"], "wav");
    EXPECT_EQ(found["codec_name"], row.codec);
    EXPECT_EQ(found["codec_tag_string"], row.tag);
    EXPECT_EQ(found["sample_rate"], row.rate);
    EXPECT_EQ(found["channels"], row.channels);
    // The tone lasts one second, and the 0.06 tolerance allows for encoder framing at the ends.
    EXPECT_NEAR(std::atof(found["duration"].c_str()), 1.0, 0.06);
  }
}

TEST_F(ConvertEngineTest, VideoBecomesMpeg4TaggedDivxWithEveryFrame) {
  // The 12-frame source is made with ffmpeg, so a missing ffmpeg skips rather than fails.
  if (!media_fixture::have("ffprobe") || !media_fixture::makeVideo(at("in.avi"), 12)) GTEST_SKIP() << "no ffmpeg";
  ASSERT_EQ(Convert(at("in.avi").c_str(), at("out.avi").c_str(), {Target::Mpeg4Avi}), S_OK);
  auto found = media_fixture::probe(at("out.avi"));
  EXPECT_EQ(found["format_name"], "avi");
  EXPECT_EQ(found["codec_name"], "mpeg4");
  EXPECT_EQ(found["codec_tag_string"], "DIVX");
  EXPECT_EQ(found["nb_frames"], "12");
  // 12 frames over 1.2 seconds means the source runs at 10 frames per second.
  EXPECT_NEAR(std::atof(found["duration"].c_str()), 1.2, 0.11);
}

TEST_F(ConvertEngineTest, ProbeReportsTheChainAndTheSoundItDelivers) {
  media_fixture::writeTone(at("in.wav"), {2, 48000, 24});
  ASSERT_EQ(Convert(at("in.wav").c_str(), at("mp2.wav").c_str(), {Target::MpegAudioWave}), S_OK);
  const bool video = media_fixture::makeVideo(at("in.avi"));
  struct Row {
    const char* file;
    SourceInfo info;
  } rows[] = {
      {"in.wav", {true, true, false, true, 2, 48000, 24}},
      {"mp2.wav", {true, true, false, true, 2, 48000, 16}},  // decoded to 16 bits
      {"in.avi", {false, false, true, false, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // A row whose file could not be made, such as the video when makeVideo failed, is skipped.
    if (!fs::exists(at(row.file))) continue;
    SourceInfo info;
    ASSERT_EQ(ProbeSource(at(row.file).c_str(), &info), S_OK);
    // Comparing tuples checks all seven fields at once and prints both sides on a mismatch.
    EXPECT_EQ(std::tie(info.waveFile, info.audio, info.video, info.pcm, info.channels, info.rate, info.bits),
              std::tie(row.info.waveFile, row.info.audio, row.info.video, row.info.pcm, row.info.channels,
                       row.info.rate, row.info.bits));
  }
  if (video) {
    // A video-only source has no sound for an audio target, so nothing is found to convert.
    EXPECT_EQ(Convert(at("in.avi").c_str(), at("out.wav").c_str(), {Target::Pcm16Wave}), kStatusNotFound);
  }
}

TEST_F(ConvertEngineTest, FailedConversionLeavesNothingNewAndKeepsAnExistingDestination) {
  std::ofstream(at("junk.wav")) << "not a media file at all";
  media_fixture::writeTone(at("odd.wav"), {1, 11025, 16});  // a rate the MPEG encoder lacks
  std::ofstream(at("old.wav")) << "earlier";
  struct Row {
    const char* source;
    const char* destination;
    Request request;
    HRESULT status;
  } rows[] = {
      {"missing.wav", "new.wav", {Target::Pcm16Wave}, kStatusFileNotFound},
      {"junk.wav", "new.wav", {Target::Pcm16Wave}, kStatusUnknownFileType},
      {"odd.wav", "new.wav", {Target::MpegAudioWave}, kStatusCannotConnect},
      {"odd.wav", "old.wav", {Target::MpegAudioWave}, kStatusCannotConnect},
      {"odd.wav", "odd.wav", {Target::Pcm16Wave, 10000}, E_INVALIDARG},  // the source itself
      {"odd.wav", "no/such/folder/new.wav", {Target::Pcm16Wave}, kStatusPathNotFound},
  };
  // After every failing row only the three prepared files remain: no partial output, and old.wav
  // is not replaced.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.source) + " -> " + row.destination);
    EXPECT_EQ(Convert(at(row.source).c_str(), at(row.destination).c_str(), row.request), row.status);
    EXPECT_EQ(files(), (std::vector<std::string>{"junk.wav", "odd.wav", "old.wav"}));
  }
  std::string kept;
  std::ifstream(at("old.wav")) >> kept;
  EXPECT_EQ(kept, "earlier");
  // 44 header bytes plus one second of mono 16-bit samples at 11025 Hz is 22094 bytes, showing
  // that the row converting odd.wav onto itself left it untouched.
  EXPECT_EQ(fs::file_size(at("odd.wav")), 44u + 2 * 11025u);
}

// The output lands in the file a link names and the link stays; a FIFO is
// refused and stays one.
TEST_F(ConvertEngineTest, ADestinationLinkIsWrittenThroughAndAFifoRefused) {
  media_fixture::writeTone(at("in.wav"), {1, 11025, 16});
  // The link is relative and dangling, so the output must create real.wav beside it in the scratch
  // folder.
  fs::create_symlink("real.wav", at("out.wav"));
  ASSERT_EQ(Convert(at("in.wav").c_str(), at("out.wav").c_str(), {Target::Pcm16Wave}), S_OK);
  EXPECT_TRUE(fs::is_symlink(at("out.wav")));
  // More than the 44-byte header means samples reached the link's target.
  EXPECT_GT(fs::file_size(at("real.wav")), 44u);

  ASSERT_EQ(::mkfifo(at("pipe.wav").c_str(), 0600), 0);
  EXPECT_EQ(Convert(at("in.wav").c_str(), at("pipe.wav").c_str(), {Target::Pcm16Wave}), kStatusAccessDenied);
  EXPECT_TRUE(fs::is_fifo(at("pipe.wav")));
  // No temporary file is left behind by either conversion.
  EXPECT_EQ(files(), (std::vector<std::string>{"in.wav", "out.wav", "pipe.wav", "real.wav"}));
}

TEST_F(ConvertEngineTest, CompressorSwitchRemovesTheCompressor) {
  ::setenv("ORVANE_VIDEO_COMPRESSORS", "none", 1);
  EXPECT_TRUE(VideoCompressorNames().empty());
  ::unsetenv("ORVANE_VIDEO_COMPRESSORS");
  EXPECT_EQ(VideoCompressorNames(), std::vector<std::string>{"DivXR 5.2.1 Codec"});
}

}  // namespace
