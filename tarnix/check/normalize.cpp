// The normaliser: the resources a board does not use become -1, so that
// neither the checks nor the stored configuration see stale values.
#include <algorithm>
#include <cstring>

#include "check_services.h"
#include "checker.h"
#include "model_rules.h"
#include "list/board_list_view.h"
#include "record_fields.h"
#include "system/system_info.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {

constexpr int32_t kNormaliseStore = 2;

// Stops at the run's length, so a range of 0..8 on a one-entry run writes only entry 0.
void SetRunNone(unsigned char* r, FieldRun run, int from, int to) {
  for (int i = from; i < to && i < run.count; ++i) SetRun(r, run, i, -1);
}

void NormaliseSerial(unsigned char* r, const KindFields& f, int32_t bus, bool store) {
  auto& rec = *reinterpret_cast<SerialBoardRecord*>(r);
  const CheckServices& s = Services();
  // On store, a PCI serial board gives up the addresses and lines of its first four ports.
  if (store && bus == kBusPci) {
    SetRunNone(r, f.io, 0, 4);
    SetRunNone(r, f.irq, 0, 4);
  }
  if (store && bus == kBusPcCard) {
    // On store, a PC Card board clears all eight ports under Win9x, or ports 1 to 7 otherwise,
    // keeping port 0.
    const int from = IsWin9x(s.osGeneration()) ? 0 : 1;
    SetRunNone(r, f.io, from, 8);
    SetRunNone(r, f.irq, from, 8);
  }
  // Computed unsigned. For a range of 3..6, n is 4 and ports 4 to 7 are cleared. If last is below
  // first, the value wraps and is not below 8, so nothing is cleared.
  const uint32_t n = static_cast<uint32_t>(rec.channelLast) - static_cast<uint32_t>(rec.channelFirst) + 1u;
  if (n < 8) {
    SetRunNone(r, f.io, static_cast<int>(n), 8);
    SetRunNone(r, f.irq, static_cast<int>(n), 8);
  }
  char controller[kComControllerBytes] = {};
  // The controller text is replaced only when the model reports one, and its last byte is forced
  // to NUL.
  if (s.boardInfoItem(rec.head.boardName, kSerialControllerItem, controller, nullptr, nullptr) == 0) {
    controller[kComControllerBytes - 1] = '\0';
    std::memcpy(rec.comController, controller, sizeof controller);
  }
  // Only eight ports exist, whatever range or channel count the record and
  // the model claim.
  const uint32_t channels = static_cast<uint32_t>(std::max(0, s.serialChannelCount(rec.head.boardName)));
  // The smallest of the range size, the model's channel count and 8. For example, a range of 1..16
  // on an 8-channel model gives 8. A negative model count counts as 0.
  const int m = static_cast<int>(std::min({n, channels, uint32_t{8}}));
  const bool oneUnit = IsOneUnitSerialModel(rec.head.boardName);
  // On one-unit models and PC-98 machines every port takes port 0's address.
  if (oneUnit || s.machineType() == xanconfig::kMachinePc98) {
    for (int i = 0; i < m; ++i) rec.ioAddresses[i] = rec.ioAddresses[0];
  }
  if (oneUnit || s.singleInterrupt(rec.head.boardName) != 0) {
    for (int i = 0; i < m; ++i) rec.irqNos[i] = rec.irqNos[0];
  }
  // Ports that share an interrupt take the line of the first of them that has one.
  int sharer = -1;
  for (int i = 0; i < m; ++i) {
    if (s.classifySerialPort(rec.head.boardName, rec.ioAddresses[i]) != 2) continue;
    if (sharer >= 0) {
      rec.irqNos[i] = rec.irqNos[sharer];
    } else if (rec.irqNos[i] != 0) {
      sharer = i;
    }
  }
}

}  // namespace

// Mode 1 normalises for a check and mode 2 for storing. Any other mode, an unknown kind or a null
// record leaves the record as it was.
void NormalizeBoardRecord(int32_t kind, void* record, int32_t mode) {
  const KindFields* f = FieldsOf(kind);
  if (f == nullptr || record == nullptr || (mode != 1 && mode != kNormaliseStore)) return;
  auto* r = static_cast<unsigned char*>(record);
  auto& head = *reinterpret_cast<RecordHead*>(r);
  const CheckServices& s = Services();
  const bool store = mode == kNormaliseStore;

  if (xanconfig::kindInfo(kind)->variantModels) {
    // The variant mapping runs before busType, which reads the board name that the mapping may
    // change.
    if (KeepsVariantBaseNames(s.driverVersion(kind))) s.mapDigitalVariant(head.driverNumber, head.boardName, 1);
  }
  const int32_t bus = s.busType(head.boardName);

  // The BoardID is kept only on the bus types set in the kind's boardIdBuses, and becomes -1 on
  // all others.
  const bool keepsId = (bus == kBusPci && (f->boardIdBuses & kKeepOnPci)) ||
                       (bus == kBusModule && (f->boardIdBuses & kKeepOnModule)) ||
                       (bus == kBusUsb && (f->boardIdBuses & kKeepOnUsb));
  if (!keepsId) SetInt(r, f->boardId, -1);
  if (!IsKind(kind, Kind::Serial) && store && (bus == kBusPci || bus == kBusPcCard)) {
    SetRunNone(r, f->io, 0, f->io.count);
    SetRunNone(r, f->irq, 0, f->irq.count);
  }
  // A group's interrupt lines belong to its first board.
  if (HasGroups(kind) && head.boardNumber != 1) SetRunNone(r, f->irq, 0, f->irq.count);
  // The slot is cleared only when storing, and DMA only for kinds that have the field. The memory
  // address is always cleared.
  if (store) SetInt(r, f->slotNo, -1);
  if (f->dma != 0) SetInt(r, f->dma, -1);
  SetInt(r, f->memoryAddress, -1);

  switch (static_cast<Kind>(kind)) {
    case Kind::Serial:
      NormaliseSerial(r, *f, bus, store);
      break;
    case Kind::Gpib: {
      auto& rec = *reinterpret_cast<GpibBoardRecord*>(r);
      // Any handshake timing other than 350, 500 or 2000 becomes 500.
      if (rec.handshakeTiming != 350 && rec.handshakeTiming != 500 && rec.handshakeTiming != 2000) {
        rec.handshakeTiming = 500;
      }
      break;
    }
    case Kind::Stepper: {
      int32_t axes = 0;
      if (s.boardInfoItem(head.boardName, kStepperAxisCountItem, &axes, nullptr, nullptr) == 0) {
        reinterpret_cast<StepperBoardRecord*>(r)->axisNum = axes;
      }
      break;
    }
    case Kind::ComPort: {
      auto& rec = *reinterpret_cast<ComPortBoardRecord*>(r);
      const uint32_t channels = static_cast<uint32_t>(s.serialChannelCount(head.boardName));
      // Derived from the model's channel count. For example, ChannelFirst 3 with 4 channels gives
      // ChannelLast 6. PCI boards always get port option 1.
      rec.channelLast = static_cast<int32_t>(static_cast<uint32_t>(rec.channelFirst) + channels - 1u);
      if (bus == kBusPci) rec.portOption = 1;
      break;
    }
    default:
      break;
  }
}

}  // namespace tarnix
