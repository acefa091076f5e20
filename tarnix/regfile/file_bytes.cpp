/*
 * Reads a file in 4096-byte chunks, splitting it on '\n' into one reused line buffer that never
 * grows past longest + 1 bytes, and writes files whole through the platform layer.
 */
#include "regfile/file_bytes.h"

#include <platform/host_files.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace tarnix {

bool ReadFileLines(const char* path, std::size_t longest, const std::function<bool(std::string_view)>& take) {
  plat::CFile file = plat::OpenFile(path, "rb");
  if (!file) return false;
  std::string line;
  line.reserve(longest + 1);
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    for (std::size_t at = 0; at < got;) {
      const char* end = static_cast<const char*>(std::memchr(chunk + at, '\n', got - at));
      const std::size_t piece = (end == nullptr ? got : static_cast<std::size_t>(end - chunk)) - at;
      // Appends at most enough to bring the line to longest + 1 bytes; a line that reaches that
      // size is handed over once and reading stops, whatever take answers.
      line.append(chunk + at, std::min(piece, longest + 1 - line.size()));
      if (line.size() > longest) {
        take(line);
        return true;
      }
      // No '\n' remains in the chunk, so the piece stays in line and continues with the next
      // chunk.
      if (end == nullptr) break;
      if (!take(line)) return true;
      line.clear();
      at += piece + 1;
    }
  }
  if (std::ferror(file.get())) return false;
  // A last line without a final '\n' is still handed over; a read error returns false just above,
  // before it.
  if (!line.empty()) take(line);
  return true;
}

bool WriteWholeFile(const char* path, std::string_view bytes) {
  return plat::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace tarnix
