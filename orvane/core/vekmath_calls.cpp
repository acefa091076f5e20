/*
 * Binds the processing library's entry points once and chooses which table callers get. The first
 * LoadedState call loads "Vekmath.dll" and resolves each entry named by ORVANE_VEKMATH_ENTRIES,
 * collecting the names it cannot bind. VekmathInUse returns the installed copy while its flag is
 * set, and the loaded table otherwise.
 */
#include "vekmath_calls.h"

#include <winbase.h>

#include <atomic>
#include <string>

namespace orvane::core {
namespace {

struct Loaded {
  VekmathCalls table;
  std::string missing;

  template <class Fn>
  void Bind(HMODULE module, Fn& slot, const char* name) {
    // When the library fails to load, every slot stays null and every name lands in missing.
    slot = module != nullptr ? reinterpret_cast<Fn>(GetProcAddress(module, name)) : nullptr;
    if (slot != nullptr) return;
    if (!missing.empty()) missing += ",";
    missing += name;
  }

  Loaded() {
    HMODULE module = LoadLibraryA("Vekmath.dll");
#define ORVANE_VEKMATH_BIND(name) Bind(module, table.name, #name);
    ORVANE_VEKMATH_ENTRIES(ORVANE_VEKMATH_BIND)
#undef ORVANE_VEKMATH_BIND
  }
};

const Loaded& LoadedState() {
  // The language runs this static's construction once, even when the first callers race.
  static const Loaded loaded;
  return loaded;
}

// The installed table, copied so that a caller's double may go out of
// scope without leaving a dangling table behind.
struct Installed {
  VekmathCalls table;
  std::atomic<bool> active{false};
};

Installed& InstalledState() {
  static Installed state;
  return state;
}

}  // namespace

const VekmathCalls& LoadedVekmath() { return LoadedState().table; }
const char* MissingVekmathEntries() { return LoadedState().missing.c_str(); }

const VekmathCalls& VekmathInUse() {
  Installed& s = InstalledState();
  if (s.active.load(std::memory_order_acquire)) return s.table;
  return LoadedVekmath();
}

void UseVekmathCalls(const VekmathCalls* calls) {
  Installed& s = InstalledState();
  // The flag is cleared before the table is overwritten. A nullptr stops here, which puts the
  // loaded table back in use.
  s.active.store(false, std::memory_order_release);
  if (calls == nullptr) return;
  s.table = *calls;
  s.active.store(true, std::memory_order_release);
}

}  // namespace orvane::core
