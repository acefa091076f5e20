// AVI files written through the layer's own calls, for the tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vfw.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace avitest {

// Bytes in one 24-bit row, rounded up to a multiple of four as DIB rows are padded: width 20 gives
// 60 bytes, already a multiple, while width 21 gives 63, which (63 + 3) & ~3 brings to 64.
inline int rowBytes(int width) { return (width * 3 + 3) & ~3; }

// A bottom-up BGR frame whose blue ramp moves with the frame number, so
// that neighbouring frames differ clearly.
inline std::vector<uint8_t> patternFrame(int width, int height, int frame) {
  // The buffer starts zeroed, so the padding bytes past width * 3 in each row stay 0.
  std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes(width)) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = pixels.data() + static_cast<size_t>(y) * rowBytes(width) + x * 3;
      // Blue climbs 2 per column and shifts 24 per frame, wrapping at 200: column 10 of frame 3 is
      // (20 + 72) % 200 = 92. Frames whose numbers differ by 25 therefore come out identical.
      p[0] = static_cast<uint8_t>((x * 2 + frame * 24) % 200);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = 128;
    }
  }
  return pixels;
}

// Mean absolute difference of two frames' pixels.
inline double difference(const uint8_t* a, const uint8_t* b, int width, int height) {
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    // Only the width * 3 pixel bytes of each row are compared and the padding is skipped, but both
    // buffers are stepped with the padded rowBytes stride, so both must be laid out that way.
    for (int x = 0; x < width * 3; ++x) {
      const size_t at = static_cast<size_t>(y) * rowBytes(width) + x;
      sum += std::abs(int{a[at]} - int{b[at]});
    }
  }
  // Dividing by the bytes compared gives a mean per channel byte in 0..255; readableFrames counts
  // a frame as unreadable above 6.0.
  return sum / (width * 3.0 * height);
}

// Uncompressed 24-bit frames, bottom-up because the height is positive, with biSizeImage equal to
// the size of a patternFrame buffer.
inline BITMAPINFOHEADER frameFormat(int width, int height) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(rowBytes(width) * height);
  return h;
}

// Uncompressed DIB video at dwRate / dwScale = 60 frames per second; a dwQuality of -1 asks for
// the default quality.
inline AVISTREAMINFOA videoInfo(int width, int height) {
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  info.dwScale = 1;
  info.dwRate = 60;
  info.dwLength = 600;
  info.dwQuality = static_cast<DWORD>(-1);
  info.rcFrame = RECT{0, 0, width, height};
  std::strcpy(info.szName, "Video #1");
  return info;
}

// Asks for DIVX compression; AVICOMPRESSF_VALID marks these options as filled in, so they are used
// without a dialog.
inline AVICOMPRESSOPTIONS divxOptions() {
  AVICOMPRESSOPTIONS options{};
  options.fccType = streamtypeVIDEO;
  options.fccHandler = mmioFOURCC('D', 'I', 'V', 'X');
  options.dwQuality = static_cast<DWORD>(-1);
  options.dwFlags = AVICOMPRESSF_VALID;
  return options;
}

// Writes `frames` pattern frames compressed as the recording does.
inline void writeCompressed(const std::string& path, int width, int height, int frames) {
  // The raw stream is wrapped by a compressing stream, and the uncompressed frame format is set on
  // the wrapper, since that is what it is fed.
  PAVIFILE file = nullptr;
  PAVISTREAM raw = nullptr;
  PAVISTREAM compressed = nullptr;
  AVISTREAMINFOA info = videoInfo(width, height);
  AVICOMPRESSOPTIONS options = divxOptions();
  BITMAPINFOHEADER format = frameFormat(width, height);
  ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE | OF_SHARE_DENY_NONE, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIFileCreateStreamA(file, &raw, &info), AVIERR_OK);
  ASSERT_EQ(AVIMakeCompressedStream(&compressed, raw, &options, nullptr), AVIERR_OK);
  ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &format, sizeof format), AVIERR_OK);
  for (int n = 0; n < frames; ++n) {
    std::vector<uint8_t> pixels = patternFrame(width, height, n);
    ASSERT_EQ(AVIStreamWrite(compressed, n, 1, pixels.data(), static_cast<LONG>(pixels.size()), AVIIF_KEYFRAME,
                             nullptr, nullptr),
              AVIERR_OK);
  }
  // The wrapper is released before the stream it wraps, and the file goes last.
  AVIStreamRelease(compressed);
  AVIStreamRelease(raw);
  AVIFileRelease(file);
}

// The whole file as bytes; a file that cannot be opened reads as an empty string.
inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own scratch folder; dir_ is declared after scratch_ so it is built from an
// already constructed folder, and swapping the two would read an unbuilt member.
class TempFolder : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const ScratchFolder scratch_{"orvane_avi"};
  const std::string dir_ = scratch_.path();
};

}  // namespace avitest
