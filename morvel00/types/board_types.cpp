// The board-type table.
#include "types/board_types.h"

#include <algorithm>
#include <iterator>

namespace morvel00 {

namespace {

using enum ChannelRule;

// Memory sizes in samples: 262144 for the older multiplexed types and type 54, 16777216 for the
// 2xx types.
constexpr uint32_t k256K = 262'144u;
constexpr uint32_t k16M = 16'777'216u;

// Even type numbers are the 10-us boards and odd ones the 1-us boards,
// with two exceptions: 54 (20 us) and 203 (2 us, refusing as the 1-us do).
constexpr ScanClock k10us{398, 10000};
constexpr ScanClock k1us{38, 1000};
constexpr ScanClock k20us{798, 20000};
// The 2-us clock keeps the 1-us floor of 38 and differs only in its software period of 2000 ns.
constexpr ScanClock k2us{38, 2000};

// By code, each listed once.
constexpr BoardType kTypes[] = {
    {0, kMultiplexed, 16, 1, k256K, k10us, kTwelveBit | kTakesGain},
    {1, kMultiplexed, 16, 1, k256K, k1us, kTwelveBit},
    {2, kMultiplexed, 16, 1, k256K, k10us, 0},
    {3, kMultiplexed, 16, 1, k256K, k1us, 0},
    {6, kFixed, 0, 4, 0, k10us, 0},
    {7, kDivided, 16, 0, 0, k1us, 0},
    {8, kFixed, 0, 4, 0, k10us, 0},
    {9, kFixed, 0, 8, 0, k1us, 0},
    {10, kFixed, 0, 8, 0, k10us, 0},
    {11, kDivided, 16, 0, 0, k1us, 0},
    {12, kFixed, 8, 0, 0, k10us, 0},
    {13, kDivided, 16, 0, 0, k1us, 0},
    {14, kFixed, 8, 0, 0, k10us, 0},
    {15, kFixed, 0, 6, 0, k1us, 0},
    {20, kDivided, 16, 0, 0, k10us, 0},
    {21, kFixed, 16, 0, 0, k1us, 0},
    {22, kFixed, 8, 0, 0, k10us, 0},
    {23, kFixed, 8, 0, 0, k1us, 0},
    {24, kFixed, 4, 0, 0, k10us, 0},
    {25, kFixed, 0, 8, 0, k1us, 0},
    {26, kFixed, 0, 4, 0, k10us, 0},
    {27, kFixed, 0, 16, 0, k1us, 0},
    {28, kFixed, 0, 8, 0, k10us, 0},
    {29, kDivided, 32, 0, 0, k1us, 0},
    {30, kDivided, 16, 0, 0, k10us, 0},
    {31, kFixed, 16, 0, 0, k1us, 0},
    {32, kFixed, 8, 0, 0, k10us, 0},
    {33, kFixed, 8, 0, 0, k1us, 0},
    {34, kFixed, 8, 2, 0, k10us, 0},
    {35, kFixed, 0, 4, 0, k1us, 0},
    {36, kFixed, 0, 2, 0, k10us, 0},
    {37, kFixed, 0, 4, 0, k1us, 0},
    {40, kFixed, 8, 2, 0, k10us, 0},
    {50, kMultiplexed, 16, 1, k256K, k10us, kTwelveBit | kTakesGain},
    {51, kMultiplexed, 16, 1, k256K, k1us, kTwelveBit},
    {52, kMultiplexed, 16, 1, k256K, k10us, 0},
    {53, kMultiplexed, 16, 1, k256K, k1us, 0},
    {54, kDivided, 16, 0, k256K, k20us, kTwelveBit | kTakesGain | kNoPacer | kNoCounter | kRangeCodeTen},
    {55, kDivided, 64, 0, 0, k1us, kKeepsConfig},
    {56, kDivided, 16, 0, 0, k10us, kKeepsConfig},
    {58, kFixed, 4, 0, 0, k10us, kNoDigital},
    {59, kFixed, 5, 0, 0, k1us, 0},
    {100, kFixed, 0, 16, 0, k10us, 0},
    {101, kFixed, 0, 4, 0, k1us, 0},
    {102, kFixed, 0, 4, 0, k10us, 0},
    {103, kFixed, 0, 8, 0, k1us, 0},
    {150, kFixed, 8, 0, 0, k10us, 0},
    {151, kFixed, 4, 0, 0, k1us, 0},
    {155, kFixed, 0, 4, 0, k1us, 0},
    {156, kFixed, 0, 4, 0, k10us, 0},
    {201, kMultiplexed, 16, 1, k16M, k1us, kSteadyWriteAddress},
    {203, kMultiplexed, 16, 1, k16M, k2us, kSteadyWriteAddress},
    {210, kMultiplexed, 16, 1, k16M, k10us, 0},
    {211, kMultiplexed, 16, 1, k16M, k1us, 0},
    {212, kMultiplexed, 16, 1, k16M, k10us, 0},
    {213, kMultiplexed, 16, 1, k16M, k1us, 0},
    {214, kMultiplexed, 16, 1, k16M, k10us, 0},
    {215, kMultiplexed, 16, 1, k16M, k1us, 0},
    {216, kMultiplexed, 16, 1, k16M, k10us, 0},
    {217, kMultiplexed, 16, 1, k16M, k1us, 0},
    {65535, kFixed, 128, 128, 0, k1us, 0},
};

// Greater_equal finds the first neighbouring pair whose code does not rise, so finding none proves
// strictly ascending, unique codes. BoardTypeOf's lower_bound depends on this, and a duplicate or
// out-of-order row fails the build.
static_assert(std::ranges::adjacent_find(kTypes, std::ranges::greater_equal{}, &BoardType::code) == std::end(kTypes),
              "board types by code, each once");

// 16 / (C + 1) and its kin: a C of 0xFFFFFFFF makes C + 1 wrap to 0, which
// gives the board no channels rather than a division by zero.
uint16_t Divided(uint32_t channels, uint32_t config) {
  // For example, C = 3 with 64 listed inputs gives 64 / 4 = 16 channels, and C = 0 gives all 64.
  const uint32_t divisor = config + 1;
  return divisor == 0 ? 0 : static_cast<uint16_t>(channels / divisor);
}

}  // namespace

BoardType BoardTypeOf(uint32_t code) {
  // Binary search by code: lower_bound returns the first row whose code is not below the one asked
  // for.
  const auto* row = std::ranges::lower_bound(kTypes, code, {}, &BoardType::code);
  // Only an exact match counts. Code 4, for example, lands on row 6 and falls through.
  if (row != std::end(kTypes) && row->code == code) return *row;
  // Unlisted code 999 is odd, so it takes the 1-us clocks, with no channels, memory or traits.
  return {code, kFixed, 0, 0, 0, code % 2 == 0 ? k10us : k1us, 0};
}

ChannelCounts ChannelsFor(const BoardType& type, uint32_t config, bool doubled) {
  switch (type.channels) {
    // Config and doubled are ignored here.
    case kFixed:
      return {type.input, type.output};
    // Only the inputs are divided, and outputs stay as the row gives them.
    case kDivided:
      return {Divided(type.input, config), type.output};
    case kMultiplexed:
      // A C above 3 leaves a multiplexed board with no channels at all.
      if (config > 3) return {};
      // Type 0 with C = 2 and doubled gives 16 × 2 = 32 inputs. With C = 3 it gives 16 / 2 = 8, or
      // 16 when doubled.
      return {static_cast<uint16_t>((config % 2 == 0 ? type.input : type.input / 2) * (doubled ? 2 : 1)),
              type.output};
  }
  // Reached only for a channels value outside the three enumerators, which yields zero counts.
  return {};
}

}  // namespace morvel00
