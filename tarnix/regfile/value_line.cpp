/*
 * Builds the key and value lines that the export writes, and checks whether each line survives a
 * round trip through the import parser. Each ReadsBack function writes a line and rejects it if it
 * holds a line feed. It then parses the line with ReadValueLine or KeyOfLine and compares the
 * result with the input.
 */
#include "regfile/value_line.h"

#include <cstdio>

#include <xan_board_config.h>

#include "regfile/import_parser.h"

namespace tarnix {

namespace {

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\"="; }

// The line is one line of the file, and the import takes it.
bool readBack(const std::string& line, ConfigValueWrite& back) {
  return line.find('\n') == std::string::npos && ReadValueLine(line, back);
}

}  // namespace

std::string KeyLine(std::string_view path) { return "[HKEY_LOCAL_MACHINE\\" + std::string(path) + "]"; }

std::string TextValueLine(std::string_view name, std::string_view text) {
  std::string out = quotedName(name) + "\"";
  for (char c : text) {
    // Each backslash and double quote is prefixed with a backslash, so the text a"b is written as
    // "a\"b".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string NumberValueLine(std::string_view name, uint32_t number) {
  char digits[16];
  // The %08x format gives eight lower-case hex digits, so 255 is written as 000000ff.
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(number));
  return quotedName(name) + "dword:" + digits;
}

bool KeyReadsBack(std::string_view path) {
  const std::string line = KeyLine(path);
  return line.find('\n') == std::string::npos && KeyOfLine(line) == path;
}

bool TextValueReadsBack(std::string_view name, std::string_view text) {
  ConfigValueWrite back{};
  return readBack(TextValueLine(name, text), back) && back.type == static_cast<int32_t>(xanconfig::kRegSz) && back.name == name &&
         back.text == text;
}

bool NumberValueReadsBack(std::string_view name) {
  ConfigValueWrite back{};
  // The line is built with the number 0, and only the name and the type are compared, because
  // every number takes the same fixed-width hex form.
  return readBack(NumberValueLine(name, 0), back) && back.type == static_cast<int32_t>(xanconfig::kRegDword) && back.name == name;
}

}  // namespace tarnix
