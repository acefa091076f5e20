// The analog-input status bits that both roads of a WDM board read.
#pragma once
#include <windows.h>

#include <cstdint>

namespace vekmath {

inline constexpr LONG kWdmRunning = 1;
// Overflow, sampling clock error, conversion error: the device loses what
// it converts from then on.
inline constexpr LONG kWdmDeviceFaults = 0x10000 | 0x20000 | 0x40000;

// Starts the input unless status says it runs. A run started here begins
// without the fault bits an earlier run left, so that every fault the run
// meets is its own, with its own text. 0 or Halvik's code, its text built.
int32_t startWdmInput(short id, LONG status);

}  // namespace vekmath
