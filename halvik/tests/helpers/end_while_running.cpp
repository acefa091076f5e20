// A program that links Halvik and ends while one of its functions runs,
// with no stop and no close: the exit itself must end the function. The
// first argument names what runs, the second how the program ends (by
// returning from main, by exit() on the main thread, or by exit() on a
// thread of its own). It finds the devices the test installed through the
// environment it inherits; it exits 0 unless a step before the end fails.
#include <halvik.h>
#include <halviksim.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_entered{false}, g_exiting{false};

bool within(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void WINAPI noteEvent(short, short, short, LONG, void*) { g_entered = true; }

// Runs until the exit has begun, then returns into the library.
void WINAPI runIntoTheExit(short, short, short, LONG, void*) {
  g_entered = true;
  while (!g_exiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The input's worker waits in the driver for the next event of a run that
// only a stop ends.
bool inputEventWait(const char* device) {
  short id = -1;
  return XanInit(device, &id) == 0 && XanSetAiChannels(id, 1) == 0 && XanSetAiSamplingClock(id, 1000.0f) == 0 &&
         XanSetAiStopTrigger(id, 4) == 0 && XanSetAiEventSamplingTimes(id, 1000) == 0 &&
         XanSetAiCallBackProc(id, noteEvent, 0x80, nullptr) == 0 && XanStartAi(id) == 0;
}

// The driver keeps the caller's buffer until it is given back.
bool outputHandOver(const char* device) {
  static LONG buffer[600] = {};
  short id = -1;
  return XanInit(device, &id) == 0 && XanSetAoChannels(id, 2) == 0 && XanSetAoTransferMode(id, 1) == 0 &&
         XanSetAoTransferData(id, 600, buffer) == 0;
}

bool counterCallback(const char* device) {
  const LONG match[] = {2};
  short id = -1;
  return XanInit(device, &id) == 0 && XanPresetCnt(id, 0, 0) == 0 && XanSetCntComparisonReg(id, 0, 1, match, 0) == 0 &&
         XanSetCntCallBackProc(id, 0, runIntoTheExit, 0x10, nullptr) == 0 && XanStartCnt(id, 0) == 0 &&
         halviksim::PulseCounter(device, 0, 3) && within([] { return g_entered.load(); });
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
      {"counter-callback", [] { return counterCallback("HVA1"); }},
  };
  const Running* chosen = nullptr;
  for (const Running& r : running)
    if (std::strcmp(r.name, argv[1]) == 0) chosen = &r;
  if (chosen == nullptr) return 3;
  // Registered after the library's attach and before what the start makes,
  // so a callback in progress returns once the exit has destroyed those
  // objects and before the library's detach.
  std::atexit([] { g_exiting = true; });
  if (!chosen->start()) return 1;
  const std::string end = argv[2];
  if (end == "exit") std::exit(0);
  if (end == "thread") std::thread([] { std::exit(0); }).join();
  return 0;
}
