// The lines of the configuration file as the export writes them, without
// their line end: a key line; a value line of the name as it is, then a
// text with every backslash and double quote escaped, or a number as eight
// lower-case hex digits. And whether the import reads such a line back as
// the key or value it was written from, which a line feed, a name, path or
// text beyond the registry's 255 characters, a BoardName beyond 51 or a key
// outside the exported ones prevent.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnix {

std::string KeyLine(std::string_view path);
std::string TextValueLine(std::string_view name, std::string_view text);
std::string NumberValueLine(std::string_view name, uint32_t number);

bool KeyReadsBack(std::string_view path);
bool TextValueReadsBack(std::string_view name, std::string_view text);
bool NumberValueReadsBack(std::string_view name);

}  // namespace tarnix
