/*
 * Builds WAVE files byte by byte and checks what ReadWaveHeader2 and ReadWaveHeader report: the
 * format fields, the data chunk's offset and size, refused files that leave every output
 * untouched, and the clearing of the library's last status. Each test writes its bytes through
 * read(), which overwrites one path per process before reading it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "acquisition/sampling_config.h"
#include "vekmath.h"

namespace {

std::string le16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16)); }

std::string chunk(const std::string& id, const std::string& data) {
  // An odd-sized body gets one pad byte after it, which the size field does not count; the LIST
  // chunk below relies on this.
  return id + le32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
std::string riff(const std::string& form, const std::string& body) { return chunk("RIFF", form + body); }

// 2 channels, 44,100 per second, 16 bits; then the extra size when asked.
std::string pcmFormat(int extra = -1) {
  // Tag 1, channels 2, rate 44100, bytes per second 176400 = 44100 × 4, block align 4 = 2 channels
  // × 2 bytes, bits 16: 16 bytes in all.
  std::string f = le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16);
  return extra < 0 ? f : f + le16(static_cast<uint16_t>(extra));
}

struct Header {
  // Every field starts at 7, so a refused read can be told from one that wrote its outputs.
  WORD extra = 7, align = 7, channels = 7, bits = 7, tag = 7;
  DWORD avg = 7, rate = 7, size = 7, offset = 7;
};

class WaveHeaderTest : public ::testing::Test {
 protected:
  // The process id keeps concurrent test processes off each other's file.
  void SetUp() override { path_ = "/tmp/orvane_wave_" + std::to_string(::getpid()) + ".wav"; }
  void TearDown() override { std::filesystem::remove(path_); }
  BOOL read(const std::string& content, Header& h) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the header is read.
    std::ofstream(path_, std::ios::binary) << content;
    return ReadWaveHeader2(path_.c_str(), &h.extra, &h.avg, &h.align, &h.channels, &h.rate, &h.bits, &h.tag, &h.size,
                           &h.offset);
  }
  std::string path_;
};

TEST_F(WaveHeaderTest, CanonicalPcmFile) {
  Header h;
  const std::string file = riff("WAVE", chunk("fmt ", pcmFormat()) + chunk("data", std::string(400, 'x')));
  // 12 bytes of RIFF header and form, 8 + 16 for the format chunk, 8 + 400 for the data chunk; the
  // data starts at 12 + 24 + 8 = 44.
  ASSERT_EQ(file.size(), 444u);
  ASSERT_TRUE(read(file, h));
  EXPECT_EQ(h.tag, 1);
  EXPECT_EQ(h.channels, 2);
  EXPECT_EQ(h.rate, 44100u);
  EXPECT_EQ(h.avg, 176400u);
  EXPECT_EQ(h.align, 4);
  EXPECT_EQ(h.bits, 16);
  EXPECT_EQ(h.extra, 0);
  EXPECT_EQ(h.offset, 44u);
  EXPECT_EQ(h.size, 400u);

  WORD extra = 7;
  DWORD size = 0;
  // The older entry point accepts null for the outputs it is not asked for.
  EXPECT_TRUE(ReadWaveHeader(path_.c_str(), &extra, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(size, 400u);
}

TEST_F(WaveHeaderTest, LongFormatChunkFillsOnlyTheRecord) {
  // An extensible format: 22 bytes follow the extra size; a chunk between
  // the format and the data is skipped.
  Header h;
  const std::string fmt = pcmFormat(22) + std::string(22, '\xAB');
  ASSERT_TRUE(read(riff("WAVE", chunk("fmt ", fmt) + chunk("LIST", "INFOx") + chunk("data", "abcd")), h));
  EXPECT_EQ(h.extra, 22);
  EXPECT_EQ(h.bits, 16);
  // RIFF header 12, format chunk 8 + 40 (16 fields, 2 for the extra size, 22 extra), LIST header
  // 8, its five bytes padded to 6, data header 8: 82.
  EXPECT_EQ(h.offset, 12u + 8 + 40 + 8 + 6 + 8);
  EXPECT_EQ(h.size, 4u);
}

TEST_F(WaveHeaderTest, RefusedFilesWriteNoOutput) {
  const std::string data = chunk("data", "abcd");
  const struct {
    const char* why;
    std::string content;
  } cases[] = {
      {"another form", riff("AVI ", chunk("fmt ", pcmFormat()) + data)},
      {"no data chunk", riff("WAVE", chunk("fmt ", pcmFormat()))},
      {"no format chunk", riff("WAVE", data)},
      {"format too short", riff("WAVE", chunk("fmt ", pcmFormat().substr(0, 14)) + data)},
      {"format cut by the file end", riff("WAVE", "fmt " + le32(18) + pcmFormat().substr(0, 10))},
      {"not RIFF", "plain text, no chunks at all"},
  };
  for (const auto& c : cases) {
    Header h;
    EXPECT_FALSE(read(c.content, h)) << c.why;
    EXPECT_EQ(h.tag, 7) << c.why;
    EXPECT_EQ(h.offset, 7u) << c.why;
  }
  Header h;
  EXPECT_FALSE(ReadWaveHeader2(nullptr, &h.extra, &h.avg, &h.align, &h.channels, &h.rate, &h.bits, &h.tag, &h.size,
                               &h.offset));
  EXPECT_FALSE(ReadWaveHeader2("/tmp/orvane_no_such.wav", &h.extra, &h.avg, &h.align, &h.channels, &h.rate, &h.bits,
                               &h.tag, &h.size, &h.offset));
}

// The last status is the last call's: a header read, found or not, clears it.
TEST_F(WaveHeaderTest, ClearsTheLastStatus) {
  const std::string wave = riff("WAVE", chunk("fmt ", pcmFormat()) + chunk("data", ""));
  for (const std::string& content : {wave, std::string("not RIFF")}) {
    Header h;
    // Set to a failure first, so the check below shows that the read cleared it, whether it found
    // a header or not.
    vekmath::config().lastStatus = vekmath::kStatusParameter;
    EXPECT_EQ(read(content, h), content == wave);
    EXPECT_EQ(vekmath::config().lastStatus.load(), 0);
    vekmath::config().lastStatus = vekmath::kStatusParameter;
    ReadWaveHeader(path_.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(vekmath::config().lastStatus.load(), 0);
  }
  vekmath::config().lastStatus = 0;
}

}  // namespace
