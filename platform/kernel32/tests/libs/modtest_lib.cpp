// A small library for the module tests, built several times with different
// MODTEST_TAG values. It counts its attaches and writes "<tag> attach" and
// "<tag> detach" ("<tag> ending" when told the process ends) as debug
// output, so a test sees the order.
#include <windows.h>

#include <platform/dllmain.h>

#include <cstdio>

#define MODTEST_TEXT2(x) #x
#define MODTEST_TEXT(x) MODTEST_TEXT2(x)

#ifdef MODTEST_NEEDS_A
extern "C" int ModTestAOnly();
#endif

namespace {

int attachCount = 0;
int attachesSeenOfA = -1;
HINSTANCE attachInstance = nullptr;

void note(const char* event) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %s", MODTEST_TEXT(MODTEST_TAG), event);
  OutputDebugStringA(line);
}

#if defined(MODTEST_STARTS_THREAD) || defined(MODTEST_STARTS_THREAD_ON_CALL)
#define MODTEST_HAS_THREAD
#endif

#ifdef MODTEST_HAS_THREAD
// The thread tells its start, then on the word to go asks the layer for
// its own module and one of its exports, and ends: the detach, and the
// attach or export that started it, wait for it. Its exit code tells
// whether both were found.
HANDLE startedThread = nullptr;
HANDLE threadStarted = nullptr;
HANDLE threadGo = nullptr;
DWORD WINAPI startedThreadMain(LPVOID) {
  SetEvent(threadStarted);
  WaitForSingleObject(threadGo, INFINITE);
  HMODULE self = GetModuleHandleA("modtest" MODTEST_TEXT(MODTEST_TAG));
  return self != nullptr && GetProcAddress(self, "ModTestTag") != nullptr ? 7 : 0;
}
// The thread's end is "done" only when it found both.
void waitForThread(HANDLE object, const char* done) {
  if (WaitForSingleObject(object, 2000) != WAIT_OBJECT_0) {
    note("stuck");
    return;
  }
  DWORD code = 7;
  if (object == startedThread && !GetExitCodeThread(object, &code)) code = 0;
  note(code == 7 ? done : "lost");
}
void startThread() {
  threadStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  threadGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  startedThread = CreateThread(nullptr, 0, startedThreadMain, nullptr, 0, nullptr);
  waitForThread(threadStarted, "started");
}
#endif

BOOL WINAPI ModTestMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    ++attachCount;
    attachInstance = instance;
#ifdef MODTEST_NEEDS_A
    attachesSeenOfA = ModTestAOnly();
#endif
    note("attach");
#ifdef MODTEST_STARTS_THREAD
    startThread();
#endif
#ifdef MODTEST_REFUSE_ATTACH
    return FALSE;
#endif
  } else if (reason == DLL_PROCESS_DETACH) {
    note(reserved != nullptr ? "ending" : "detach");
#ifdef MODTEST_HAS_THREAD
    SetEvent(threadGo);
    waitForThread(startedThread, "joined");
#endif
  }
  return TRUE;
}

}  // namespace

ORVANE_DLLMAIN(ModTestMain)

DLL_EXPORT int ModTestAttachCount() { return attachCount; }
DLL_EXPORT HINSTANCE ModTestInstance() { return attachInstance; }
DLL_EXPORT const char* ModTestTag() { return MODTEST_TEXT(MODTEST_TAG); }
// How many times the linked library had attached when this one attached.
DLL_EXPORT int ModTestAttachesSeenOfA() { return attachesSeenOfA; }

#ifdef MODTEST_STARTS_THREAD_ON_CALL
// Starts the thread outside the attach, which a program's own load runs
// inside the dynamic loader's lock, where no thread can start.
DLL_EXPORT void ModTestStartThread() { startThread(); }
#endif

#ifdef MODTEST_STARTS_THREAD
// The exit code of the thread the attach started, once it has ended.
DLL_EXPORT DWORD ModTestStartedThreadResult() {
  SetEvent(threadGo);
  DWORD code = 0;
  if (WaitForSingleObject(startedThread, 5000) != WAIT_OBJECT_0 || !GetExitCodeThread(startedThread, &code)) return 0;
  return code;
}
#endif

#ifdef MODTEST_IS_A
DLL_EXPORT int ModTestAOnly() { return attachCount; }
// Ordinal 4 twice: the first row is the one that counts.
ORVANE_ORDINALS({2, "ModTestTag"}, {4, "ModTestAttachCount"}, {7, "ModTestNotExported"}, {4, "ModTestTag"})
#endif
