/*
 * Refreshes a board slot's I/O address and interrupt from the bus configuration service after the
 * slot is loaded from the registry. ask chooses the PCI query or the PC Card query by bus type and
 * fills a Resources of up to ten entries per list. It reports whether it did not ask, failed or
 * got an answer. RefreshBoardResources then writes the first address and interrupt, or -1 on
 * failure or an empty list, into the fields the board's kind uses. For analog and digital kinds it
 * also writes the interrupt into the group.
 */
#include <tarnix.h>

#include <algorithm>

#include "list/board_list_view.h"
#include "load_steps.h"
#include "system/system_info.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {

using xanconfig::BoardSlot;
using xanconfig::GroupSlot;

constexpr int32_t kVendorId = 0x1C5E;
constexpr int32_t kRoom = 10;

// Each count starts at the room of its array and is passed by pointer, so the query learns the
// capacity and writes back how many entries it filled.
struct Resources {
  int32_t io[kRoom] = {};
  int32_t ioCount = kRoom;
  int32_t irq[kRoom] = {};
  int32_t irqCount = kRoom;
  int32_t memory[kRoom] = {};
  int32_t memoryCount = kRoom;
};

enum class Query { NotAsked, Failed, Answered };

Query ask(int32_t kind, int32_t busType, const BoardSlot& board, Resources& r) {
  long answer = 0;
  if (busType == kBusPci) {
    answer = DnkConfigGetPciResource(kVendorId, FindModelDeviceId(board.boardName), board.boardId, r.io, &r.ioCount,
                                     r.irq, &r.irqCount, r.memory, &r.memoryCount);
  } else if (busType == kBusPcCard) {
    // The COM-port driver keeps what the registry holds; counter and module
    // boards are asked by hardware key only under Windows 9x.
    if (IsKind(kind, Kind::ComPort)) return Query::NotAsked;
    const bool byKeyOn9xOnly = IsKind(kind, Kind::Counter) || IsKind(kind, Kind::Module);
    if (byKeyOn9xOnly && !IsWin9x(GetOsGeneration())) return Query::Failed;
    answer = DnkConfigGetPcmciaResource(board.hardwareKey, r.io, &r.ioCount, r.irq, &r.irqCount, r.memory,
                                        &r.memoryCount);
  } else {
    return Query::NotAsked;
  }
  if (answer != 0) return Query::Failed;
  // Clamping to 0..10 keeps the later reads of r.io[0], r.io[1] and r.irq[0] inside the arrays; a
  // returned count of 12 becomes 10.
  r.ioCount = std::clamp(r.ioCount, 0, kRoom);
  r.irqCount = std::clamp(r.irqCount, 0, kRoom);
  return Query::Answered;
}

}  // namespace

void RefreshBoardResources(int32_t kind, int32_t busType, BoardSlot& board, GroupSlot* group, bool firstOfGroup) {
  Resources r;
  const Query query = ask(kind, busType, board, r);
  // NotAsked leaves the slot as the registry loaded it, whereas Failed still overwrites the fields
  // below with -1.
  if (query == Query::NotAsked) return;
  const bool answered = query == Query::Answered;
  const int32_t io = answered && r.ioCount > 0 ? r.io[0] : -1;
  const int32_t irq = answered && r.irqCount > 0 ? r.irq[0] : -1;
  switch (static_cast<Kind>(kind)) {
    case Kind::Serial:
      board.ioAddresses[0] = io;
      board.irqNos[0] = irq;
      if (answered && r.ioCount >= 2) board.ioAddresses[1] = r.io[1];
      break;
    case Kind::Analog:
    case Kind::Digital: {
      board.ioAddress = io;
      if (group == nullptr) break;
      // When the query succeeds, only the group's first board sets the group interrupt; a failed
      // query on any board of the group resets it to -1.
      int32_t& groupIrq = IsKind(kind, Kind::Analog) ? group->irqNo : group->digitalIrqNos[0];
      if (!answered) {
        groupIrq = -1;
      } else if (firstOfGroup && r.irqCount > 0) {
        groupIrq = r.irq[0];
      }
      break;
    }
    case Kind::Stepper:
      board.ioAddress = io;
      board.irqNos[0] = irq;
      board.irqNos[1] = -1;
      break;
    default:
      board.ioAddress = io;
      board.irqNo = irq;
      break;
  }
}

}  // namespace tarnix
