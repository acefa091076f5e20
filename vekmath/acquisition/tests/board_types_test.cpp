/*
 * Tests that board type codes map to their groups, that the board table holds each code once, and
 * that SelectBoard writes the type, value, name, back-end flag and NI device number into the
 * shared selection state. Each fixture test first resets that state, so the values it checks come
 * only from the SelectBoard calls it makes.
 */
#include "acquisition/board_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "acquisition/selection.h"
#include "vekmath.h"

using namespace vekmath;

namespace {

// Codes outside -1 to 34, including both int extremes, must fall in None.
TEST(BoardGroups, EveryCodeFallsInItsGroup) {
  struct Case {
    std::initializer_list<int32_t> codes;
    BoardGroup group;
  };
  const Case cases[] = {
      {{-1}, BoardGroup::Simulated},
      {{0, 3}, BoardGroup::OlderVendorA},
      {{5, 6, 8, 9}, BoardGroup::VendorB},
      {{7, 10, 11, 19, 20, 21, 22}, BoardGroup::Wdm},
      {{12, 13, 14, 15, 17, 18, 23, 24, 26, 27, 29, 30}, BoardGroup::NiDaqmx},
      {{32, 33}, BoardGroup::SerialA},
      {{34}, BoardGroup::SerialB},
      {{1, 2, 4, 16, 25, 28, 31}, BoardGroup::NoBackEnd},
      {{-2, 35, 100, INT_MIN, INT_MAX}, BoardGroup::None},
  };
  for (const Case& c : cases) {
    for (int32_t code : c.codes) EXPECT_EQ(groupOf(code), c.group) << "code " << code;
  }
}

TEST(BoardGroups, TableHasOneRowPerCode) {
  std::set<int32_t> codes;
  // insert returns false for a code already seen, so a duplicate row fails with that code printed.
  for (const BoardTypeInfo& info : kBoardTypes) EXPECT_TRUE(codes.insert(info.code).second) << info.code;
  EXPECT_EQ(codes.size(), 36u);  // -1 to 34
}

class SelectBoardTest : public ::testing::Test {
 protected:
  // The flag starts at 0 and the NI number at 77, so any change SelectBoard makes to them shows
  // up.
  void SetUp() override {
    SelectionState& s = selection();
    s.backEndFlag = 0;
    s.niDeviceNumber = 77;
    std::memset(s.deviceName, 0, kDeviceNameSize);
  }
  SelectionState& s = selection();
};

TEST_F(SelectBoardTest, CodesWithoutFlagLeaveFlagAndNiNumber) {
  // Both starting flags are tried, which shows these codes keep the flag rather than set it to a
  // fixed value.
  for (uint8_t flag : {0, 1}) {
    for (int32_t code : {-1, 7, 31, 32, 33, 34, 1, 99}) {
      s.backEndFlag = flag;
      EXPECT_EQ(SelectBoard(code, 5, "Dev4"), code);
      EXPECT_EQ(s.boardType, code);
      EXPECT_EQ(s.boardValue, 5);
      EXPECT_EQ(s.backEndFlag, flag) << code;
      EXPECT_EQ(s.niDeviceNumber, 77) << code;
      EXPECT_STREQ(s.deviceName, "Dev4");
    }
  }
}

TEST_F(SelectBoardTest, DeviceCodesSetTheFlag) {
  for (int32_t code : {0, 3, 5, 6, 8, 9, 10, 11, 19, 20, 21, 22}) {
    s.backEndFlag = 0;
    SelectBoard(code, 0, "Dev9");
    EXPECT_EQ(s.backEndFlag, 1) << code;
    EXPECT_EQ(s.niDeviceNumber, 77) << code;
  }
}

TEST_F(SelectBoardTest, NiCodesStoreTheDeviceNumber) {
  // The digits after "Dev" become the NI number: "Dev12" gives 12, and no digits give 0.
  EXPECT_EQ(SelectBoard(12, 0, "Dev1"), 12);
  EXPECT_EQ(s.niDeviceNumber, 1);
  EXPECT_EQ(s.backEndFlag, 1);
  SelectBoard(30, 0, "Dev12");
  EXPECT_EQ(s.niDeviceNumber, 12);
  SelectBoard(17, 0, "Dev");
  EXPECT_EQ(s.niDeviceNumber, 0);
  SelectBoard(17, 0, "D");  // shorter than the prefix: nothing past it is read
  EXPECT_EQ(s.niDeviceNumber, 0);
  SelectBoard(17, 0, "Dev99999999999999999999");
  EXPECT_EQ(s.niDeviceNumber, -1);  // saturated, then cut to 32 bits
}

TEST_F(SelectBoardTest, NamesAreCutToTheBuffer) {
  // 87 characters fit whole; a 500-character name keeps its first 87, with a NUL at index 87.
  const std::string fits(87, 'a');
  SelectBoard(-1, 0, fits.c_str());
  EXPECT_EQ(std::string(s.deviceName), fits);

  const std::string longer(500, 'b');
  SelectBoard(-1, 0, longer.c_str());
  EXPECT_EQ(std::string(s.deviceName), std::string(87, 'b'));
  EXPECT_EQ(s.deviceName[87], '\0');

  SelectBoard(-1, 0, "COM3");  // nothing of the longer name stays behind
  EXPECT_STREQ(s.deviceName, "COM3");
  // Every byte past "COM3" must be zero, so the buffer is cleared and not only terminated.
  for (std::size_t i = 4; i < kDeviceNameSize; ++i) EXPECT_EQ(s.deviceName[i], '\0');

  // A null name is accepted and leaves an empty name and an NI number of 0.
  EXPECT_EQ(SelectBoard(12, 0, nullptr), 12);
  EXPECT_STREQ(s.deviceName, "");
  EXPECT_EQ(s.niDeviceNumber, 0);
}

}  // namespace
