// One registry value of a board's key, written or read by the caller.
#include <cstdio>
#include <string>
#include <string_view>

#include <tarnix.h>

#include "list/board_list_view.h"
#include "regfile/value_line.h"
#include "registry/registry_access.h"
#include "tables/board_models.h"

using namespace tarnix;

namespace {

constexpr int32_t kAddressedBoards = 4;

// The board key of (kind, driver, group, board), or empty for arguments the
// exports refuse.
std::string boardKeyOf(int32_t kind, int32_t driver, int32_t group, int32_t board) {
  const bool groups = HasGroups(kind);
  if (groups && (group < 1 || group > xanconfig::kMaxGroups)) return {};
  if (board < 1 || board > kAddressedBoards) return {};
  const xanconfig::DriverFileRow* row = FindDriverFileRow(kind, driver);
  if (row == nullptr) return {};
  std::string key = std::string(xanconfig::kServicesKey) + "\\" + row->serviceName;
  if (groups) key += "\\" + std::string(xanconfig::kGroupKeyStem) + std::to_string(group);
  return key + "\\" + xanconfig::kBoardKeyStem + std::to_string(board);
}

bool validName(const char* name) { return name != nullptr && name[0] != '\0'; }

// A value of the configuration file's kinds that the file could not carry
// would make every later backup fail: it is refused here, where it enters.
bool fitsConfigFile(int32_t kind, int32_t valueType, const char* name, const char* text) {
  const xanconfig::KindInfo* info = xanconfig::kindInfo(kind);
  if (info == nullptr || !info->inConfigFile) return true;
  return valueType == 1 ? TextValueReadsBack(name, text) : NumberValueReadsBack(name);
}

}  // namespace

LONG WINAPI DnkConfigWriteRegValue(int32_t kind, int32_t driver, int32_t group, int32_t board, int32_t valueType,
                                   const char* valueName, const char* text, int32_t value) {
  if (!validName(valueName)) return kDnkBadArgument;
  if (!((valueType == 1 && text != nullptr) || valueType == 4)) return kDnkBadArgument;
  if (!fitsConfigFile(kind, valueType, valueName, text)) return kDnkBadArgument;
  const std::string key = boardKeyOf(kind, driver, group, board);
  if (key.empty()) return kDnkBadArgument;
  return WriteExistingRegValue(key.c_str(), valueType, valueName, text, value) == 0 ? kDnkOk : kDnkWriteFailed;
}

LONG WINAPI DnkConfigReadRegValue(int32_t kind, int32_t driver, int32_t group, int32_t board, int32_t valueType,
                                  const char* valueName, char* text, int32_t* value) {
  if (!validName(valueName)) return kDnkBadArgument;
  if (!((valueType == 1 && text != nullptr) || (valueType == 4 && value != nullptr))) return kDnkBadArgument;
  const std::string key = boardKeyOf(kind, driver, group, board);
  if (key.empty()) return kDnkBadArgument;
  return ReadRegValue(key.c_str(), valueType, valueName, text, value) == 0 ? kDnkOk : kDnkWriteFailed;
}
