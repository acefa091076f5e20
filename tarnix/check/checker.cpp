/*
 * Checks one board record of a kind before it is stored. The record is copied and normalised, then
 * checked against itself, then against the other entries of the caller's list, and then against
 * the boards configured for every kind. The caller's list is normalised in a shared buffer, and
 * the configured boards are read into per-kind buffers that every call overwrites. Extended-error
 * word 0 names the tested board and word 1 names a clashing board; both are cleared when the check
 * passes. CheckListRecords checks every record of a list, and a ListCheck guard lets the
 * configured lists be loaded once for the whole list.
 */
#include "checker.h"

#include <cstring>

#include <tarnix.h>

#include "check_services.h"
#include "check_steps.h"
#include "devices/config_device.h"
#include "library_state.h"
#include "list/board_list_view.h"

namespace tarnix {

namespace {

// Check mode for NormalizeBoardRecord; the normaliser's store mode (2) also clears resources that
// only a stored record gives up.
constexpr int32_t kNormaliseCheck = 1;

// One list buffer for each kind, overwritten by every check.
struct WorkingLists {
  BoardList<SerialBoardRecord> serial;
  BoardList<AnalogBoardRecord> analog;
  BoardList<DigitalBoardRecord> digital;
  BoardList<GpibBoardRecord> gpib;
  BoardList<CounterBoardRecord> counter;
  BoardList<StepperBoardRecord> stepper;
  BoardList<ComPortBoardRecord> comPort;
  BoardList<CounterBoardRecord> module;

  // Maps a kind to its buffer for kinds 1 to 7 and 10, the same kinds CheckBoardRecord loads. Any
  // other kind gives nullptr.
  void* of(int32_t kind) {
    switch (kind) {
      case 1: return &serial;
      case 2: return &analog;
      case 3: return &digital;
      case 4: return &gpib;
      case 5: return &counter;
      case 6: return &stepper;
      case 7: return &comPort;
      case 10: return &module;
      default: return nullptr;
    }
  }

  // The caller's list, normalised, beside the configured lists.
  alignas(BoardList<SerialBoardRecord>) unsigned char callers[sizeof(BoardList<SerialBoardRecord>)];

  // While a whole list is checked the registry does not change: the
  // configured boards are read once for all its records.
  bool listCheck = false;
  // Set once the configured lists have been loaded during a list check. ListCheck's destructor
  // clears it.
  bool configuredRead = false;
};

// A function-local static, so there is one set of buffers for the process, built on first use.
WorkingLists& Working() {
  static WorkingLists lists;
  return lists;
}

// A list's first dword is its record count. A count above kListRecords would make later reads run
// past the list's records.
bool ClaimsTooMany(const void* list) { return *static_cast<const uint32_t*>(list) > kListRecords; }

// A scope guard: while it lives, CheckBoardRecord loads the configured lists for the first record
// only. Its destructor clears both flags, so any later check loads them afresh.
class ListCheck {
 public:
  ListCheck() { Working().listCheck = true; }
  ~ListCheck() {
    Working().listCheck = false;
    Working().configuredRead = false;
  }
  ListCheck(const ListCheck&) = delete;
  ListCheck& operator=(const ListCheck&) = delete;
};

}  // namespace

// Packs kind, driver, group and board numbers into one word for the board under test.
void SetTestedBoard(int32_t kind, const RecordHead& head) {
  Library().extendedError[0] = BoardWord(kind, head.driverNumber, head.groupNumber, head.boardNumber);
}
void SetClashingBoard(int32_t kind, const RecordHead& head) {
  Library().extendedError[1] = BoardWord(kind, head.driverNumber, head.groupNumber, head.boardNumber);
}
void ClearExtendedError() {
  Library().extendedError[0] = 0;
  Library().extendedError[1] = 0;
}

// Returns 0 when the record passes, else the first failing step's result. The self check runs
// first, so the in-list and configured checks only see a record whose fields are in range.
int32_t CheckBoardRecord(int32_t kind, const void* list, const void* record, int32_t mode) {
  const KindFields* fields = FieldsOf(kind);
  if (list == nullptr || record == nullptr || fields == nullptr || mode < kCheckAdd || mode > kCheckInsert) return 0;
  // A list that claims more records than it has room for is not read.
  if (ClaimsTooMany(list)) return kDnkBadArgument;

  // Large enough for a record of any kind. Normalising this copy leaves the caller's record as it
  // was.
  alignas(int32_t) unsigned char copy[kLargestRecordBytes];
  std::memcpy(copy, record, fields->recordBytes);
  NormalizeBoardRecord(kind, copy, kNormaliseCheck);
  // The tested board is named before any step, so even a self-check failure reports it.
  ClearExtendedError();
  SetTestedBoard(kind, HeadOf(copy));
  const CheckedRecord checked{kind, *fields, copy, Services().busType(HeadOf(copy).boardName)};

  int32_t result = CheckSelf(checked);
  if (result != 0) return result;

  WorkingLists& working = Working();
  ListView own(kind, working.callers);
  std::memcpy(working.callers, list, own.bytes());
  // The entries are normalised as the tested record was, so that unused resources are -1 on both
  // sides.
  for (uint32_t i = 0; i < own.count(); ++i) NormalizeBoardRecord(kind, own.record(i), kNormaliseCheck);
  result = CheckInList(checked, working.callers, mode);
  if (result != 0) return result;

  // True only inside a ListCheck after its first record. The buffers then still hold the lists
  // loaded for that record.
  const bool readAlready = working.listCheck && working.configuredRead;
  ConfiguredLists configured;
  for (int32_t k : {1, 2, 3, 4, 5, 6, 7, 10}) {
    if (!readAlready) Services().loadConfiguredList(k, working.of(k));
    configured.byKind[k] = working.of(k);
  }
  working.configuredRead = true;
  result = CheckAgainstConfigured(checked, configured);
  if (result != 0) return result;

  // On success neither word names a board.
  ClearExtendedError();
  return 0;
}

// Device-key kinds go to the device-list check as a whole. Every other list has each of its
// records checked against the whole list, which contains that record too, in modify mode; the
// first failure is returned.
int32_t CheckListRecords(int32_t kind, const void* list) {
  if (list == nullptr) return kDnkBadArgument;
  if (KeptInDeviceKeys(kind)) {
    return ClaimsTooMany(list) ? kDnkBadArgument : CheckWdmDeviceList(list);
  }
  if (!IsBoardListKind(kind) || ClaimsTooMany(list)) return kDnkBadArgument;
  const ListView view(kind, const_cast<void*>(list));
  const ListCheck once;
  for (uint32_t i = 0; i < view.count(); ++i) {
    const int32_t result = CheckBoardRecord(kind, list, view.record(i), kCheckModify);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace tarnix
