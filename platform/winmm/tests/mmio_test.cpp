/*
 * Tests of the multimedia file reader's RIFF walk. Each test builds a file in memory from chunks,
 * writes it under a scratch root that the ORVANE_ROOT variable makes stand for the C: drive, and
 * opens it by a DOS-style path. The tests then descend into forms and chunks, read and ascend,
 * checking offsets, searches that must stay inside their parent and the file, and refusals on
 * closed handles and unsuitable opens.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"

namespace {

// Four bytes, least significant first, as RIFF stores a chunk size.
std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// id, size and data; an odd-sized chunk gets a pad byte that its size does not count.
std::string chunk(const std::string& id, const std::string& data) {
  std::string c = id + le32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2) c += '\0';
  return c;
}

class Mmio : public ::testing::Test {
 protected:
  void SetUp() override {
    // c/Waves under the root is what C:\Waves names.
    std::filesystem::create_directories(dir_ + "/c/Waves");
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ORVANE_ROOT");
  }
  void write(const std::string& content) {
    std::ofstream(dir_ + "/c/Waves/a.wav", std::ios::binary) << content;
  }
  // The path is upper case while the file is a.wav, so a successful open shows that names match
  // regardless of case.
  HMMIO open() { return mmioOpenA(const_cast<char*>("C:\\Waves\\A.WAV"), nullptr, MMIO_READ); }
  const ScratchFolder scratch_{"orvane_mmio"};
  const std::string dir_ = scratch_.path();
};

TEST_F(Mmio, WalksChunksSkippingOddSizesWithTheirPadByte) {
  // An AVI form first: a search for the WAVE form passes over it.
  write(chunk("RIFF", "AVI " + chunk("junk", "x")) +
        chunk("RIFF", "WAVE" + chunk("LIST", "INFOabc") + chunk("fmt ", "0123456789abcdef") + chunk("data", "pcm!")));
  HMMIO h = open();
  ASSERT_NE(h, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  // The AVI form takes 8 + 4 + 10 = 22 bytes, its junk chunk being 8 header bytes, 1 data byte and
  // 1 pad; the WAVE form's data then starts 8 bytes later, at 30.
  EXPECT_EQ(riff.dwDataOffset, 30u);

  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  // The LIST chunk before fmt holds 7 bytes plus a pad, and the search must step over that pad.
  ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(fmt.cksize, 16u);
  char buf[4];
  EXPECT_EQ(mmioRead(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Ascending leaves the rest of fmt's 16 bytes unread and moves past the chunk, ready for the
  // next search.
  ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);

  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  // data's body follows fmt's 16 bytes and its own 8-byte header.
  EXPECT_EQ(data.dwDataOffset, fmt.dwDataOffset + 16 + 8);
  EXPECT_EQ(mmioRead(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "pcm!");
  // At the end of the file a read returns 0.
  EXPECT_EQ(mmioRead(h, buf, 4), 0);

  MMCKINFO missing{};
  missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
  ASSERT_EQ(mmioAscend(h, &data, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioDescend(h, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  // A second close and any read on the closed handle are refused.
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(mmioRead(h, buf, 4), -1);
}

TEST_F(Mmio, SearchStaysInsideTheParentAndTheFile) {
  // The form claims less than follows: "data" lies outside it. Then a chunk
  // that claims 4 GB ends the search instead of seeking past the file.
  write(chunk("RIFF", "WAVE" + chunk("fmt ", "ab")) + chunk("data", "zz") + "big " + le32(0xFFFFFFF0u));
  HMMIO h = open();
  ASSERT_NE(h, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  MMCKINFO top{};
  top.ckid = mmioFOURCC('n', 'o', 'n', 'e');
  ASSERT_EQ(mmioAscend(h, &riff, 0), MMSYSERR_NOERROR);
  // From the top the search passes the form and data, then stops at the oversized chunk rather
  // than seeking past the file.
  EXPECT_EQ(mmioDescend(h, &top, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioClose(h, 0);
}

TEST_F(Mmio, OpenRefusesMissingFilesAndWriting) {
  // The file has not been written yet.
  EXPECT_EQ(open(), nullptr);
  write("RIFF");
  // Flag 1 is MMIO_WRITE, and opening for writing is refused even though the file exists.
  EXPECT_EQ(mmioOpenA(const_cast<char*>("C:\\Waves\\a.wav"), nullptr, 1), nullptr);
  // A folder is not opened as a file.
  EXPECT_EQ(mmioOpenA(const_cast<char*>("C:\\Waves"), nullptr, MMIO_READ), nullptr);
}

}  // namespace
