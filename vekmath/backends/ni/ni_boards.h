// What the NI-DAQmx board types differ in besides the board table's shared
// columns: the terminal configuration of their voltage channels and how a
// raw value becomes a ring sample. One row per NI-DAQmx code of the board
// table, which the back end resolves when it configures.
#pragma once
#include <array>
#include <cstdint>

#include "acquisition/board_table.h"

namespace vekmath {

// How a 16-bit raw value from NI-DAQmx becomes a ring sample.
enum class RawRule {
  None,
  Shift4,       // r >> 4
  Shift4Clip,   // (r >> 4) + 63, then into 0..2047 above 2048
  Shift2,       // r >> 2
  Shift2Clip,   // (r >> 2) + 63, then into 0..8191 above 8192
  Add32768,
  Add8192,
};

// Terminal configurations of the NI voltage channels.
inline constexpr int32_t kTermDefault = -1;
inline constexpr int32_t kTermRse = 10083;
inline constexpr int32_t kTermNrse = 10078;

struct NiBoardRow {
  int32_t code;
  int32_t terminal;
  RawRule rule;
};

inline constexpr std::array kNiBoards{
    NiBoardRow{12, kTermDefault, RawRule::Shift4},
    NiBoardRow{13, kTermRse, RawRule::Shift4Clip},
    NiBoardRow{14, kTermDefault, RawRule::Shift2},
    NiBoardRow{15, kTermRse, RawRule::Shift2Clip},
    NiBoardRow{17, kTermDefault, RawRule::Add32768},
    NiBoardRow{29, kTermDefault, RawRule::Add32768},
    NiBoardRow{18, kTermNrse, RawRule::Add32768},
    NiBoardRow{30, kTermNrse, RawRule::Add32768},
    NiBoardRow{23, kTermDefault, RawRule::Add32768},
    NiBoardRow{24, kTermRse, RawRule::Add32768},
    NiBoardRow{26, kTermDefault, RawRule::Add8192},
    NiBoardRow{27, kTermRse, RawRule::Add8192},
};
static_assert(coversItsGroup(kNiBoards, BoardGroup::NiDaqmx), "one NI row for each NI-DAQmx code, and no other");

// The NI row of a code, or nullptr for a code of another group.
constexpr const NiBoardRow* niBoardRow(int32_t code) { return familyRow(kNiBoards, code); }

// Applies a rule to one raw value (its 16-bit pattern).
constexpr uint16_t applyRawRule(RawRule rule, uint16_t r) {
  switch (rule) {
    case RawRule::Shift4:
      return static_cast<uint16_t>(r >> 4);
    case RawRule::Shift4Clip: {
      int v = (r >> 4) + 63;
      return static_cast<uint16_t>(v < 2048 ? 0 : v < 4096 ? v - 2048 : 2047);
    }
    case RawRule::Shift2:
      return static_cast<uint16_t>(r >> 2);
    case RawRule::Shift2Clip: {
      int v = (r >> 2) + 63;
      return static_cast<uint16_t>(v < 8192 ? 0 : v < 16384 ? v - 8192 : 8191);
    }
    case RawRule::Add32768:
      return static_cast<uint16_t>(r + 32768u);
    case RawRule::Add8192:
      return static_cast<uint16_t>(r + 8192u);
    case RawRule::None:
      break;
  }
  return r;
}

// The ring sample for raw value r of an NI-DAQmx board type; other codes
// keep r as it is.
constexpr uint16_t niRawToRing(int32_t code, uint16_t r) {
  const NiBoardRow* row = niBoardRow(code);
  return applyRawRule(row ? row->rule : RawRule::None, r);
}

}  // namespace vekmath
