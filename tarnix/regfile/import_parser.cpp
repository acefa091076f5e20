#include "regfile/import_parser.h"

#include <cctype>
#include <cstring>

#include <xan_board_config.h>

namespace tarnix {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootPrefix = "[HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kTextSeparator = "\"=\"";
constexpr std::string_view kDwordSeparator = "\"=dword:";
constexpr std::string_view kServicesPath[] = {"SYSTEM", "CurrentControlSet", "Services"};
constexpr std::string_view kConfigurationService = "Tarnix";
constexpr std::size_t kLongestText = kLongestConfigText;
// The driver holds a model name in 52 bytes with its terminator, and a
// longer one would name no model it knows.
constexpr std::string_view kBoardName = "BoardName";
constexpr std::size_t kLongestBoardName = 51;

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool isDriverService(std::string_view name) {
  if (sameText(name, kConfigurationService)) return true;
  for (const xanconfig::KindInfo& kind : xanconfig::kKinds) {
    if (!kind.inConfigFile) continue;
    for (const xanconfig::DriverFileTable table : {kind.ntDrivers, kind.win9xDrivers}) {
      for (const xanconfig::DriverFileRow& row : table) {
        if (std::strcmp(row.serviceName, xanconfig::kEndRow) != 0 && sameText(name, row.serviceName)) return true;
      }
    }
  }
  return false;
}

// A text as the export escapes it: \\ and \" stand for \ and "; any
// other backslash stays. False for a bare double quote, or a backslash
// that escapes the closing quote.
bool unescaped(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return false;
    if (c == '\\' && i + 1 == text.size()) return false;
    if (c == '\\' && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    out += text[i];
  }
  return true;
}

bool readHexDword(std::string_view digits, int32_t& value) {
  if (digits.size() != 8) return false;
  uint32_t number = 0;
  for (char c : digits) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isxdigit(u)) return false;
    number = number * 16 + static_cast<uint32_t>(std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10);
  }
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace

// The export writes a name as it is, so a name may hold double quotes,
// backslashes and even the separator; the data after it cannot, since a
// text's double quotes all follow a backslash and a number is eight digits.
// The separator is therefore the last one before the data. A line that ends
// in a double quote is a text: its separator is the last double quote,
// equals sign and double quote before that closing quote. Any other line is
// a number: its separator is the last double quote followed by "=dword:".
bool ReadValueLine(std::string_view line, ConfigValueWrite& out) {
  if (line.find('\0') != std::string_view::npos) return false;
  const bool text = line.size() >= 2 && line.back() == '"';
  const std::string_view separator = text ? kTextSeparator : kDwordSeparator;
  const std::string_view head = text ? line.substr(0, line.size() - 1) : line;
  const std::size_t at = head.rfind(separator);
  if (at == std::string_view::npos || at == 0) return false;
  out.name = line.substr(1, at - 1);
  if (out.name.size() > kLongestText) return false;
  const std::string_view data = head.substr(at + separator.size());
  if (!text) {
    out.type = xanconfig::kRegDword;
    return readHexDword(data, out.value);
  }
  out.type = xanconfig::kRegSz;
  const std::size_t longest = sameText(out.name, kBoardName) ? kLongestBoardName : kLongestText;
  return unescaped(data, out.text) && out.text.size() <= longest;
}

std::string_view KeyOfLine(std::string_view line) {
  if (line.size() < kRootPrefix.size() + 2 || line.back() != ']' ||
      !sameText(line.substr(0, kRootPrefix.size()), kRootPrefix)) {
    return {};
  }
  const std::string_view path = line.substr(kRootPrefix.size(), line.size() - kRootPrefix.size() - 1);
  return path.size() <= kLongestText && IsImportableKey(path) ? path : std::string_view{};
}

bool IsImportableKey(std::string_view path) {
  std::size_t index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part.find('\0') != std::string_view::npos) return false;
    if (index < 3 && !sameText(part, kServicesPath[index])) return false;
    if (index == 3 && !isDriverService(part)) return false;
    if (index > 3 && (sameText(part, "Enum") || sameText(part, "Security"))) return false;
    if (end == path.size()) break;
    start = end + 1;
  }
  return index >= 3;
}

void ConfigFileParser::take(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const bool tooLong = line.size() > kLongestLine;
  if (first_) {
    first_ = false;
    parsed_.accepted = !tooLong && line == kHeader;
    return;
  }
  if (tooLong) {
    parsed_.skipped = true;
    return;
  }
  if (line.empty()) return;
  if (line.front() == '[') {
    const std::string_view path = KeyOfLine(line);
    haveKey_ = !path.empty();
    key_ = path;
    if (!haveKey_) parsed_.skipped = true;
  } else if (line.front() == '"') {
    ConfigValueWrite write{key_, {}, 0, {}, 0};
    if (haveKey_ && ReadValueLine(line, write)) {
      parsed_.writes.push_back(std::move(write));
    } else {
      parsed_.skipped = true;
    }
  }
}

ParsedConfigFile ParseConfigFile(std::string_view file) {
  ConfigFileParser parser;
  for (std::size_t start = 0; start < file.size();) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    parser.take(file.substr(start, end - start));
    start = end + 1;
    if (!parser.parsed().accepted) break;
  }
  return std::move(parser.parsed());
}

}  // namespace tarnix
