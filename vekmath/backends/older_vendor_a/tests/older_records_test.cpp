// The older boards' set-up: the clock counts, the board-memory records the
// library is given, and the open and range calls with their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/sampling_config.h"
#include "backends/older_vendor_a/older_backend.h"
#include "backends/older_vendor_a/records.h"
#include "backends/older_vendor_a/status_texts.h"
#include "status/message.h"
#include "support/morvel_double.h"
#include "vekmath.h"

using namespace vekmath;
using namespace oldertest;
using Calls = std::vector<std::string>;

namespace {

// Each count is the microseconds times 40, less one: 1 µs gives 39 and 1,638 µs gives 65,519,
// while 1,639 µs would need 65,559 and so, like zero and negative times, gets 0xFFFF; the 32-bit
// sampling count stops at INT32_MAX instead of overflowing.
TEST(OlderClockCounts, SixteenBitScanClockNeitherWrapsNorDropsBelowTheBoardsMinimum) {
  struct Case {
    int32_t us;
    uint16_t count;
  };
  // 1,639 us and more would wrap into a far faster clock.
  const Case cases[] = {{1, 39}, {0, 0xFFFF}, {-3, 0xFFFF}, {1638, 65519}, {1639, 0xFFFF}, {100000, 0xFFFF}};
  for (const Case& c : cases) EXPECT_EQ(scanClockCount(c.us), c.count) << c.us;
  EXPECT_EQ(samplingClockCount(1000), 39999);
  EXPECT_EQ(samplingClockCount(INT32_MAX), INT32_MAX);
}

// A two-channel level-trigger set-up, with 1-based trigger channel 2 and levels -100 and 200 about
// the zero.
void setLevel(SamplingConfig& cfg, int32_t offset) {
  cfg.channels = 2;
  cfg.blockScans = 1000;
  cfg.eventOffset = offset;
  cfg.triggerChannel = 2;
  cfg.levelB = -100;
  cfg.levelA = 200;
  cfg.scanClockUs = 0;
  cfg.periodUs = 1000;
}

// With 1,000 scans a block, offset -10 gives 11 samples and a delay of 989, which make up the
// block; offsets 0 and 25 keep all 1,000 samples and delay by the offset.
TEST(OlderRecords, LevelRecordSplitsTheBlockAtTheTrigger) {
  struct Case {
    int32_t offset;
    int32_t samples;
    int32_t delay;
  };
  const Case cases[] = {{-10, 11, 989}, {0, 1000, 0}, {25, 1000, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    SamplingConfig cfg;
    setLevel(cfg, c.offset);
    const XanInpBdMemParamsModes23 r = levelRecord(cfg, 2048);
    EXPECT_EQ(r.samplesPerChannel, c.samples);
    EXPECT_EQ(r.delayCount, c.delay);
    EXPECT_EQ(r.channelList, reinterpret_cast<uintptr_t>(cfg.channelList));
    EXPECT_EQ(r.channelCount, 2);
    EXPECT_EQ(r.triggerChannel, 1);
    // The levels are laid about the zero of 2,048 passed to levelRecord: -100 gives 1,948 and 200
    // gives 2,248.
    EXPECT_EQ(r.firstLevel, 1948);
    EXPECT_EQ(r.secondLevel, 2248);
    EXPECT_EQ(r.scanClock, 0xFFFF);  // no minimum here
    EXPECT_EQ(r.samplingClock, 39999);
    EXPECT_EQ(r.clockSource + r.triggerDirection + r.memoryRing + r.triggerSource, 0);
  }
}

// Each test runs on a fresh MorvelDouble; TearDown closes whatever board is left so the next test
// starts with none open.
class OlderSetup : public ::testing::Test {
 protected:
  void TearDown() override { CloseBoard(nullptr); }

  // Board code 3 with 1-based channels 4 and 1, 1,000 scans and a 1,000 µs period; the status
  // SetupSampling leaves is returned.
  LONG setUp(LONG trigger, LONG offset = 0, const char* device = "2", LONG group = 1) {
    SelectBoard(3, group, device);
    const SHORT list[32] = {4, 1};
    LONG status = -1;
    SetupSampling(2, list, 1000, 1, 1000, offset, trigger, 0, 0, &status);
    return status;
  }

  // The text a refusal with this code should leave, read back after setting it.
  static std::string textOf(int32_t code) {
    setOlderVendorAStatusText(code);
    return messageText();
  }

  MorvelDouble morvel_;
};

// Trigger 0 gives mode 4 and a continuous run; trigger 1 gives mode 2 for offset 5 and mode 3 for
// offset -10. The library sees only open, range and close: the records are filled without starting
// the board.
TEST_F(OlderSetup, OpensSetsTheRangeAndFillsTheRecordOfItsMode) {
  const uint32_t h = handleOf({2, 1});
  struct Case {
    LONG trigger;
    LONG offset;
    uint16_t mode;
    SamplingMode samplingMode;
  };
  constexpr SamplingMode kContinuous = SamplingMode::kContinuous;
  constexpr SamplingMode kTriggered = SamplingMode::kTriggeredBlock;
  const Case cases[] = {{0, 0, 4, kContinuous}, {1, 5, 2, kTriggered}, {1, -10, 3, kTriggered}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The double's log grows across the cases, so only this case's calls are compared.
    const std::size_t before = morvel_.calls().size();
    ASSERT_EQ(setUp(c.trigger, c.offset), 0) << messageText();
    EXPECT_EQ(olderBoardRecords().mode, c.mode);
    EXPECT_EQ(config().samplingMode, c.samplingMode);
    EXPECT_EQ(config().channelList[0], 3);  // 0-based
    EXPECT_EQ(config().channelList[1], 0);
    EXPECT_EQ(olderBoardRecords().read.firstPosition, 0);
    CloseBoard(nullptr);
    const Calls calls = morvel_.calls();
    EXPECT_EQ(Calls(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (Calls{"XanOpen(2,1)", "XanSetRange(" + std::to_string(h) + ",0,0,0,0)",
                     "XanClose(" + std::to_string(h) + ")"}));
  }
  // The free-run record: samplesPerChannel -1, scanClock 39 from the 1 passed after the block size
  // in setUp, and 39,999 from the 1,000 µs period.
  const XanInpBdMemParamsAbove3& r = olderBoardRecords().freeRun;
  EXPECT_EQ(r.channelList, reinterpret_cast<uintptr_t>(config().channelList));
  EXPECT_EQ(r.channelCount, 2);
  EXPECT_EQ(r.samplesPerChannel, -1);
  EXPECT_EQ(r.scanClock, 39);
  EXPECT_EQ(r.samplingClock, 39999);
  EXPECT_EQ(r.clockSource + r.memoryRing + r.triggerSource, 0);
}

// A refusal ends the set-up with the library's code and text; a board
// already open is closed again, and nothing is left open.
TEST_F(OlderSetup, RefusalsEndTheSetupWithTheLibrarysText) {
  // Index 65538 and group 65537 would become 2 and 1 if cut to 16 bits, so their refusals show
  // they are not cut; the XanSetRange case refuses after the board opened, and openBoards then
  // shows it was closed again.
  struct Case {
    const char* device;
    LONG group;
    std::string failing;
    LONG code;
  };
  const Case cases[] = {
      {"56", 1, "", 1}, {"65538", 1, "", 1},  // beyond 16 bits: not board 2
      {"2", 0, "", 3},  {"2", 65537, "", 3}, {"7", 1, "", 2}, {"2", 1, "XanSetRange", 10003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + "/" + std::to_string(c.group) + c.failing);
    morvel_.script().failing = c.failing;
    morvel_.script().failCode = c.code;
    const std::string expected = textOf(c.code);
    EXPECT_EQ(setUp(0, 0, c.device, c.group), c.code);
    EXPECT_EQ(messageText(), expected);
    EXPECT_EQ(morvel_.openBoards(), 0);
    LONG status = -1;
    // A start after a refused set-up gives the same code again.
    StartSampling(&status);
    EXPECT_EQ(status, c.code);
  }
}

// Without the library the board types still answer with a status and
// text, and nothing is called.
TEST_F(OlderSetup, MissingLibraryRefusesTheSetup) {
  // With every entry missing, both board codes refuse set-up, start and stop with code 2.
  morvel_.uninstall();
  const std::string expected = textOf(2);
  for (LONG code : {0, 3}) {
    SelectBoard(code, 1, "2");
    const SHORT list[32] = {1};
    LONG status = -1;
    SetupSampling(1, list, 1000, 1, 1000, 0, 0, 0, 0, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(messageText(), expected);
    StartSampling(&status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(StopSampling(&status), 2);
    CloseBoard(&status);
  }
  EXPECT_TRUE(morvel_.calls().empty());
}

}  // namespace
