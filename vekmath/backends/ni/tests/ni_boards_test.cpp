// How the NI-DAQmx board types turn a raw value into a ring sample.
#include "backends/ni/ni_boards.h"

#include <gtest/gtest.h>

using namespace vekmath;

namespace {

TEST(NiRawConversion, ShiftedTwelveAndFourteenBitCodes) {
  EXPECT_EQ(niRawToRing(12, 15), 0);
  EXPECT_EQ(niRawToRing(12, 16), 1);
  EXPECT_EQ(niRawToRing(12, 0xFFFF), 4095);  // logical shift, no sign
  EXPECT_EQ(niRawToRing(14, 3), 0);
  EXPECT_EQ(niRawToRing(14, 4), 1);
  EXPECT_EQ(niRawToRing(14, 0xFFFF), 16383);
}

TEST(NiRawConversion, ClippedSingleEndedCodes) {
  struct Case {
    int32_t code;
    uint16_t raw;
    uint16_t stored;
  };
  const Case cases[] = {
      // 13: v = (r >> 4) + 63, kept in 0..2047 above 2048
      {13, 0, 0}, {13, 31760, 0}, {13, 31776, 1}, {13, 64512, 2047}, {13, 65535, 2047},
      // 15: v = (r >> 2) + 63, kept in 0..8191 above 8192
      {15, 0, 0}, {15, 32516, 0}, {15, 32520, 1}, {15, 65276, 8190}, {15, 65280, 8191}, {15, 65535, 8191},
  };
  for (const Case& c : cases) EXPECT_EQ(niRawToRing(c.code, c.raw), c.stored) << c.code << " r=" << c.raw;
}

TEST(NiRawConversion, OffsetCodesWrapAroundSixteenBits) {
  for (int32_t code : {17, 18, 23, 24, 29, 30}) {
    EXPECT_EQ(niRawToRing(code, 0), 32768);
    EXPECT_EQ(niRawToRing(code, 0x8000), 0);       // -32768
    EXPECT_EQ(niRawToRing(code, 0xFFFF), 32767);   // -1
    EXPECT_EQ(niRawToRing(code, 0x7FFF), 65535);
  }
  for (int32_t code : {26, 27}) {
    EXPECT_EQ(niRawToRing(code, 0), 8192);
    EXPECT_EQ(niRawToRing(code, 0xE000), 0);  // -8192
    EXPECT_EQ(niRawToRing(code, 0xFFFF), 8191);
  }
  EXPECT_EQ(niRawToRing(-1, 1234), 1234);  // not an NI code
}

}  // namespace
