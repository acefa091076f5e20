// Configuration image -> registry and driver services, for kinds 1 to 7
// and 10. Every write is attempted; any that fails makes the answer 5.
#include <cstring>
#include <memory>

#include "com_ports_9x.h"
#include "driver_services.h"
#include "field_table.h"
#include "image/kind_images.h"
#include "kind_paths.h"
#include "kind_registry.h"
#include "library_state.h"
#include "registry_access.h"
#include "system/system_info.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {

using xanconfig::BoardSlot;
using xanconfig::DriverBlock;
using xanconfig::GroupSlot;

constexpr int32_t kWriteFailed = 5;

// Serial boards that switch the serial power management off.
constexpr const char* kComPortModels[] = {"COM1", "COM2", "COM3", "COM4"};
constexpr const char* kSerialPowerKey = "System\\CurrentControlSet\\Services\\VxD\\VCOMM";
constexpr const char* kSerialPowerValue = "EnablePowerManagement";
// The size of the buffer that the power-management value is read into.
constexpr uint32_t kSerialPowerBytes = 100;

// Writes one kind's image back to the registry. block creates the service key, writes its fields,
// groups, boards and axes, and adds device-list entries. failures_ adds up failed key creations
// and the failure counts that StoreFields returns. finish runs once after every row, and result
// turns any failure into 5.
class KindStore {
 public:
  KindStore(int32_t kind, PendingDriverStarts* pending)
      : kind_(kind), row_(*xanconfig::kindInfo(kind)), pending_(pending) {
    if (row_.variantModels) {
      // This is decided once from the installed driver version; when it is true, each board is
      // stored under the name MapDigitalVariantName gives, written on a copy of the slot.
      digitalBaseNames_ = KeepsVariantBaseNames(GetDriverVersion(kind));
    }
  }

  void block(const xanconfig::DriverFileRow& row, DriverBlock& block) {
    driverNumber_ = row.driverNumber;
    const std::string name = ServiceName(row);
    // A service the system makes is not ours to create.
    std::unique_ptr<CreatedDriverService> service;
    // Only a service that is not the system's and that starts automatically is created here, and
    // it is started only after all of its row's keys are written.
    if (!row_.systemService && block.start == xanconfig::kStartAutomatic) {
      service = std::make_unique<CreatedDriverService>(name.c_str(), 1);
    }
    // The remembered DefineDir overwrites the block's own value, so every such store writes the
    // last one loaded.
    if (!row_.systemService) std::memcpy(block.defineDir, Library().defineDir, sizeof block.defineDir);

    const std::string servicePath = ServiceKeyPath(row);
    const RegKey key = created(servicePath);
    failures_ += StoreFields(ServiceFields(), kind_, key, &block, nullptr, kBusLegacy);
    switch (row_.form) {
      case xanconfig::RegistryForm::GroupsAndBoards: {
        // The counts are clamped again because the image may hold any value; a group count of 1000
        // stores 16 groups.
        const int32_t groups = xanconfig::clampCount(block.groupNum, xanconfig::kMaxGroups);
        for (int32_t g = 1; g <= groups; ++g) group(GroupKeyPath(servicePath, g), block.groups[g - 1]);
        break;
      }
      default: {
        const std::string parent = BoardParentPath(kind_, servicePath);
        const int32_t boards = xanconfig::clampCount(block.boardNum, xanconfig::kMaxServiceBoards);
        for (int32_t b = 1; b <= boards; ++b) board(BoardKeyPath(parent, b), block.boards[b - 1]);
        break;
      }
    }
    if (!service) return;
    // With a pending list the start is deferred until StartDriverServices; without one the service
    // starts at once.
    if (pending_ != nullptr) {
      pending_->push_back(std::move(service));
    } else {
      service->start();
    }
  }

  // After the last row, the serial kind tells the system's serial driver
  // whether a board needs its power management off.
  void finish() {
    if (kind_ != static_cast<int32_t>(xanconfig::DnkConfigKind::Serial)) return;
    uint8_t data[kSerialPowerBytes] = {};
    uint32_t size = sizeof data;
    if (ReadRegBinary(kSerialPowerKey, kSerialPowerValue, data, &size) != 0) return;
    if (powerManagementOff_) {
      // Switching it off zeroes at most the first four bytes and keeps the rest: {1,1,1,1,7,7}
      // becomes {0,0,0,0,7,7}. Switching it on sets only byte 0. A missing value returns early
      // above, so it is never created.
      std::memset(data, 0, size < 4 ? size : 4);
    } else if (size > 0) {
      data[0] = 1;
    }
    if (WriteRegBinary(kSerialPowerKey, kSerialPowerValue, data, size) != 0) ++failures_;
  }

  int32_t result() const { return failures_ == 0 ? 0 : kWriteFailed; }

 private:
  RegKey created(const std::string& path) {
    RegKey key;
    // A failed creation still returns the key and counts as one failure; the later writes through
    // that key are counted by StoreFields.
    if (key.create(path) != 0) ++failures_;
    return key;
  }

  void group(const std::string& path, const GroupSlot& group) {
    const RegKey key = created(path);
    failures_ += StoreFields(GroupFields(), kind_, key, &group, nullptr, kBusLegacy);
    const char* firstModel = group.boards[0].boardName;
    // Each group adds one device-list entry under its own object name, with the first board's
    // model and that model's bus.
    WriteDeviceListEntry(group.objectName, firstModel, kind_, FindModelBusType(firstModel));
    const int32_t boards = xanconfig::clampCount(group.boardNum, xanconfig::kMaxGroupBoards);
    for (int32_t b = 1; b <= boards; ++b) board(BoardKeyPath(path, b), group.boards[b - 1]);
  }

  void board(const std::string& path, const BoardSlot& slot) {
    const int32_t busType = FindModelBusType(slot.boardName);
    const RegKey key = created(path);
    if (digitalBaseNames_) {
      BoardSlot stored = slot;
      // The variant name is mapped on a copy, so the image keeps the name the user sees.
      MapDigitalVariantName(driverNumber_, stored.boardName, 0);
      failures_ += StoreFields(BoardFields(), kind_, key, &stored, stored.boardName, busType);
    } else {
      failures_ += StoreFields(BoardFields(), kind_, key, &slot, slot.boardName, busType);
    }
    switch (row_.names) {
      case xanconfig::ObjectNames::PerPort:
        for (const auto& name : slot.objectNames) WriteDeviceListEntry(name, slot.boardName, kind_, busType);
        // Only the per-port form records power management, and finish acts on it for the serial
        // kind only.
        notePowerManagement(slot.boardName, busType);
        break;
      case xanconfig::ObjectNames::PerAxis:
        for (int32_t a = 1; a <= xanconfig::kAxesPerBoard; ++a) {
          const RegKey axis = created(AxisKeyPath(path, a));
          failures_ += StoreFields(AxisFields(), kind_, axis, slot.objectNames[a - 1], nullptr, busType);
          WriteDeviceListEntry(slot.objectNames[a - 1], slot.boardName, kind_, busType);
        }
        break;
      case xanconfig::ObjectNames::PerGroup:
        break;  // the group's object name is the entry
      case xanconfig::ObjectNames::PerBoard:
      case xanconfig::ObjectNames::None:
        WriteDeviceListEntry(slot.objectName, slot.boardName, kind_, busType);
        break;
    }
  }

  // Only the serial kind's boards count (see finish).
  void notePowerManagement(const char* model, int32_t busType) {
    // A PC Card board, or a model named exactly COM1 to COM4, is enough; the flag is never cleared
    // once it is set.
    if (busType == kBusPcCard) powerManagementOff_ = true;
    for (const char* port : kComPortModels) {
      if (std::strncmp(model, port, xanconfig::kBoardNameBytes) == 0) powerManagementOff_ = true;
    }
  }

  int32_t kind_;
  const xanconfig::KindInfo& row_;
  PendingDriverStarts* pending_;
  int32_t driverNumber_ = 0;
  bool digitalBaseNames_ = false;
  bool powerManagementOff_ = false;
  int32_t failures_ = 0;
};

}  // namespace

void StartDriverServices(PendingDriverStarts& pending) {
  // Starts the deferred services in list order and then empties the list, so a second call starts
  // nothing.
  for (const std::unique_ptr<CreatedDriverService>& service : pending) service->start();
  pending.clear();
}

int32_t StoreKindImage(int32_t kind, PendingDriverStarts* pending) {
  const std::span<DriverBlock> image = KindImage(kind);
  const xanconfig::DriverFileTable table = SelectDriverFileTable(kind);
  // Returns 1 when the kind has no image or no driver table.
  if (image.empty() || table.empty()) return 1;
  // The Windows 9x COM-port store has its own path and skips the device-list purge below.
  if (UsesBoardInfo(kind) && IsWin9x(GetOsGeneration())) return StoreComPortsWin9x();
  // The kind's device-list entries are purged before the rewrite, so entries for boards no longer
  // in the image do not remain.
  PurgeDeviceList(kind);
  KindStore store(kind, pending);
  for (std::size_t row = 0; row < table.size() && row < image.size() && !IsEndRow(table[row]); ++row) {
    store.block(table[row], image[row]);
  }
  // finish runs after every row, so the power-management flag reflects all boards.
  store.finish();
  return store.result();
}

}  // namespace tarnix
