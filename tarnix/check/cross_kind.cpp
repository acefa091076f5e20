// A record against the boards configured for the other kinds: no shared
// I/O address, interrupt line or object name across the driver families.
#include "check_services.h"
#include "check_steps.h"
#include "list/board_list_view.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {

// The order in which the other kinds' configured boards are searched. The first match is the board
// that gets reported.
constexpr Kind kKindOrder[] = {Kind::Serial,  Kind::Analog,  Kind::Digital, Kind::Gpib,
                               Kind::Counter, Kind::Stepper, Kind::ComPort, Kind::Module};
// An analog record's I/O addresses meet the COM ports before the steppers.
constexpr Kind kAnalogIoOrder[] = {Kind::Serial,  Kind::Analog,  Kind::Digital, Kind::Gpib,
                                   Kind::Counter, Kind::ComPort, Kind::Stepper, Kind::Module};

// Calls visit(kind, fields, board) for every configured board of the other
// kinds in `order`; the first true ends the walk and names the board.
template <typename Visit>
bool AnyConfigured(const CheckedRecord& r, const ConfiguredLists& lists, const Kind (&order)[8], Visit visit) {
  // The record's own kind is skipped, as is any kind with no list loaded.
  for (const Kind named : order) {
    const int32_t kind = static_cast<int32_t>(named);
    if (kind == r.kind || lists.byKind[kind] == nullptr) continue;
    const KindFields& f = *FieldsOf(kind);
    const ListView list(kind, const_cast<void*>(lists.byKind[kind]));
    // The count is capped at kListRecords, so a list claiming more records never reads past its
    // buffer.
    const uint32_t count = list.count() > kListRecords ? kListRecords : list.count();
    for (uint32_t i = 0; i < count; ++i) {
      if (visit(f, list.record(i))) {
        SetClashingBoard(kind, HeadOf(list.record(i)));
        return true;
      }
    }
  }
  return false;
}

bool RunHolds(const unsigned char* board, FieldRun run, int32_t v) {
  for (int j = 0; j < run.count; ++j) {
    if (GetRun(board, run, j) == v) return true;
  }
  return false;
}

bool NamesHold(const unsigned char* board, FieldRun run, const char* name) {
  for (int j = 0; j < run.count; ++j) {
    if (SameText(GetName(board, run, j), name, kObjectNameBytes)) return true;
  }
  return false;
}

}  // namespace

// I/O addresses are tested first, then interrupt lines, then stepper axis names, then object
// names. The first clash returns at once, and AnyConfigured has already named the clashing board.
int32_t CheckAgainstConfigured(const CheckedRecord& r, const ConfiguredLists& lists) {
  const KindFields& own = r.fields;
  const CheckServices& s = Services();

  const auto& ioOrder = IsKind(r.kind, Kind::Analog) ? kAnalogIoOrder : kKindOrder;
  for (int i = 0; i < own.io.count; ++i) {
    const int32_t io = GetRun(r.record, own.io, i);
    // -1 marks an unused address, which is never compared.
    if (io == -1) continue;
    if (AnyConfigured(r, lists, ioOrder, [&](const KindFields& f, const unsigned char* b) {
          return RunHolds(b, f.io, io);
        })) {
      return CheckResult(kCheckIoAddress, kClash);
    }
  }

  for (int i = 0; i < own.irq.count; ++i) {
    const int32_t line = GetRun(r.record, own.irq, i);
    if (line == -1 || line == 0) continue;
    if (AnyConfigured(r, lists, kKindOrder, [&](const KindFields& f, const unsigned char* b) {
          // Two PCI boards never clash on a line. A PCI board compared with a non-PCI board still
          // does.
          if (r.bus == kBusPci && s.busType(HeadOf(b).boardName) == kBusPci) return false;
          return RunHolds(b, f.irq, line);
        })) {
      return CheckResult(kCheckInterrupt, kClash);
    }
  }

  // A stepper's axis names against the other configured steppers.
  if (IsKind(r.kind, Kind::Stepper) && lists.byKind[r.kind] != nullptr) {
    const RecordHead& head = HeadOf(r.record);
    const ListView steppers(r.kind, const_cast<void*>(lists.byKind[r.kind]));
    const uint32_t count = steppers.count() > kListRecords ? kListRecords : steppers.count();
    // The walk starts at 1 because names[0] is the board's ObjectName, which the last loop checks.
    // Entries 1 to 4 are the axis names.
    for (int i = 1; i < own.names.count; ++i) {
      const char* axis = GetName(r.record, own.names, i);
      if (axis[0] == '\0') continue;
      for (uint32_t b = 0; b < count; ++b) {
        const RecordHead& other = HeadOf(steppers.record(b));
        // The stored copy of this very board is skipped, so a modified stepper does not clash with
        // its own earlier axis names.
        if (other.driverNumber == head.driverNumber && other.groupNumber == head.groupNumber &&
            other.boardNumber == head.boardNumber) {
          continue;
        }
        // Each axis is compared with all five names of the other stepper, its ObjectName included.
        if (NamesHold(steppers.record(b), own.names, axis)) {
          SetClashingBoard(r.kind, other);
          return CheckResult(kCheckObjectName, kClash);
        }
      }
    }
  }

  for (int i = 0; i < own.names.count; ++i) {
    const char* name = GetName(r.record, own.names, i);
    if (name[0] == '\0') continue;
    if (AnyConfigured(r, lists, kKindOrder, [&](const KindFields& f, const unsigned char* b) {
          return NamesHold(b, f.names, name);
        })) {
      return CheckResult(kCheckObjectName, kClash);
    }
  }
  return 0;
}

}  // namespace tarnix
