// The board type codes, in their groups: the one place besides a back end's
// own folder that knows them. SelectBoard resolves a code into its row here
// and its group's back end (backends/registry.cpp).
//
// One row per accepted code, with what every group has. A code without a
// row belongs to no group and does nothing in any call. What only one
// family's boards have is in that family's own table in its folder, keyed
// by the same codes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vekmath {

enum class BoardGroup {
  None,          // code of no group
  Simulated,     // generated test signals
  OlderVendorA,  // older vendor A library, by export ordinal
  VendorB,       // vendor B library
  Wdm,           // vendor A WDM library
  NiDaqmx,
  SerialA,  // 460,800 baud unit
  SerialB,  // 115,200 baud unit
  NoBackEnd,  // accepted, nothing is opened, the thread fetches nothing
};

inline constexpr int32_t kNotSet = INT32_MIN;

struct BoardTypeInfo {
  int32_t code;
  BoardGroup group;
  bool setsBackEndFlag;
  // kNotSet: this code leaves the zero offset or resolution as it was.
  // Vendor B derives its zero from the device's resolution when it opens.
  int32_t zeroOffset;
  int32_t bits;
};

namespace detail {
using G = BoardGroup;
constexpr BoardTypeInfo plain(int32_t code, G group, bool flag, int32_t zero, int32_t bits = kNotSet) {
  return {code, group, flag, zero, bits};
}
}  // namespace detail

inline constexpr std::array kBoardTypes{
    detail::plain(-1, BoardGroup::Simulated, false, 32768, 16),
    detail::plain(0, BoardGroup::OlderVendorA, true, 2048),
    detail::plain(3, BoardGroup::OlderVendorA, true, 32768),
    detail::plain(5, BoardGroup::VendorB, true, kNotSet),
    detail::plain(6, BoardGroup::VendorB, true, kNotSet),
    detail::plain(8, BoardGroup::VendorB, true, kNotSet),
    detail::plain(9, BoardGroup::VendorB, true, kNotSet),
    // 7 is a WDM board that deliberately leaves the back-end flag alone.
    detail::plain(7, BoardGroup::Wdm, false, 32768),
    detail::plain(10, BoardGroup::Wdm, true, 32768),
    detail::plain(11, BoardGroup::Wdm, true, 32768),
    detail::plain(19, BoardGroup::Wdm, true, 32768),
    detail::plain(20, BoardGroup::Wdm, true, 32768),
    detail::plain(21, BoardGroup::Wdm, true, 32768),
    detail::plain(22, BoardGroup::Wdm, true, 32768),
    detail::plain(12, BoardGroup::NiDaqmx, true, 2048, 12),
    detail::plain(13, BoardGroup::NiDaqmx, true, 1024, 12),
    detail::plain(14, BoardGroup::NiDaqmx, true, 8192, 14),
    detail::plain(15, BoardGroup::NiDaqmx, true, 4096, 13),
    detail::plain(17, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(29, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(18, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(30, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(23, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(24, BoardGroup::NiDaqmx, true, 32768, 16),
    detail::plain(26, BoardGroup::NiDaqmx, true, 8192, 14),
    detail::plain(27, BoardGroup::NiDaqmx, true, 8192, 14),
    // Unit A sends signed values: its zero is 0, set explicitly so that a
    // zero left by an earlier board does not shift every sample.
    detail::plain(32, BoardGroup::SerialA, false, 0, 13),
    detail::plain(33, BoardGroup::SerialA, false, 0, 13),
    detail::plain(34, BoardGroup::SerialB, false, 2048, 12),
    detail::plain(1, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(2, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(4, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(16, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(25, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(28, BoardGroup::NoBackEnd, false, kNotSet),
    detail::plain(31, BoardGroup::NoBackEnd, false, kNotSet),
};

// The row of a code, or nullptr for a code of no group.
constexpr const BoardTypeInfo* boardInfo(int32_t code) {
  for (const BoardTypeInfo& info : kBoardTypes) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

constexpr BoardGroup groupOf(int32_t code) {
  const BoardTypeInfo* info = boardInfo(code);
  return info ? info->group : BoardGroup::None;
}

// Whether a family's own table, keyed by board code, has exactly one row
// for each code of its group and none for any other code: a code the
// family's table misses could otherwise reach its back end without its
// columns.
template <class FamilyRows>
constexpr bool coversItsGroup(const FamilyRows& rows, BoardGroup group) {
  std::size_t codesOfGroup = 0;
  for (const BoardTypeInfo& info : kBoardTypes) {
    if (info.group != group) continue;
    ++codesOfGroup;
    int found = 0;
    for (const auto& row : rows) found += row.code == info.code ? 1 : 0;
    if (found != 1) return false;
  }
  // Each code of the group took a row of its own: one more is of no code
  // of the group.
  return rows.size() == codesOfGroup;
}

// A family's row of a code, or nullptr for a code it has no row for.
template <class FamilyRows>
constexpr const typename FamilyRows::value_type* familyRow(const FamilyRows& rows, int32_t code) {
  for (const auto& row : rows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace vekmath
