#include "regfile/value_line.h"

#include <cstdio>

namespace tarnix {

namespace {

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\"="; }

}  // namespace

std::string TextValueLine(std::string_view name, std::string_view text) {
  std::string out = quotedName(name) + "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string NumberValueLine(std::string_view name, uint32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
  return quotedName(name) + "dword:" + digits;
}

}  // namespace tarnix
