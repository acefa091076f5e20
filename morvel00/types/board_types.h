// What each board type is: one row per type, read by start-up for what it
// sets in the record (channel counts, memory size, the kept configuration)
// and by the requests for what a board of the type can do.
#pragma once
#include <cstdint>

namespace morvel00 {

// How a type's channels follow the board's configuration value C.
enum class ChannelRule : uint8_t {
  kFixed,        // input and output as the row gives them
  kDivided,      // the row's inputs shared out: input / (C + 1)
  kMultiplexed,  // C 0 or 2: the row's inputs, C 1 or 3: half of them,
                 // doubled when the configuration byte's bit 1 is set
};

// The two scan clocks of a type: the highest board-memory scan clock
// register value it refuses, and the software-timed scan's period.
struct ScanClock {
  int32_t floor;
  uint32_t softwareNs;
};

enum BoardTrait : uint16_t {
  kTwelveBit = 1u << 0,        // trigger levels stop at 4095
  kTakesGain = 1u << 1,
  kKeepsConfig = 1u << 2,      // the record keeps C
  kNoPacer = 1u << 3,          // background input on time base 0 only
  kNoCounter = 1u << 4,
  kNoDigital = 1u << 5,
  kSteadyWriteAddress = 1u << 6,  // one read of W is settled
  kRangeCodeTen = 1u << 7,     // takes input range code 10, writing nothing
};

struct BoardType {
  uint32_t code;
  ChannelRule channels;
  uint16_t input;
  uint16_t output;
  uint32_t memorySamples;  // 0: the type leaves the record's as it is
  ScanClock scanClock;
  uint16_t traits;

  bool has(BoardTrait trait) const { return (traits & trait) != 0; }
};

// The row of a type. A type the table does not list has no channels and
// none of the traits, and its scan clocks are those of the listed types of
// its parity.
BoardType BoardTypeOf(uint32_t code);

struct ChannelCounts {
  uint16_t input = 0;
  uint16_t output = 0;
};
// The counts of a board of `type` with configuration value `config`;
// `doubled` is bit 1 of its configuration byte, looked at only by
// multiplexed types.
ChannelCounts ChannelsFor(const BoardType& type, uint32_t config, bool doubled);

}  // namespace morvel00
