#include "library.h"

#include <new>

namespace skorra {

Library::Library() {
  InitializeCriticalSection(&lock);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version)) nt = (version.dwPlatformId - 1) == 1;
}

// Built in static storage and never destroyed: the detach at exit still
// walks it after the exit's handlers, and an unload takes it with the
// library's mapping, where a heap object would be left behind.
Library& library() {
  alignas(Library) static unsigned char storage[sizeof(Library)];
  static Library* const instance = new (storage) Library;
  return *instance;
}

int findDeviceNumber(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE || h == kClosingHandle) return -1;
  Library& lib = library();
  for (int i = 0; i < kMaxDevices; ++i) {
    if (lib.slots[i].callerHandle.load() == h) return i + 1;
  }
  return -1;
}

void closeAllDevices() {
  Library& lib = library();
  for (int i = 0; i < kMaxDevices; ++i) {
    HANDLE h = lib.slots[i].callerHandle.load();
    if (h != INVALID_HANDLE_VALUE && h != kClosingHandle) SkClose(h);
  }
}

}  // namespace skorra
