// The serial port a device name opens, by the rule CreateFileA follows, for
// a tool that must prepare the same port before a program opens it.
#pragma once

namespace plat {

#pragma GCC visibility push(default)

// 1..255 for "COMn", "COMn:", "\\.\COMn" and "\\?\COMn" (any case); 0 for
// every other name.
int comPortNumber(const char* path);

#pragma GCC visibility pop

}  // namespace plat
