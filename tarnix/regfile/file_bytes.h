// Files in and out, for the configuration file, by the caller's Windows
// path (a drive path maps under the drive root).
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

namespace tarnix {

// Hands the file's lines, each without its "\n", to `take` in order until
// it answers false or the file ends. A line longer than `longest` bytes is
// handed over cut to longest + 1 bytes, and nothing after it is read, so a
// file that is not text (a device, a file of one endless line) costs no
// more memory than one line. False when the file cannot be opened or read.
bool ReadFileLines(const char* path, std::size_t longest, const std::function<bool(std::string_view)>& take);
// Replaces the file whole; false when it cannot be written, the old file
// then untouched.
bool WriteWholeFile(const char* path, std::string_view bytes);

}  // namespace tarnix
