// Opening, closing and the information exports on the simulated boards.
#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "library.h"
#include "sim_fixture.h"

namespace skorra {
int parseDeviceName(const char* name);
}

namespace skorra_test {
namespace {

TEST(SkorraLibDeviceName, PrefixAnyCaseAndNumberOneTo255) {
  struct Case {
    const char* name;
    int n;
  } cases[] = {
      {"skorra7", 7},     {"SKORRA1", 1},   {"SkOrRa255", 255}, {"SKORRA12x", 12},
      {"SKORRA0", -1},    {"SKORRA256", -1}, {"SKORRA", -1},    {"SKORRAx", -1},
      {"SKORR", -1},      {"XSKORRA1", -1}, {nullptr, -1},
      {"SKORRA000000000000000000000042", 42},  // longer than any working copy
  };
  // Each case streams its name, or "null", so a failing row can be found; the rows show that
  // digits after the prefix may run on with leading zeros, and that trailing text after them is
  // ignored ("SKORRA12x" gives 12).
  for (const Case& c : cases) EXPECT_EQ(skorra::parseDeviceName(c.name), c.n) << (c.name ? c.name : "null");
}

using SkorraLibDevice = SimFixture;

TEST_F(SkorraLibDevice, TwoBoardsOpenWithTheirOwnInformationAndClose) {
  // openBoard also records each handle in open_ so TearDown closes it.
  HANDLE a = openBoard(1);
  HANDLE b = openBoard(2);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_NE(a, b);
  EXPECT_NE(a, nullptr);
  // The plain record has 10 dwords and the common one 94; each buffer is sized to what its call
  // fills.
  uint32_t info[10] = {};
  ASSERT_EQ(SkGetDeviceInfo(a, info), 0u);
  EXPECT_EQ(info[0], 4591u);
  EXPECT_EQ(info[5], 16u);
  uint32_t all[94] = {};
  ASSERT_EQ(SkCommonGetDeviceInfo(b, all), 0u);
  EXPECT_EQ(all[0], 4597u);
  EXPECT_EQ(all[85], 1u);

  uint32_t p[14] = {};
  // The fourteen outputs are passed as separate pointers into one array, so each result can be
  // checked by index.
  ASSERT_EQ(SkCommonGetPciDeviceInfo(a, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &p[10],
                                     &p[11], &p[12], &p[13]),
            0u);
  EXPECT_EQ(p[0], 4591u);
  EXPECT_EQ(p[10], 0x288Cu);

  EXPECT_EQ(SkClose(a), 0u);
  EXPECT_EQ(SkClose(b), 0u);
  // Both handles are already closed, so open_ is emptied to keep TearDown from closing them again.
  open_.clear();
  // A closed handle is no longer known, for a second close and for any other call.
  EXPECT_EQ(SkClose(a), SK_E_UNKNOWN_HANDLE);
  EXPECT_EQ(SkGetDeviceInfo(a, info), SK_E_UNKNOWN_HANDLE);
}

TEST_F(SkorraLibDevice, SecondOpenFailsWithoutARequestAndCloseEndsTheWorker) {
  HANDLE a = openBoard(1);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  // The request count is taken first, so the refused second open can be shown to reach the board
  // with no device-info request at all.
  DWORD infoRequests = SkorradevSimRequestCount(1, SKDF_DEVICE_INFO);
  EXPECT_EQ(SkOpen("skorra1"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(SkorradevSimRequestCount(1, SKDF_DEVICE_INFO), infoRequests);
  // The worker that serves the open board runs at time-critical priority.
  EXPECT_EQ(GetThreadPriority(skorra::slotOf(1).workerThread), THREAD_PRIORITY_TIME_CRITICAL);
  // Once the worker is running it keeps exactly one interrupt wait pending on the board.
  ASSERT_TRUE(waitUntil([] { return SkorradevSimPendingWaits(1) == 1; }));

  EXPECT_EQ(SkClose(a), 0u);
  open_.clear();
  // The close leaves no wait pending and clears the slot's worker thread.
  EXPECT_EQ(SkorradevSimPendingWaits(1), 0u);
  EXPECT_EQ(skorra::slotOf(1).workerThread, nullptr);
  // The slot is free again.
  HANDLE again = openBoard(1);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
}

TEST_F(SkorraLibDevice, AProgramThatExitsWithBoardsOpenEndsCleanly) {
  // With the "threadsafe" style the child process runs the test binary afresh, so the open boards'
  // worker threads exist only in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SkOpen("SKORRA1");
        SkOpen("SKORRA2");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A completion callback that blocks until it is let go.
struct HeldCallback {
  // Both events are manual-reset and start unset; the callback sets entered, and the test sets
  // release.
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};
// Sets entered so the test knows the worker is inside the callback, then holds it there for up to
// 60 s or until release is set.
void WINAPI holdUntilReleased(void* data) {
  auto* held = static_cast<HeldCallback*>(data);
  SetEvent(held->entered);
  WaitForSingleObject(held->release, 60'000);
}

// The shared library's entries, loaded by name or by the program's own
// loader at the first one; each road runs in a process of its own.
using AnyFunction = void (*)();
HMODULE gByName = nullptr;
void* gByLoader = nullptr;
// Each loader loads the library once, on its first use, and looks an entry up by name.
AnyFunction loadedByName(const char* name) {
  if (gByName == nullptr) gByName = LoadLibraryA("skorra.dll");
  return reinterpret_cast<AnyFunction>(GetProcAddress(gByName, name));
}
AnyFunction loadedByLoader(const char* name) {
  if (gByLoader == nullptr) gByLoader = ::dlopen(SKORRA_LIBRARY, RTLD_NOW);
  return reinterpret_cast<AnyFunction>(::dlsym(gByLoader, name));
}

// The shared library unloaded, by name or by the program's own loader,
// while its worker is in a callback that outlasts the close's wait: the
// library stays mapped until the worker has left the callback, and the
// process goes on.
TEST_F(SkorraLibDevice, AnUnloadLeavesTheLibraryToACallbackThatOutlastsTheClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* road;
    AnyFunction (*entry)(const char*);
    void (*unload)();
    // Receives the interrupt-wait count taken before the unload, so a later wait by the worker can
    // be told apart.
    bool (*wentOn)(DWORD waitsBefore);  // the worker has left the callback
  } roads[] = {
      {"FreeLibrary", loadedByName, [] { FreeLibrary(gByName); },
       [](DWORD) { return GetModuleHandleA("skorra.dll") == nullptr; }},
      // The library stays for the worker, which goes on to its next wait.
      {"dlclose", loadedByLoader, [] { ::dlclose(gByLoader); },
       [](DWORD waitsBefore) { return SkorradevSimRequestCount(1, SKDF_INTERRUPT_WAIT) > waitsBefore; }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    // Each road runs in its own child process, so one road's unload cannot touch the other road or
    // the parent; exit codes 1, 2 and 3 name the step that failed.
    EXPECT_EXIT(
        {
          auto open = reinterpret_cast<decltype(&SkOpen)>(road.entry("SkOpen"));
          auto configure = reinterpret_cast<decltype(&SkSetBoardConfig)>(road.entry("SkSetBoardConfig"));
          HeldCallback held;
          HANDLE h = open != nullptr ? open("SKORRA1") : INVALID_HANDLE_VALUE;
          if (h == INVALID_HANDLE_VALUE || configure(h, nullptr, holdUntilReleased, &held) != 0) std::exit(1);
          SkorradevSimRaiseInterrupt(1, 2, 0, 0);
          if (WaitForSingleObject(held.entered, 60'000) != WAIT_OBJECT_0) std::exit(2);
          const DWORD waitsBefore = SkorradevSimRequestCount(1, SKDF_INTERRUPT_WAIT);
          road.unload();
          SetEvent(held.release);
          std::exit(waitUntil([&] { return road.wentOn(waitsBefore); }, 60'000) ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Eight threads open the same board at once; the board must end up with exactly one handle.
TEST_F(SkorraLibDevice, OpensOfOneBoardFromManyThreadsYieldOneHandle) {
  std::atomic<int> opened{0};
  std::vector<std::thread> threads;
  std::vector<HANDLE> got(8, INVALID_HANDLE_VALUE);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      got[i] = SkOpen("SKORRA2");
      if (got[i] != INVALID_HANDLE_VALUE) ++opened;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened.load(), 1);
  // Whatever handle was won goes into open_ so TearDown closes it.
  for (HANDLE h : got)
    if (h != INVALID_HANDLE_VALUE) open_.push_back(h);
}

TEST_F(SkorraLibDevice, MissingBoardAndBadHandlesGiveTheirCodes) {
  EXPECT_EQ(SkOpen("SKORRA9"), INVALID_HANDLE_VALUE);
  uint32_t info[10];
  EXPECT_EQ(SkGetDeviceInfo(INVALID_HANDLE_VALUE, info), SK_E_UNKNOWN_HANDLE);
  // A value that SkOpen never returned is rejected like INVALID_HANDLE_VALUE.
  EXPECT_EQ(SkGetDeviceInfo(reinterpret_cast<HANDLE>(0x12345), info), SK_E_UNKNOWN_HANDLE);
  EXPECT_EQ(SkStopSampling(INVALID_HANDLE_VALUE), SK_E_UNKNOWN_HANDLE);
  EXPECT_EQ(skorra::findDeviceNumber(INVALID_HANDLE_VALUE), -1);
}

TEST_F(SkorraLibDevice, AFailingCallIsNeverReportedAsSuccess) {
  HANDLE a = openBoard(1);
  // The board's error decides the library's code: ERROR_INVALID_PARAMETER maps to
  // SK_E_INVALID_ARGUMENT and 1450 to SK_E_NO_RESOURCES.
  ASSERT_TRUE(SkorradevSimSetFault(1, SKDF_DEVICE_INFO, TRUE, ERROR_INVALID_PARAMETER));
  uint32_t info[10] = {};
  EXPECT_EQ(SkGetDeviceInfo(a, info), SK_E_INVALID_ARGUMENT);
  ASSERT_TRUE(SkorradevSimSetFault(1, SKDF_DEVICE_INFO, TRUE, 1450));
  EXPECT_EQ(SkGetDeviceInfo(a, info), SK_E_NO_RESOURCES);
  // With the flag FALSE the fault's value comes back as the call's own result, unchanged.
  ASSERT_TRUE(SkorradevSimSetFault(1, SKDF_DEVICE_INFO, FALSE, 0xE0001234u));
  EXPECT_EQ(SkGetDeviceInfo(a, info), 0xE0001234u);
  SkorradevSimClearFaults(1);
  // The sentinel -5 shows whether a failing SkGetStatus wrote its output.
  int32_t state = -5;
  ASSERT_TRUE(SkorradevSimSetFault(1, SKDF_STATUS, TRUE, 21));
  EXPECT_EQ(SkGetStatus(a, &state, nullptr, nullptr), SK_E_NOT_READY);
  EXPECT_EQ(state, -5);  // outputs untouched on failure
}

TEST_F(SkorraLibDevice, AFailingInterruptWaitNeitherSpinsNorBlocksTheClose) {
  HANDLE a = openBoard(1);
  ASSERT_TRUE(waitUntil([] { return SkorradevSimPendingWaits(1) == 1; }));
  ASSERT_TRUE(SkorradevSimSetFault(1, SKDF_INTERRUPT_WAIT, TRUE, ERROR_GEN_FAILURE));
  // The pending wait completes; every later one fails at once.
  ASSERT_TRUE(SkorradevSimRaiseInterrupt(1, 0, 0, 0));
  // Counting starts after the pending wait has completed, so only the failing retries are counted.
  DWORD before = SkorradevSimRequestCount(1, SKDF_INTERRUPT_WAIT);
  Sleep(100);
  // Paused between tries: a handful in 100 ms, not thousands.
  EXPECT_LT(SkorradevSimRequestCount(1, SKDF_INTERRUPT_WAIT) - before, 20u);
  EXPECT_EQ(SkClose(a), 0u);
  open_.clear();
  EXPECT_EQ(skorra::slotOf(1).workerThread, nullptr);
}

TEST_F(SkorraLibDevice, MoreInformationNamesTheModelAndVersionTextsAreTerminated) {
  HANDLE a = openBoard(1);
  HANDLE b = openBoard(2);
  SkMoreDeviceInfo more{};
  // 4591 is outside the models this record describes.
  EXPECT_EQ(SkGetMoreDeviceInfo(a, &more), SK_E_NOT_AVAILABLE);
  ASSERT_EQ(SkGetMoreDeviceInfo(b, &more), 0u);
  EXPECT_STREQ(more.modelName, "MWU-459760");

  // Every value comes from its own dword of the board's reply; boards whose
  // reply dword 7 is 2 fill the last three clocks as well.
  std::array<DWORD, 94> record = boardRecord(a);
  // Board 1's reply is rewritten through the simulator so that the model lookup yields "KSB-4809"
  // and dword 7 holds 2.
  record[SK_INFO_MODEL] = 4809;
  record[1] = 1;                    // the variant word the model needs
  record[SK_INFO_CLOCK_TYPE] = 2;  // the board reports dword 7 = 2
  ASSERT_TRUE(SkorradevSimSetDeviceInfo(1, record.data()));
  ASSERT_EQ(SkGetMoreDeviceInfo(a, &more), 0u);
  EXPECT_STREQ(more.modelName, "KSB-4809");
  for (HANDLE h : {a, b}) {
    SkorradevMoreInfoReply r{};
    // The request's head carries the device number; the reply's values begin at dword 2.
    r.head = static_cast<uint32_t>(skorra::findDeviceNumber(h));
    ASSERT_EQ(boardRequest(h, SKDF_MORE_DEVICE_INFO, r), 0u);
    ASSERT_EQ(SkGetMoreDeviceInfo(h, &more), 0u);
    // Maps reply dword k to r.value[k - 2]; for example, dword 15 is value[13].
    auto dword = [&r](int k) { return r.value[k - 2]; };
    for (int k = 2; k <= 12; ++k) EXPECT_EQ(more.values[k - 2], dword(k)) << "dword " << k;
    EXPECT_EQ(more.value14, dword(14));
    // clock1 divides dword 15 by 1000 first: a dword of 4000 gives 1e6 / 4 = 250000; clock2
    // divides 1e6 by dword 16 directly.
    EXPECT_FLOAT_EQ(more.clock1, static_cast<float>(1e6 / (dword(15) / 1000.0)));
    EXPECT_FLOAT_EQ(more.clock2, static_cast<float>(1e6 / dword(16)));
    const bool second = dword(7) == 2;
    // Only board 1, whose record was given dword 7 = 2, fills clocks 3 to 5; board 2 leaves them
    // at 0.
    EXPECT_EQ(second, h == a);
    EXPECT_FLOAT_EQ(more.clock3, second ? static_cast<float>(1e6 / (dword(17) / 1000.0)) : 0.0f);
    EXPECT_FLOAT_EQ(more.clock4, second ? static_cast<float>(1e6 / (dword(18) / 1000.0)) : 0.0f);
    EXPECT_FLOAT_EQ(more.clock5, second ? static_cast<float>(1e6 / dword(19)) : 0.0f);
  }

  char texts[6][16];
  // Every byte starts as 'x', so a text without a terminator would show as a non-zero last byte.
  std::memset(texts, 'x', sizeof texts);
  ASSERT_EQ(SkGetVersion(a, texts), 0u);
  EXPECT_STREQ(texts[0], "QRV-4400");
  EXPECT_STREQ(texts[2], "SKORRA.DLL");
  EXPECT_EQ(texts[4][15], '\0');
  EXPECT_EQ(texts[5][15], '\0');
}

}  // namespace
}  // namespace skorra_test
