// One value line of the configuration file as the export writes it, without
// its line end: the name as it is, then a text with every backslash and
// double quote escaped, or a number as eight lower-case hex digits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnix {

std::string TextValueLine(std::string_view name, std::string_view text);
std::string NumberValueLine(std::string_view name, uint32_t number);

}  // namespace tarnix
