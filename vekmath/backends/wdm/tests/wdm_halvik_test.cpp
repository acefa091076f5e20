// The WDM road through the real Halvik and its simulated devices: a board
// code selected as a caller selects it, run, and read back through the ring
// and ReadBlock. The devices sample a known signal, so every value is
// checked.
#include <gtest/gtest.h>
#include <halviksim.h>

#include <vekmath/status.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/wdm/halvik_binding.h"
#include "installed_halvik.h"
#include "status/message.h"
#include "vekmath.h"

namespace {

using vekmath::HalvikBinding;

constexpr LONG kBlockScans = 100;
constexpr int kBlocks = 3;

// The stand-in's count of channel ch at scan s, as the ring and the blocks
// hand it out: the zero offset of the WDM group removed.
SHORT expected(int64_t scan, int channel, int bits) {
  const int32_t count = static_cast<int32_t>((scan + 256 * int64_t{channel}) % (int64_t{1} << bits));
  return static_cast<SHORT>(static_cast<uint16_t>(count - 32768));
}

struct Road {
  LONG code;
  const char* device;
  int bits;
  std::vector<SHORT> channelList;  // 1-based
  bool fixedOrder;                 // the board takes no channel sequence
};

class WdmHalvik : public InstalledHalvik {
 protected:
  void SetUp() override {
    InstalledHalvik::SetUp();
    install();
    open();
    saved_ = vekmath::halvik();
    HalvikBinding linked;
#define WDM_BIND(name) linked.name = entry<decltype(&::name)>(#name);
    VEKMATH_HALVIK_CORE_ENTRIES(WDM_BIND)
    VEKMATH_HALVIK_AI_ENTRIES(WDM_BIND)
#undef WDM_BIND
    vekmath::halvik() = linked;
  }
  void TearDown() override {
    StopSampling(nullptr);
    CloseBoard(nullptr);
    vekmath::halvik() = saved_;
    InstalledHalvik::TearDown();
  }

  HalvikBinding saved_;
};

// One road of each transport, at the monitor's clock, whose ring holds many
// blocks. Channel 1 in a later entry is sent as 0, which must still be read
// as set.
TEST_F(WdmHalvik, RingAndBlocksCarryTheKnownSignalOnEveryRoad) {
  const Road roads[] = {
      // First: the device's reset keeps a sequence set before.
      {7, "HVA1", 16, {5, 6}, true},
      {10, "HVA1", 16, {1, 3, 2, 32}, false},  // kernel driver
      {19, "DEMO0", 12, {2, 1}, false},        // virtual-device library
      {11, "HVU00", 16, {1, 8, 4}, false},     // USB bus unit
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.device + std::string(" code ") + std::to_string(road.code));
    const LONG n = static_cast<LONG>(road.channelList.size());
    SHORT list[32] = {};
    std::copy(road.channelList.begin(), road.channelList.end(), list);
    auto channelOf = [&](int entry) { return road.fixedOrder ? entry : list[entry] - 1; };

    SelectBoard(road.code, 0, road.device);
    LONG status = -1;
    SetupSampling(n, list, kBlockScans, 2, 1000, 0, 0, 0, 0, &status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
    StartSampling(&status);
    ASSERT_EQ(status, 0) << vekmath::messageText();

    std::vector<SHORT> block(kBlockScans * n);
    for (int b = 0; b < kBlocks; ++b) {
      LONG running = 0;
      ReadBlock(block.data(), kBlockScans, &running, &status);
      ASSERT_EQ(status, 0) << "block " << b << ": " << vekmath::messageText();
      for (LONG s = 0; s < kBlockScans; ++s) {
        for (int e = 0; e < n; ++e) {
          ASSERT_EQ(block[s * n + e], expected(b * kBlockScans + s, channelOf(e), road.bits))
              << "block " << b << " scan " << s << " entry " << e;
        }
      }
    }
    EXPECT_EQ(StopSampling(&status), 0) << vekmath::messageText();

    const LONG values = kBlocks * kBlockScans * n;
    std::vector<WORD> ring(values + 1);
    ReadRing2(ring.data(), 0, values - 1);
    for (LONG i = 0; i < values; ++i) {
      ASSERT_EQ(static_cast<SHORT>(ring[i]), expected(i / n, channelOf(i % n), road.bits)) << "ring value " << i;
    }
    CloseBoard(&status);
    EXPECT_EQ(status, 0) << vekmath::messageText();
  }
}

// A device memory below the two chunks a pass waits for (a chunk is 100
// scans here): the device overflows and stops, and the read ends with the
// run and the device's text instead of waiting for scans that cannot come.
TEST_F(WdmHalvik, ADeviceMemoryBelowTwoChunksEndsTheReadWithTheOverflowText) {
  struct Cap {
    Cap() { halviksim::SetAiStorageCap("HVA1", 150); }
    ~Cap() { halviksim::SetAiStorageCap("HVA1", int64_t{1} << 20); }
  } cap;
  SelectBoard(10, 0, "HVA1");
  const SHORT list[32] = {1};
  LONG status = -1;
  SetupSampling(1, list, kBlockScans, 2, 1000, 0, 0, 0, 0, &status);
  ASSERT_EQ(status, 0) << vekmath::messageText();
  StartSampling(&status);
  ASSERT_EQ(status, 0) << vekmath::messageText();
  std::vector<SHORT> block(kBlockScans);
  LONG running = -1;
  ReadBlock(block.data(), kBlockScans, &running, &status);
  EXPECT_EQ(status, vekmath::kStatusParameter);
  EXPECT_EQ(running, 0);
  // "ステータスコード = 10000", then the overflow line.
  EXPECT_EQ(vekmath::messageText().substr(0, 25),
            "\x83\x58\x83\x65\x81\x5b\x83\x5e\x83\x58\x83\x52\x81\x5b\x83\x68\x20\x3d\x20" "10000\n");
}

// A run that ended on an overflow leaves the bit on the device. The next
// run on it reports a fault of its own with that fault's text, and an
// overflow of its own is not taken for the one before.
TEST_F(WdmHalvik, ALaterRunsFaultIsReportedWithItsOwnText) {
  // "ステータスコード = "
  const std::string statusLine = "\x83\x58\x83\x65\x81\x5b\x83\x5e\x83\x58\x83\x52\x81\x5b\x83\x68\x20\x3d\x20";
  const struct {
    int32_t fault;
    const char* hex;
  } rows[] = {{0x20000, "20000"}, {0x40000, "40000"}, {0x10000, "10000"}};
  struct Memory {
    ~Memory() { halviksim::SetAiStorageCap("HVA1", int64_t{1} << 20); }
  } restore;
  const SHORT list[32] = {1};
  std::vector<SHORT> block(kBlockScans);
  LONG status = -1, running = -1;
  auto start = [&] {
    SelectBoard(10, 0, "HVA1");
    SetupSampling(1, list, kBlockScans, 2, 1000, 0, 0, 0, 0, &status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
    StartSampling(&status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    halviksim::SetAiStorageCap("HVA1", 150);
    start();
    ReadBlock(block.data(), kBlockScans, &running, &status);
    ASSERT_EQ(status, vekmath::kStatusParameter) << "the overflow";
    StopSampling(nullptr);
    halviksim::SetAiStorageCap("HVA1", int64_t{1} << 20);

    start();
    ReadBlock(block.data(), kBlockScans, &running, &status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
    ASSERT_TRUE(halviksim::SetStatusBits("HVA1", halviksim::Function::Ai, 0, row.fault));
    ReadBlock(block.data(), kBlockScans, &running, &status);
    EXPECT_EQ(status, vekmath::kStatusParameter);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(vekmath::messageText().substr(0, statusLine.size() + 6), statusLine + row.hex + "\n");
    StopSampling(nullptr);
  }
}

// A triggered block beyond the device's memory: the device overflows and
// drops scans, and the read reports it with the device's text instead of
// handing out a block it could not deliver; the caller's buffer stays as
// it was, and so does the 30000 until the next set-up. A fault left by the
// last run neither hides the next run's own nor fails a block that came
// whole. The trigger: channel 1 rising through count 68, at scan 68.
TEST_F(WdmHalvik, ATriggeredBlockBeyondTheDeviceMemoryIsReportedNotFilled) {
  constexpr LONG kScans = 1000;
  constexpr int64_t kDefaultMemory = int64_t{1} << 20;
  const struct {
    int64_t memory;
    LONG status;
  } runs[] = {{500, vekmath::kStatusParameter}, {500, vekmath::kStatusParameter}, {kDefaultMemory, 0}};
  struct Memory {
    ~Memory() { halviksim::SetAiStorageCap("HVA1", kDefaultMemory); }
  } restore;
  // "ステータスコード = 10000", then the overflow line.
  const std::string overflowLine =
      "\x83\x58\x83\x65\x81\x5b\x83\x5e\x83\x58\x83\x52\x81\x5b\x83\x68\x20\x3d\x20" "10000\n";
  for (const auto& run : runs) {
    SCOPED_TRACE(run.memory);
    halviksim::SetAiStorageCap("HVA1", run.memory);
    SelectBoard(10, 0, "HVA1");
    const SHORT list[32] = {1};
    LONG status = -1;
    SetupSampling(1, list, kScans, 2, 10, 0, 1, 68 - 32768, -32768, &status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
    StartSampling(&status);
    ASSERT_EQ(status, 0) << vekmath::messageText();
    std::vector<SHORT> block(kScans, 7);
    LONG running = -1;
    vekmath::publishPlainText("");
    ReadBlock(block.data(), kScans, &running, &status);
    ASSERT_EQ(status, run.status) << vekmath::messageText();
    if (run.status == 0) {
      for (LONG s = 0; s < kScans; ++s) ASSERT_EQ(block[s], expected(69 + s, 0, 16)) << "scan " << s;
    } else {
      EXPECT_EQ(vekmath::messageText().substr(0, overflowLine.size()), overflowLine);
      EXPECT_EQ(block, std::vector<SHORT>(kScans, 7));
      EXPECT_EQ(ReadBlock(block.data(), kScans, &running, &status), run.status);
    }
    StopSampling(nullptr);
  }
}

}  // namespace
