/*
 * Checks a loaded board name against the models of its kind. An empty name or a known model keeps
 * the caller's result. Otherwise only the digital kind, with a driver at or above
 * kRenamingDigitalDriver, may rename the board to a newer name or map a variant to its base name.
 * Any name still unknown yields 8.
 */
#include <cstring>

#include "load_steps.h"
#include "system/system_info.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {

constexpr int32_t kUnknownModel = 8;
constexpr int32_t kRenamedModel = 9;

void copyName(char* to, const char* from) {
  // At most kBoardNameBytes - 1 characters are copied, followed by a NUL, so the name always ends
  // inside the field.
  const std::size_t length = strnlen(from, xanconfig::kBoardNameBytes - 1);
  std::memmove(to, from, length);
  to[length] = '\0';
}

}  // namespace

int32_t CheckLoadedModel(int32_t kind, int32_t driverNumber, char* boardName, int32_t result) {
  if (boardName[0] == '\0' || IsModelOfKind(kind, boardName) == 0) return result;
  if (kind != static_cast<int32_t>(xanconfig::DnkConfigKind::Digital)) return kUnknownModel;
  const uint32_t version = GetDriverVersion(kind);
  if (version < kRenamingDigitalDriver) return kUnknownModel;
  char newer[xanconfig::kBoardNameBytes] = {};
  if (FindNewerDigitalName(boardName, newer) == 0) {
    newer[sizeof newer - 1] = '\0';
    copyName(boardName, newer);
    // A rename gives 9 unless an earlier board already gave 8, which then stays 8.
    return result == kUnknownModel ? kUnknownModel : kRenamedModel;
  }
  if (KeepsVariantBaseNames(version)) {
    MapDigitalVariantName(driverNumber, boardName, 1);
    // A name that is still unknown after the variant mapping gives 8.
    return IsModelOfKind(kind, boardName) == 0 ? result : kUnknownModel;
  }
  return kUnknownModel;
}

}  // namespace tarnix
