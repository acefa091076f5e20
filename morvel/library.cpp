#include "library.h"

#include <type_traits>

namespace morvel {

Library::Library() { InitializeCriticalSection(&lock); }

// Nothing to destroy, so the exit's destructors, which run before the
// detach, leave it as it is for the detach to walk; an unload takes it
// with the library's mapping, where a heap object would be left behind.
static_assert(std::is_trivially_destructible_v<Library>, "the detach walks the library after the exit's destructors");

Library& library() {
  static Library instance;
  return instance;
}

int XanFindHandleSlot(uint32_t handle) {
  if (handle == kFreeHandle) return -1;
  Library& lib = library();
  for (int n = 0; n < kSlots; ++n) {
    if (lib.table.slots[n].handle.load() == handle) return n;
  }
  return -1;
}

void resetSlot(Slot& s) {
  s.handle.store(kFreeHandle);
  s.openCount = 0;
  s.closing = false;
  s.ownsFile = false;
  s.priority.store(0);
  for (int k = 0; k < kThreadKinds; ++k) {
    s.thread[k].store(nullptr);
    s.waitEvent[k].store(nullptr);
    s.run[k].store(false);
    s.ended[k].store(false);
  }
  s.readyEvent.store(nullptr);
  s.readyFailed.store(false);
}

void closeAllSlots() {
  for (int n = 0; n < kSlots; ++n) {
    Slot& s = slotAt(n);
    uint32_t h;
    {
      LockGuard lock;
      h = s.handle.load();
      if (h == kFreeHandle || s.closing) continue;
      s.openCount = 1;
    }
    XanClose(h);
  }
}

}  // namespace morvel
