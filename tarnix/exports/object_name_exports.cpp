// Finding a board by the object name an application opens it by.
#include <strings.h>

#include <cstring>
#include <span>

#include <tarnix.h>

#include "image/kind_images.h"
#include "list/board_list_view.h"
#include "registry/kind_registry.h"

using namespace tarnix;
using xanconfig::BoardSlot;
using xanconfig::DriverBlock;

namespace {

// Holds one hit of the search: the numbers handed back and the model name of the matching slot,
// which points into the kind's image.
struct Match {
  int32_t group = 0;  // from 1, 0 for kinds without groups
  int32_t slot = 0;   // from 1
  const char* model = nullptr;
};

// Object names are compared without regard to case.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

bool portNameIs(const BoardSlot& slot, const char* name) {
  for (const auto& port : slot.objectNames) {
    if (same(port, name)) return true;
  }
  return false;
}

// Searches the kind's board slots for the name its boards are opened by.
bool findIn(const xanconfig::KindInfo& kind, const DriverBlock& block, const char* name, Match& match) {
  // Kinds that name each group match on the group's name and report board 1 of that group, with
  // the model from the group's first slot.
  if (kind.names == xanconfig::ObjectNames::PerGroup) {
    for (int32_t g = 0; g < xanconfig::kMaxGroups; ++g) {
      if (same(block.groups[g].objectName, name)) {
        match = {g + 1, 1, block.groups[g].boards[0].boardName};
        return true;
      }
    }
    return false;
  }
  // Other kinds scan only the first blockBoards slots, matching any of a slot's port names or its
  // single object name, and report group 0.
  for (int32_t b = 0; b < kind.blockBoards; ++b) {
    const BoardSlot& slot = block.boards[b];
    const bool perPort = kind.names == xanconfig::ObjectNames::PerPort;
    const bool hit = perPort ? portNameIs(slot, name) : same(slot.objectName, name);
    if (hit) {
      match = {0, b + 1, slot.boardName};
      return true;
    }
  }
  return false;
}

// Searches the kind's image, loaded afresh, in table order.
const DriverBlock* search(int32_t kind, const char* name, Match& match) {
  // The image is reloaded before each search, and the first block in table order that holds the
  // name wins.
  LoadKindImage(kind);
  for (const DriverBlock& block : KindImage(kind)) {
    if (findIn(*xanconfig::kindInfo(kind), block, name, match)) return &block;
  }
  return nullptr;
}

}  // namespace

LONG WINAPI DnkConfigGetGrpByObjName(int32_t kind, const char* objectName, int32_t* driver, int32_t* group,
                                     int32_t* board) {
  if (objectName == nullptr || objectName[0] == '\0' || driver == nullptr || group == nullptr || board == nullptr) {
    return kDnkBadArgument;
  }
  if (!IsBoardListKind(kind)) return kDnkBadArgument;
  *driver = *group = *board = 0;
  // The outputs were zeroed before the search, so a miss leaves them at 0.
  Match match;
  const DriverBlock* block = search(kind, objectName, match);
  if (block == nullptr) return kDnkNotFound;
  *driver = block->driverNumber;
  *group = match.group;
  *board = match.slot;
  return kDnkOk;
}

LONG WINAPI DnkConfigGetInfoByObjectName(const char* objectName, int32_t* kind, char* modelName) {
  if (objectName == nullptr || objectName[0] == '\0' || kind == nullptr || modelName == nullptr) {
    return kDnkBadArgument;
  }
  // Every kind with board records, in the table's order.
  for (const xanconfig::KindInfo& k : xanconfig::kKinds) {
    // All images are loaded first; the kinds are then searched in table order, and the first hit
    // decides the kind.
    if (k.boardRecords) LoadKindImage(static_cast<int32_t>(k.kind));
  }
  for (const xanconfig::KindInfo& k : xanconfig::kKinds) {
    if (!k.boardRecords) continue;
    for (const DriverBlock& block : KindImage(static_cast<int32_t>(k.kind))) {
      Match match;
      if (findIn(k, block, objectName, match)) {
        *kind = static_cast<int32_t>(k.kind);
        // modelName must hold kBoardNameBytes bytes; the copy is cut there and terminated.
        std::memcpy(modelName, match.model, xanconfig::kBoardNameBytes);
        modelName[xanconfig::kBoardNameBytes - 1] = '\0';
        return kDnkOk;
      }
    }
  }
  return kDnkNotFound;
}
