/*
 * Checks a kind's board list before it is stored and returns kDnkOk only when every record passes.
 * The record count must not exceed kListRecords (else kDnkBadArgument). Each record's driver must
 * be in the kind's driver table, and its group and board numbers must be in range. Within each
 * (driver, group), board numbers must be distinct and run 1 to n. For grouped kinds, each driver's
 * groups must also run 1 to n. Any numbering failure returns kDnkNumberingLimit.
 */
#include "list_validation.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <tarnix.h>

#include "board_list_view.h"
#include "tables/board_models.h"

namespace tarnix {

namespace {


// 1, 2, ... n in any order.
bool numberedFromOne(std::vector<int32_t> numbers) {
  // Sorts the copy taken by value, so the caller's vector keeps its order; an empty vector passes.
  // Example: {3, 1, 2} sorts to 1, 2, 3 and passes, while {1, 3} fails at index 1.
  std::sort(numbers.begin(), numbers.end());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != static_cast<int32_t>(i) + 1) return false;
  }
  return true;
}

}  // namespace

int32_t ValidateListForStore(int32_t kind, const void* list) {
  ListView view(kind, const_cast<void*>(list));
  // The count is checked before any record head is read.
  if (view.count() > kListRecords) return kDnkBadArgument;
  const bool groups = HasGroups(kind);
  std::set<std::pair<int32_t, int32_t>> driverGroups;            // kinds 2, 3
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> boards;  // (driver, group) -> boards
  for (uint32_t i = 0; i < view.count(); ++i) {
    const RecordHead& h = view.head(i);
    if (FindDriverFileRow(kind, h.driverNumber) == nullptr) return kDnkNumberingLimit;
    if (groups && (h.groupNumber < 1 || h.groupNumber > xanconfig::kMaxGroups)) return kDnkNumberingLimit;
    if (h.boardNumber < 1 || h.boardNumber > BlockBoards(kind)) return kDnkNumberingLimit;
    // Kinds without groups ignore the record's group field, so all of a driver's boards share the
    // key group 0.
    const int32_t group = groups ? h.groupNumber : 0;
    std::vector<int32_t>& numbers = boards[{h.driverNumber, group}];
    if (std::find(numbers.begin(), numbers.end(), h.boardNumber) != numbers.end()) return kDnkNumberingLimit;
    numbers.push_back(h.boardNumber);
    if (groups) driverGroups.insert({h.driverNumber, h.groupNumber});
  }
  for (const auto& [key, numbers] : boards) {
    if (!numberedFromOne(numbers)) return kDnkNumberingLimit;
  }
  std::map<int32_t, std::vector<int32_t>> groupsOfDriver;
  // driverGroups is a set, so each driver lists each group once; groups {2, 1} pass and {1, 3}
  // fail.
  for (const auto& [driver, group] : driverGroups) groupsOfDriver[driver].push_back(group);
  for (const auto& [driver, numbers] : groupsOfDriver) {
    if (!numberedFromOne(numbers)) return kDnkNumberingLimit;
  }
  return kDnkOk;
}

}  // namespace tarnix
