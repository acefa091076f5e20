// The scans for boards that are installed but not yet configured: root
// devices, PCI boards, PC cards and module-series units, in that order.
#include <outside/tarnixcfg.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include <tarnix.h>

#include "config_device.h"
#include "system/system_info.h"
#include "model_catalog.h"
#include "module_series.h"
#include "pnp_text.h"
#include "scan_records.h"

namespace tarnix {

namespace {

// Used both as the query argument and in the "VEN_%04X" prefix of enumerated PCI key names.
constexpr int32_t kVendor = static_cast<int32_t>(tarnixcfg::kVendorId);
// Instance keys 0000 to 0099 are each tried; a missing number is skipped, so gaps do not end the
// scan.
constexpr int kRootInstances = 100;
// Before NT5, each device identifier is queried for board numbers 0 to 15.
constexpr int kBoardIds = 16;
constexpr int kCardInstances = 4;
// The room of each list in one resource query: 30 for root devices, 20 for PCI boards and PC
// cards.
constexpr std::size_t kRootRoom = 30;
constexpr std::size_t kBoardRoom = 20;
constexpr std::size_t kLongestSubkey = 50;
constexpr char kPciEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\PCI";

// One resource query's lists, of one room each.
struct Answer {
  std::vector<int32_t> io, irq, memory;
  int32_t ioCount, irqCount, memoryCount;
  // Each count starts at its list's room and goes to the query by pointer; trim then cuts each
  // list to the count the query left.
  explicit Answer(std::size_t room)
      : io(room), irq(room), memory(room), ioCount(int32_t(room)), irqCount(int32_t(room)), memoryCount(int32_t(room)) {}
  ResourceLists lists() { return {io.data(), &ioCount, irq.data(), &irqCount, memory.data(), &memoryCount}; }
  // The lists cut to what came back.
  void trim() {
    io.resize(std::size_t(ioCount));
    irq.resize(std::size_t(irqCount));
    memory.resize(std::size_t(memoryCount));
  }
};

// snprintf cuts a result to 95 characters; format("%04d", 7) gives "0007".
std::string format(const char* pattern, int value) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A PCI board with no memory range gets -1.
int32_t firstOr(const std::vector<int32_t>& list, int32_t none) { return list.empty() ? none : list[0]; }

// The interrupt fields of a root device (and, but for the serial and the
// digital kinds, of a PC card).
std::array<int32_t, 8> rootInterrupts(int32_t kind, const std::vector<int32_t>& irq) {
  switch (static_cast<Kind>(kind)) {
    case Kind::Serial:
      return FirstEntries(irq, 8);
    case Kind::Digital:
      return FirstEntries(irq, 4);
    case Kind::Stepper:
      // A stepper takes its lines only when one or two come back; with none or three and more it
      // takes none.
      return irq.size() == 1 || irq.size() == 2 ? FirstEntries(irq, 2) : FirstEntries({}, 0);
    default:
      return FirstEntries(irq, 1);
  }
}

class Scan {
 public:
  // The kind's models are fetched once and walked by every scan.
  Scan(int32_t kind, void* list, const ModelCatalog& catalog, uint32_t generation)
      : kind_(kind), digital_(IsKind(kind, Kind::Digital)), list_(kind, list), catalog_(catalog),
        generation_(generation), models_(catalog.models(kind)) {}

  void roots() {
    // roots runs only on 9x and NT5, so here nt means NT5; NT5 passes the bare "%04d" instance to
    // QueryIsaResources, while 9x passes the full ROOT path to QueryPcCardResources.
    const bool nt = generation_ >= kOsNt5;
    rootsUnder(nt ? "SYSTEM\\CurrentControlSet\\Enum\\Root\\MultiFunction\\%04d" : "Enum\\Root\\MultiFunction\\%04d",
               nt ? "%04d" : "ROOT\\MULTIFUNCTION\\%04d");
    // On 9x, kinds with serial ports also scan the Ports tree.
    if (!nt && HasSerialPorts(kind_)) rootsUnder("Enum\\Root\\Ports\\%04d", "ROOT\\PORTS\\%04d");
  }

  void pci() {
    std::set<int32_t> seen;
    for (const ScanModel& m : models_) {
      // Rows that share a device identifier tell versions apart; the
      // boards behind it are found once.
      if (m.deviceId == 0 || !seen.insert(m.deviceId).second) continue;
      if (generation_ >= kOsNt5) {
        // On NT5 the revision read from each enumerated key name stands in the board argument;
        // before NT5, board numbers whose query fails are dropped in pciBoard.
        for (int32_t revision : enumeratedRevisions(m.deviceId)) pciBoard(m, revision);
      } else {
        for (int32_t board = 0; board < kBoardIds; ++board) pciBoard(m, board);
      }
    }
  }

  void pcCards() {
    for (const ScanModel& m : models_) {
      // Only models with a hardware key are looked for as PC cards, at up to four indexes each; an
      // empty key means no card at that index.
      if (!m.hasHardwareKey) continue;
      for (int32_t index = 0; index < kCardInstances; ++index) {
        const std::string key = catalog_.hardwareKey(index, m.name);
        if (key.empty()) continue;
        Answer a(kBoardRoom);
        if (QueryPcCardResources(key.c_str(), a.lists()) != 0) continue;
        a.trim();
        // Serial and digital cards take one line; other kinds take their lines as root devices do.
        const bool oneLine = IsKind(kind_, Kind::Serial) || digital_;
        const std::array<int32_t, 8> irq = oneLine ? FirstEntries(a.irq, 1) : rootInterrupts(kind_, a.irq);
        append({m.name, FirstEntries(a.io, 1), irq, 0, 0, key});
      }
    }
  }

  void modules() {
    const int32_t bus = QueryBusType();
    // Only bus types 10, 20 and 30 are scanned for modules; any other returns without appending.
    if (bus != 10 && bus != 20 && bus != 30) return;
    tarnixcfg::ModuleListRecord units{};
    QueryModuleList(&units);
    for (int position = 0; position < tarnixcfg::kModulePositions; ++position) {
      const tarnixcfg::ModuleEntry& e = units.modules[position];
      const FlnModuleRow* row = FindFlnModule(e.classId, e.typeId);
      // Positions whose class and type match no row, or match a row of another kind, are skipped.
      if (row == nullptr || row->kind != kind_) continue;
      // A module gets an I/O base from its position and no interrupt line.
      append({row->name, FirstEntries({moduleBase(bus, position)}, 1), FirstEntries({}, 0), 0, position, {}});
    }
  }

 private:
  static int32_t moduleBase(int32_t bus, int position) {
    // Bus 30 gives positions 0 and 4 their own bases; every other position is 0x800 + 0x1000 ×
    // position, so position 2 is 0x2800.
    if (bus == 30 && position == 0) return 0x900;
    if (bus == 30 && position == 4) return 0x4900;
    return 0x800 + 0x1000 * position;
  }

  void append(const FoundBoard& board) { AppendFound(kind_, list_, board); }

  // The model a DeviceDesc names: a row's description, or for the digital
  // kind a variant's.
  bool modelOf(const std::string& description, std::string& name) const {
    for (const ScanModel& m : models_) {
      if (m.description == description) {
        name = m.name;
        return true;
      }
    }
    // Only the digital kind falls back to the catalog's variant descriptions.
    return digital_ && catalog_.digitalVariant(description, name);
  }

  void rootsUnder(const char* keyPattern, const char* instancePattern) {
    for (int n = 0; n < kRootInstances; ++n) {
      std::string description, model;
      if (!ReadPnpText(format(keyPattern, n), "DeviceDesc", description)) continue;
      // The description is matched only after CutDescription; an unknown model skips that
      // instance.
      if (!modelOf(CutDescription(description), model)) continue;
      const std::string instance = format(instancePattern, n);
      Answer a(kRootRoom);
      const int32_t result = generation_ >= kOsNt5 ? QueryIsaResources(instance.c_str(), a.lists())
                                                   : QueryPcCardResources(instance.c_str(), a.lists());
      if (result != 0) continue;
      a.trim();
      // A serial board takes up to eight I/O bases, one per port; other kinds take one.
      const std::size_t ports = IsKind(kind_, Kind::Serial) ? 8 : 1;
      append({model, FirstEntries(a.io, ports), rootInterrupts(kind_, a.irq), 0, 0, instance});
    }
  }

  // The revisions of the boards Windows enumerated for a device
  // identifier: "VEN_1C5E&DEV_xxxx...&REV_rr".
  static std::vector<int32_t> enumeratedRevisions(int32_t deviceId) {
    char prefix[24];
    // The prefix is 17 characters, the length compared below; masking keeps the device identifier
    // to four hex digits.
    std::snprintf(prefix, sizeof prefix, "VEN_%04X&DEV_%04X", static_cast<unsigned>(kVendor),
                  static_cast<unsigned>(deviceId) & 0xFFFF);
    std::vector<int32_t> revisions;
    for (const std::string& name : PnpSubkeys(kPciEnum, kLongestSubkey)) {
      // At least 23 characters: the 17-character prefix plus a "&REV_" tail with two hex digits;
      // the comparison ignores case.
      if (strncasecmp(name.c_str(), prefix, 17) != 0 || name.size() < 23) continue;
      if (strncasecmp(name.c_str() + name.size() - 6, "REV_", 4) != 0) continue;
      char* end = nullptr;
      // The last two characters are read as hex, so "REV_0A" gives 10; if they are not hex, end
      // stops short of the terminator and the key is skipped.
      const long revision = std::strtol(name.c_str() + name.size() - 2, &end, 16);
      if (*end == '\0') revisions.push_back(static_cast<int32_t>(revision));
    }
    return revisions;
  }

  void pciBoard(const ScanModel& m, int32_t board) {
    Answer a(kBoardRoom);
    if (QueryPciResources(kVendor, m.deviceId, board, a.lists()) != 0) return;
    a.trim();
    std::string name = m.name;
    // The version lookup runs for kinds with serial ports, and for the digital kind on every
    // generation but NT4; an unknown version keeps the catalog row's name.
    const bool byVersion = HasSerialPorts(kind_) || (digital_ && generation_ != kOsNt4);
    if (byVersion) {
      int32_t version = 0;
      QueryPciVersion(kVendor, m.deviceId, board, &version);
      std::string found;
      const bool known = digital_ ? catalog_.digitalModel(m.deviceId, version, found)
                                  : catalog_.comModel(m.deviceId, version, found);
      if (known) name = found;
    }
    append({name, FirstEntries(a.io, 1), FirstEntries(a.irq, 1), firstOr(a.memory, -1), board, {}});
  }

  int32_t kind_;
  bool digital_;  // its models are told apart by variant and driver version
  ListView list_;
  const ModelCatalog& catalog_;
  uint32_t generation_;
  std::vector<ScanModel> models_;
};

}  // namespace

int32_t ScanBoards(int32_t kind, void* list, const ModelCatalog& catalog) {
  // A null list or a kind that has no board list returns kDnkBadArgument before the list is
  // touched.
  if (list == nullptr || !IsBoardListKind(kind)) return kDnkBadArgument;
  const uint32_t generation = GetOsGeneration();
  if (generation != kOsWin9x && generation != kOsNt4 && generation != kOsNt5) return kDnkBadArgument;
  // The list is cleared first, so it holds only what this call finds.
  ListView(kind, list).clear();
  // Windows 9x keeps the COM-port driver's boards in the Plug and Play tree.
  if (generation == kOsWin9x && IsKind(kind, Kind::ComPort)) return DnkConfigLoadListData(kind, list, 0);
  Scan scan(kind, list, catalog, generation);
  // NT4 skips the root scan; the order of the calls is the order of boards in the list.
  if (generation != kOsNt4) scan.roots();
  scan.pci();
  scan.pcCards();
  scan.modules();
  // The result is kDnkOk even when nothing is found, as each failed query only skips its board.
  return kDnkOk;
}

}  // namespace tarnix
