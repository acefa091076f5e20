// What the configuration writes into vendor B's records.
#include <gtest/gtest.h>

#include "backends/vendor_b/vendor_b_backend.h"
#include "status/status_texts.h"

using namespace vekmath;

namespace {

// Numbers the channels 1..n and derives the period from the rate (rate 1000 gives 1000); a
// positive period makes the normal record use the rate as its frequency.
void configure(SamplingConfig& cfg, int32_t channels, int32_t block, int32_t rate) {
  cfg.channels = channels;
  for (int32_t i = 0; i < channels; ++i) cfg.channelList[i] = static_cast<int16_t>(i + 1);
  cfg.blockScans = block;
  cfg.rate = rate;
  cfg.periodUs = rate > 0 ? 1000000 / rate : 0;
}

TEST(VendorBDivisorSearch, FindsTheSmallestDivisorOrNone) {
  EXPECT_EQ(smallestDivisorFrom(4000, kVendorBMasterClock), 4000);
  EXPECT_EQ(smallestDivisorFrom(3, kVendorBMasterClock), 4);
  // Any start below 1 begins the search at 1, which divides every value.
  EXPECT_EQ(smallestDivisorFrom(0, kVendorBMasterClock), 1);
  EXPECT_EQ(smallestDivisorFrom(kVendorBMasterClock + 1, kVendorBMasterClock), -1);
  // No divisor of the clock lies between 4000001 and the clock itself, so the search ends at the
  // clock.
  EXPECT_EQ(smallestDivisorFrom(4000001, kVendorBMasterClock), kVendorBMasterClock);
}

TEST(VendorBNormalRecord, EventCountStaysWithinOneAndTheSampleCount) {
  SamplingConfig cfg;
  SkSamplingConfig rec{};
  configure(cfg, 1, 1000, 10);
  fillNormalRecord(rec, cfg, *vendorBBoardRow(5), 32768);
  // 10 x 0.02 = 0.2 truncates to 0 and is raised to the floor of 1.
  EXPECT_EQ(rec.eventCount, 1u);
  configure(cfg, 1, 1000, 100000);
  fillNormalRecord(rec, cfg, *vendorBBoardRow(5), 32768);
  // 100000 x 0.02 = 2000 is capped by the untriggered sample count of 1000.
  EXPECT_EQ(rec.eventCount, 1000u);
}

TEST(VendorBNormalRecord, TriggeredBlockUsesLevelAInVolts) {
  SamplingConfig cfg;
  configure(cfg, 2, 400, 1000);
  cfg.samplingMode = SamplingMode::kTriggeredBlock;
  cfg.triggerChannel = 1;
  cfg.levelA = 1000;
  cfg.levelB = 1200;
  cfg.eventOffset = -100;
  SkSamplingConfig rec{};
  fillNormalRecord(rec, cfg, *vendorBBoardRow(8), 2048);
  // 2.44140625 is 1000 / 2048 of 5 V.
  EXPECT_FLOAT_EQ(rec.level1, 2.44140625f);
  EXPECT_EQ(rec.triggerMode, 5u);
  EXPECT_EQ(rec.sampleCount, 400u);
  EXPECT_EQ(rec.triggerPoint, 2u);
  // A negative offset counts back from the block's end: 400 - 100 = 300, with trigger point 2.
  EXPECT_EQ(rec.delay, 300);

  cfg.levelB = 900;
  cfg.eventOffset = 50;
  fillNormalRecord(rec, cfg, *vendorBBoardRow(8), 2048);
  EXPECT_EQ(rec.triggerMode, 4u);
  EXPECT_EQ(rec.triggerPoint, 1u);
  EXPECT_EQ(rec.delay, 50);
  cfg.levelB = 1000;
  fillNormalRecord(rec, cfg, *vendorBBoardRow(8), 2048);
  EXPECT_EQ(rec.triggerMode, 6u);
}

TEST(VendorBBusMasterRecord, ScanFrequencyDividesTheMasterClock) {
  SamplingConfig cfg;
  SkBmSamplingConfig rec{};
  configure(cfg, 4, 1000, 1000);
  ASSERT_EQ(fillBmRecord(rec, cfg, 32768), 0);
  // 4 x 1000 = 4000 divides the clock and is above 4 x 200; the untriggered count is 1000 x 1000.
  EXPECT_EQ(rec.secondClock, 4000.0f);
  EXPECT_EQ(rec.sampleCount, 1000000u);
  // 4 x 10 lies below the least of 200 per channel.
  configure(cfg, 4, 1000, 10);
  ASSERT_EQ(fillBmRecord(rec, cfg, 32768), 0);
  EXPECT_EQ(rec.secondClock, 800.0f);
  // 3 x 3000 = 9000 is no divisor of 8 MHz; 10000 is the next.
  configure(cfg, 3, 1000, 3000);
  ASSERT_EQ(fillBmRecord(rec, cfg, 32768), 0);
  EXPECT_EQ(rec.secondClock, 10000.0f);
}

TEST(VendorBBusMasterRecord, UnreachableScanFrequencyChangesNothing) {
  SamplingConfig cfg;
  SkBmSamplingConfig rec{};
  rec.channelCount = 77;
  // 32 x 250001 = 8000032 has no divisor of the clock at or above it.
  configure(cfg, 32, 1000, 250001);
  EXPECT_EQ(fillBmRecord(rec, cfg, 32768), kStatusClock);
  // The clock check returns before the record's first write.
  EXPECT_EQ(rec.channelCount, 77u);
}

TEST(VendorBBusMasterRecord, LongBlocksDoNotWrapTheSampleCount) {
  SamplingConfig cfg;
  SkBmSamplingConfig rec{};
  configure(cfg, 1, 3000000, 1000);
  ASSERT_EQ(fillBmRecord(rec, cfg, 32768), 0);
  // 3000000 x 1000 is above 0x40000000, so the count stops there.
  EXPECT_EQ(rec.sampleCount, 0x40000000u);
  configure(cfg, 1, 0, 1000);
  ASSERT_EQ(fillBmRecord(rec, cfg, 32768), 0);
  // A block of 0 still asks for one scan, and 0 / 10 events is raised to 1.
  EXPECT_EQ(rec.sampleCount, 1u);
  EXPECT_EQ(rec.eventCount, 1u);
}

TEST(VendorBBusMasterRecord, TriggeredBlockUsesLevelBOnBothTriggers) {
  SamplingConfig cfg;
  SkBmSamplingConfig rec{};
  configure(cfg, 2, 400, 1000);
  cfg.samplingMode = SamplingMode::kTriggeredBlock;
  cfg.triggerChannel = 2;
  cfg.levelA = 100;
  cfg.levelB = -2048;
  cfg.eventOffset = 100;
  ASSERT_EQ(fillBmRecord(rec, cfg, 2048), 0);
  // Level B (-2048) is below level A (100), so the start is the falling edge.
  EXPECT_EQ(rec.startCondition, 0x10u);
  EXPECT_EQ(rec.stopTriggerChannel, 2u);
  // 10 / 2048 x -2048 gives -10 V, and the stop level copies it.
  EXPECT_FLOAT_EQ(rec.startLevel, -10.0f);
  EXPECT_FLOAT_EQ(rec.stopLevel, -10.0f);
  // A non-negative offset lengthens the run: 400 + 100 = 500, with no start delay.
  EXPECT_EQ(rec.sampleCount, 500u);
  EXPECT_EQ(rec.startDelay, 0u);
  cfg.eventOffset = -100;
  ASSERT_EQ(fillBmRecord(rec, cfg, 2048), 0);
  EXPECT_EQ(rec.startDelay, 300u);
  // Each call recomputes the count from the block, so the earlier 500 does not linger.
  EXPECT_EQ(rec.sampleCount, 400u);
}

}  // namespace
