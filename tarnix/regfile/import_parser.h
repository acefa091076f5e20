// The REGEDIT4 reader: a whole configuration file into the value writes it
// asks for, before anything is changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

struct ConfigValueWrite {
  std::string key;  // below HKEY_LOCAL_MACHINE
  std::string name;
  int32_t type;     // 1 text, 4 number
  std::string text;
  int32_t value;
};

struct ParsedConfigFile {
  bool accepted = false;  // the first line is "REGEDIT4"
  bool skipped = false;   // a key or value line was refused
  std::vector<ConfigValueWrite> writes;
};

// Lines end in "\n" or "\r\n", and none is longer than kLongestLine
// without its line end: a longer one is refused like a bad line (the first
// one, like a missing header). After the header, a key line must name a key
// IsImportableKey accepts, and a value line must follow an accepted key line
// and be a double quote, the name as it is (the export writes it without
// escapes), then either a double quote, "=", a double quote, the text
// (backslash escapes \\ and \") and its closing quote, or a double quote,
// "=dword:" and exactly eight hex digits, within the registry's
// 255-character names and texts (51 for a BoardName). Refused key and value
// lines are skipped and noted; other lines (blank, comments) are skipped
// silently.
ParsedConfigFile ParseConfigFile(std::string_view file);

// The registry's longest names, key paths and texts.
inline constexpr std::size_t kLongestConfigText = 255;
// The longest line the export writes: a quoted value name and a quoted text
// of the longest, every character of the text escaped.
inline constexpr std::size_t kLongestLine = 1 + kLongestConfigText + 3 + 2 * kLongestConfigText + 1;

// ParseConfigFile a line at a time, for a file read as it goes.
class ConfigFileParser {
 public:
  // One line, without its "\n".
  void take(std::string_view line);
  // The file is refused or holds a refused line: no later line changes the
  // outcome.
  bool settled() const { return !first_ && (!parsed_.accepted || parsed_.skipped); }
  ParsedConfigFile& parsed() { return parsed_; }

 private:
  ParsedConfigFile parsed_;
  bool first_ = true;
  bool haveKey_ = false;
  std::string key_;
};

// The key path of a key line, empty when the import refuses the line.
std::string_view KeyOfLine(std::string_view line);
// A value line as the import reads it into out's name, type and data;
// false when it refuses the line.
bool ReadValueLine(std::string_view line, ConfigValueWrite& out);

// Only what the export writes: the service key of a driver of kinds 1 to 7
// (either Windows family) or of the configuration service, or a key below
// one, other than an "Enum" or "Security" tree. Names compare without regard
// to case, as the registry's do.
bool IsImportableKey(std::string_view path);

}  // namespace tarnix
