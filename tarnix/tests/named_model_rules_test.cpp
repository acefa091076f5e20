// The checker's rules for the two models it knows by name, with the
// library's own model tables behind them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <tarnix.h>
#include <tarnix_records.h>

#include "scratch_folder.h"

namespace {

// The check number sits above three severity bits. Byte(17, 1) is 137 and Byte(5, 2) is 42.
constexpr LONG Byte(int check, int severity) { return check << 3 | severity; }

// Each test gets its own registry store in a fresh scratch folder through ORVANE_REGISTRY, which
// TearDown clears.
class NamedModelRules : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("ORVANE_REGISTRY");
  }
  const ScratchFolder scratch_{"tarnix_named"};
  const std::string dir_ = scratch_.path();
};

// On the QAT model, 3 is the largest two-bit ID and passes, while 4 fails check 17 with severity
// 1. DIO-32PCI takes 4.
TEST_F(NamedModelRules, TheTwoBitBoardIdOfTheDigitalModel) {
  struct Row {
    const char* model;
    int32_t boardId;
    LONG result;
  } rows[] = {{"QAT-48/48V(PCI)", 3, 0}, {"QAT-48/48V(PCI)", 4, Byte(17, 1)}, {"DIO-32PCI", 4, 0}};
  for (const Row& row : rows) {
    // The list stays empty, so only the single record r is checked.
    auto list = std::make_unique<tarnix::BoardList<tarnix::DigitalBoardRecord>>();
    tarnix::DigitalBoardRecord r{};
    std::strcpy(r.head.boardName, row.model);
    // Resources other than the board ID are set to -1, so the ID is the one thing that differs
    // between rows.
    r.ioAddress = r.dma = r.memoryAddress = r.slotNo = -1;
    for (int32_t& line : r.irqNos) line = -1;
    r.boardId = row.boardId;
    const LONG driver = DnkConfigGetDrvNo(row.model);
    EXPECT_EQ(DnkConfigCheckBoardData(3, list.get(), driver, 1, 1, &r, 1), row.result) << row.model << row.boardId;
  }
}

// Every I/O address and IRQ entry holds the same base and line. LTU-5J with channels 1 to 8
// passes, but RSI-4C with four channels fails check 5 with severity 2.
TEST_F(NamedModelRules, TheOneUnitSerialModelSharesOneBaseAndOneLine) {
  struct Row {
    const char* model;
    int32_t channels;
    LONG result;
  } rows[] = {{"LTU-5J(PC)", 8, 0}, {"RSI-4C(PC)", 4, Byte(5, 2)}};
  for (const Row& row : rows) {
    auto list = std::make_unique<tarnix::BoardList<tarnix::SerialBoardRecord>>();
    tarnix::SerialBoardRecord r{};
    std::strcpy(r.head.boardName, row.model);
    for (int32_t& io : r.ioAddresses) io = 0x300;
    for (int32_t& line : r.irqNos) line = 5;
    r.dma = r.memoryAddress = r.boardId = r.slotNo = -1;
    r.channelFirst = 1;
    r.channelLast = row.channels;
    EXPECT_EQ(DnkConfigCheckBoardData(1, list.get(), 0, 0, 1, &r, 1), row.result) << row.model;
  }
}

}  // namespace
