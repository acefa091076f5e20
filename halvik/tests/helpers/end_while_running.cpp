// A program that loads Halvik by name, as an application does, and ends
// while one of its functions runs, with no stop and no close: the exit
// itself must end the function. The first argument names what runs, the
// second how the program ends (by returning from main, by exit() on the
// main thread, or by exit() on a thread of its own). It finds the devices
// the test installed through the environment it inherits; it exits 0
// unless a step before the end fails. "unload-loop" instead loads and
// unloads the library with the dynamic loader, round after round, and then
// ends.
#include <dlfcn.h>
#include <halvik.h>
#include <halviksim.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "within.h"

namespace {

HMODULE g_halvik = nullptr;

template <class F>
F entry(const char* name) {
  return reinterpret_cast<F>(GetProcAddress(g_halvik, name));
}
#define HALVIK(name) entry<decltype(&name)>(#name)

std::atomic<bool> g_entered{false};
// Set by exit handlers: before the library's detach, and after it and the
// destruction of the library's own objects.
std::atomic<bool> g_beforeDetach{false}, g_afterDetach{false};
std::atomic<DWORD> g_callbackThread{0};
// Found before the exit: the detach takes the library's name away.
decltype(&XanGetDeviceInfo) g_deviceInfo = nullptr;

constexpr std::chrono::seconds kBound{10};

void WINAPI noteEvent(short, short, short, LONG, void*) { g_entered = true; }

// Runs until the exit has reached the moment its parameter names, asks
// the library what a callback may ask, and returns into the library.
void WINAPI runIntoTheExit(short, short, short, LONG, void* until) {
  g_callbackThread = GetCurrentThreadId();
  g_entered = true;
  within([until] { return static_cast<std::atomic<bool>*>(until)->load(); }, kBound);
  LONG buffered = 0;
  g_deviceInfo("HVA-1632PE", 10016, &buffered, nullptr, nullptr);
}

// The input's worker waits in the driver for the next event of a run that
// only a stop ends.
bool inputEventWait(const char* device) {
  short id = -1;
  return HALVIK(XanInit)(device, &id) == 0 && HALVIK(XanSetAiChannels)(id, 1) == 0 &&
         HALVIK(XanSetAiSamplingClock)(id, 1000.0f) == 0 && HALVIK(XanSetAiStopTrigger)(id, 4) == 0 &&
         HALVIK(XanSetAiEventSamplingTimes)(id, 1000) == 0 &&
         HALVIK(XanSetAiCallBackProc)(id, noteEvent, 0x80, nullptr) == 0 && HALVIK(XanStartAi)(id) == 0;
}

// The driver keeps the caller's buffer until it is given back.
bool outputHandOver(const char* device) {
  static LONG buffer[600] = {};
  short id = -1;
  return HALVIK(XanInit)(device, &id) == 0 && HALVIK(XanSetAoChannels)(id, 2) == 0 &&
         HALVIK(XanSetAoTransferMode)(id, 1) == 0 && HALVIK(XanSetAoTransferData)(id, 600, buffer) == 0;
}

bool counterCallback(const char* device, std::atomic<bool>* until) {
  const LONG match[] = {2};
  short id = -1;
  return HALVIK(XanInit)(device, &id) == 0 && HALVIK(XanPresetCnt)(id, 0, 0) == 0 &&
         HALVIK(XanSetCntComparisonReg)(id, 0, 1, match, 0) == 0 &&
         HALVIK(XanSetCntCallBackProc)(id, 0, runIntoTheExit, 0x10, until) == 0 && HALVIK(XanStartCnt)(id, 0) == 0 &&
         halviksim::PulseCounter(device, 0, 3) && within([] { return g_entered.load(); }, kBound);
}

// The library unloaded by the dynamic loader itself, as soon as it has
// loaded: a thread its attach started must not run on in an unmapped
// library.
bool unloadLoop() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(g_halvik, path, sizeof path);
  if (length == 0 || length >= sizeof path || !FreeLibrary(g_halvik)) return false;
  g_halvik = nullptr;
  for (int round = 0; round < 20; ++round) {
    void* loaded = ::dlopen(path, RTLD_NOW);
    if (loaded == nullptr) return false;
    ::dlclose(loaded);
  }
  return true;
}

struct Running {
  const char* name;
  std::function<bool()> start;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 3;
  const Running running[] = {
      {"input-kernel", [] { return inputEventWait("HVA1"); }},
      {"input-bus", [] { return inputEventWait("HVU00"); }},
      {"output-hand-over", [] { return outputHandOver("HVA1"); }},
      {"counter-callback", [] { return counterCallback("HVA1", &g_beforeDetach); }},
      // Past the close's wait for it: the detach leaves it running.
      {"counter-callback-past-the-close", [] { return counterCallback("HVA1", &g_afterDetach); }},
      {"unload-loop", [] { return unloadLoop(); }},
  };
  const Running* chosen = nullptr;
  for (const Running& r : running)
    if (std::strcmp(r.name, argv[1]) == 0) chosen = &r;
  if (chosen == nullptr) return 3;
  // Exit handlers run in the reverse order of their registration: this one
  // after the library's detach, and waits for the callback's thread to end.
  std::atexit([] {
    g_afterDetach = true;
    const std::string task = "/proc/self/task/" + std::to_string(g_callbackThread.load());
    if (g_callbackThread != 0) within([&] { return !std::filesystem::exists(task); }, kBound);
  });
  g_halvik = LoadLibraryA("halvik.dll");
  if (g_halvik == nullptr) return 1;
  g_deviceInfo = HALVIK(XanGetDeviceInfo);
  // And this one before the detach, and after the objects the start makes
  // are gone.
  std::atexit([] { g_beforeDetach = true; });
  if (!chosen->start()) return 1;
  const std::string end = argv[2];
  if (end == "exit") std::exit(0);
  if (end == "thread") std::thread([] { std::exit(0); }).join();
  return 0;
}
