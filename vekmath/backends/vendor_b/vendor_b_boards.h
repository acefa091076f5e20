// What vendor B's board types differ in besides the board table's shared
// columns. One row per vendor B code of the board table, which the back end
// resolves when it opens the board.
#pragma once
#include <array>
#include <cstdint>

#include "acquisition/board_table.h"

namespace vekmath {

struct VendorBBoardRow {
  int32_t code;
  int32_t rangeCode;      // the range given for every channel
  double fullScaleVolts;  // turns a trigger level into volts
  bool busMaster;         // the bus-master road
};

inline constexpr std::array kVendorBBoards{
    VendorBBoardRow{5, 0x20000, 2.5, false},
    VendorBBoardRow{6, 0x80000, 10.0, true},
    VendorBBoardRow{8, 0x40000, 5.0, false},
    VendorBBoardRow{9, 0x80000, 10.0, false},
};
static_assert(coversItsGroup(kVendorBBoards, BoardGroup::VendorB), "one vendor B row for each vendor B code, and no other");

// The vendor B row of a code, or nullptr for a code of another group.
constexpr const VendorBBoardRow* vendorBBoardRow(int32_t code) { return familyRow(kVendorBBoards, code); }

}  // namespace vekmath
