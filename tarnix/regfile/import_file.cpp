// The REGEDIT4 import: the whole file is read and checked first, so a file
// that is refused, or holds a line that is, changes nothing, and the wipe
// and the file's values are then kept together or not at all: a process
// that ends midway leaves the configuration as it was.
//
// The wipe removes the kinds' driver services with their keys, and the file
// brings back only keys: the services return with the next save of each
// kind's list, and the object-name index is rebuilt then too.
#include <platform/registry_transaction.h>

#include <string_view>

#include <xan_board_config.h>

#include "regfile/config_file.h"
#include "regfile/file_bytes.h"
#include "regfile/import_parser.h"
#include "registry/kind_registry.h"
#include "registry/registry_access.h"

namespace tarnix {

namespace {

// The kinds the file holds, in their order.
template <typename Do>
void forEachFileKind(Do action) {
  for (const xanconfig::KindInfo& kind : xanconfig::kKinds) {
    if (kind.inConfigFile) action(static_cast<int32_t>(kind.kind));
  }
}

}  // namespace

int32_t ImportConfigFile(const char* path) {
  if (path == nullptr || *path == '\0') return 1;
  // Read no further than the outcome is open: a file that is refused, or
  // holds a refused line, changes nothing whatever follows.
  ConfigFileParser parser;
  const auto take = [&parser](std::string_view line) {
    parser.take(line);
    return !parser.settled();
  };
  // Room for the longest line with its "\r".
  if (!ReadFileLines(path, kLongestLine + 1, take)) return 4;
  const ParsedConfigFile& parsed = parser.parsed();
  if (!parsed.accepted) return 4;
  // The wipe would take the refused line's value with it.
  if (parsed.skipped) return 5;
  // The drivers stop before the store is held, so that nothing they do
  // as they stop waits for it. An import not kept leaves the old services,
  // and their drivers start again.
  StoppedDrivers stopped;
  forEachFileKind([&stopped](int32_t kind) { StopKindServices(kind, stopped); });
  plat::RegistryTransaction change;
  if (change.status() != ERROR_SUCCESS) return 5;
  forEachFileKind(WipeKindRegistry);
  bool failed = false;
  for (const ConfigValueWrite& write : parsed.writes) {
    const char* text = write.type == 1 ? write.text.c_str() : nullptr;
    if (WriteRegValue(write.key.c_str(), write.type, write.name.c_str(), text, write.value) != 0) failed = true;
  }
  if (change.commit() != ERROR_SUCCESS) return 5;
  stopped.kept();
  return failed ? 5 : 0;
}

}  // namespace tarnix
