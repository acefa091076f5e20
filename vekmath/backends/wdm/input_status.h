// The analog-input status bits that both roads of a WDM board read.
#pragma once
#include <windows.h>

namespace vekmath {

inline constexpr LONG kWdmRunning = 1;
// Overflow, sampling clock error, conversion error: the device loses what
// it converts from then on.
inline constexpr LONG kWdmDeviceFaults = 0x10000 | 0x20000 | 0x40000;

}  // namespace vekmath
