// Where a whole-file write of a Linux path lands (WholeFileTarget() of
// platform/host_files.h), for the layer's own writers.
#pragma once
#include <windows.h>

#include <string>

namespace plat {

// The file to replace in `target`, and ERROR_SUCCESS; else the error that
// refuses the write (ERROR_ACCESS_DENIED for what is not a regular file).
DWORD wholeFileTarget(const std::string& linuxPath, std::string& target);

}  // namespace plat
