// A function started again from its own callback, as an application loops
// an output or an acquisition from its end or re-arms a counter from its
// match or a timer from its tick: each start
// restarts the run the worker then watches, twice in a row, and the
// caller's own stop and start still work after.
#include <gtest/gtest.h>
#include <halvik.h>
#include <halviksim.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installed_halvik.h"
#include "within.h"

namespace {

// What the callback does: starts its function again while restarts are left.
struct Restarts {
  short message = 0;  // the one message that counts
  std::function<LONG()> again;
  std::atomic<int> left{0};
  std::atomic<int> calls{0};
  std::atomic<int> refused{0};  // restarts that did not answer 0
  std::atomic<int64_t> longestMs{0};
};
void WINAPI onEvent(short, short message, short, LONG, void* param) {
  auto* r = static_cast<Restarts*>(param);
  if (message != r->message) return;
  if (r->left.fetch_sub(1) > 0) {
    const auto before = std::chrono::steady_clock::now();
    if (r->again() != 0) r->refused.fetch_add(1);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    r->longestMs.store(std::max<int64_t>(r->longestMs.load(), ms.count()));
  }
  r->calls.fetch_add(1);
}

struct Family;

class RestartFromCallbackTest : public InstalledHalvik {
 public:
  template <class F>
  F fn(const char* name) const {
    return entry<F>(name);
  }
  void run(const Family& family);

 protected:
  void SetUp() override {
    InstalledHalvik::SetUp();
    install();
    open();
  }
};
using Test = RestartFromCallbackTest;

// One row a family: how its callback is set up and its run made to call it.
struct Family {
  const char* name;
  const char* road;
  std::function<bool(const Test&, short id, Restarts&)> setUp;  // true when each setting took
  std::function<LONG(const Test&, short id)> start, stop;
  std::function<bool()> kick;  // one event of the run; none for a run that ends by itself
};

const LONG kMatch[] = {3};
const std::vector<LONG> kWave(64, 2048);

const Family kFamilies[] = {
    {"counter", "HVA1",
     [](const Test& h, short id, Restarts& r) {
       r.message = XANM_CNTE_DATA_NUM;
       return h.fn<decltype(&XanSetCntComparisonReg)>("XanSetCntComparisonReg")(id, 0, 1, kMatch, 0) == 0 &&
              h.fn<decltype(&XanSetCntCallBackProc)>("XanSetCntCallBackProc")(id, 0, onEvent, 0x10, &r) == 0;
     },
     [](const Test& h, short id) {
       h.fn<decltype(&XanPresetCnt)>("XanPresetCnt")(id, 0, 0);
       return h.fn<decltype(&XanStartCnt)>("XanStartCnt")(id, 0);
     },
     [](const Test& h, short id) { return h.fn<decltype(&XanStopCnt)>("XanStopCnt")(id, 0); },
     [] { return halviksim::PulseCounter("HVA1", 0, 3); }},
    {"timer", "HVA1",
     [](const Test& h, short id, Restarts& r) {
       r.message = XANM_TME_INT;
       return h.fn<decltype(&XanSetTmCallBackProc)>("XanSetTmCallBackProc")(id, 0, onEvent, 0x1, &r) == 0;
     },
     [](const Test& h, short id) {
       return h.fn<decltype(&XanStartTmTimer)>("XanStartTmTimer")(id, 0, 10.0f);
     },
     [](const Test& h, short id) { return h.fn<decltype(&XanStopTmTimer)>("XanStopTmTimer")(id, 0); },
     [] { return halviksim::AdvanceTime("HVA1", 10000); }},
    {"input", "HVA1",
     [](const Test& h, short id, Restarts& r) {
       r.message = 0x1002;  // the end of a run of ten scans
       return halviksim::SetAiClock("HVA1", halviksim::AiClock::Virtual) &&
              h.fn<decltype(&XanSetAiChannels)>("XanSetAiChannels")(id, 1) == 0 &&
              h.fn<decltype(&XanSetAiSamplingClock)>("XanSetAiSamplingClock")(id, 100.0f) == 0 &&
              h.fn<decltype(&XanSetAiStopTrigger)>("XanSetAiStopTrigger")(id, 0) == 0 &&
              h.fn<decltype(&XanSetAiStopTimes)>("XanSetAiStopTimes")(id, 10) == 0 &&
              h.fn<decltype(&XanSetAiCallBackProc)>("XanSetAiCallBackProc")(id, onEvent, 0x20, &r) == 0;
     },
     [](const Test& h, short id) { return h.fn<decltype(&XanStartAi)>("XanStartAi")(id); },
     [](const Test& h, short id) { return h.fn<decltype(&XanStopAi)>("XanStopAi")(id); },
     [] { return halviksim::AdvanceTime("HVA1", 20 * 100); }},
    {"output", "DEMO0",
     [](const Test& h, short id, Restarts& r) {
       r.message = AOE_END;
       return h.fn<decltype(&XanSetAoChannels)>("XanSetAoChannels")(id, 1) == 0 &&
              h.fn<decltype(&XanSetAoSamplingData)>("XanSetAoSamplingData")(id, static_cast<LONG>(kWave.size()),
                                                                            kWave.data()) == 0 &&
              h.fn<decltype(&XanSetAoCallBackProc)>("XanSetAoCallBackProc")(id, onEvent, 0x20, &r) == 0;
     },
     [](const Test& h, short id) { return h.fn<decltype(&XanStartAo)>("XanStartAo")(id); },
     [](const Test& h, short id) { return h.fn<decltype(&XanStopAo)>("XanStopAo")(id); },
     nullptr},
};

// Runs one family's rows; a failed assertion ends only its own.
void RestartFromCallbackTest::run(const Family& family) {
  short id = -1;
  ASSERT_EQ(fn<decltype(&XanInit)>("XanInit")(family.road, &id), 0);
  Restarts r;
  ASSERT_TRUE(family.setUp(*this, id, r));
  r.again = [&] { return family.start(*this, id); };
  r.left = 2;
  ASSERT_EQ(family.start(*this, id), 0);
  // The first run's call restarts, so does the second's; the third's does not.
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    if (family.kick) {
      ASSERT_TRUE(within([&] { return r.calls.load() == call - 1; }));
      ASSERT_TRUE(family.kick());
    }
    ASSERT_TRUE(within([&] { return r.calls.load() >= call; }));
  }
  EXPECT_EQ(r.refused.load(), 0);
  // Its own worker cannot begin to watch while the callback still runs.
  EXPECT_LT(r.longestMs.load(), 1000) << "a restart waits for no worker";

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(family.stop(*this, id), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4)) << "a stop waits for no worker";
  const int calls = r.calls.load();
  ASSERT_EQ(family.start(*this, id), 0);
  if (family.kick) {
    ASSERT_TRUE(family.kick());
  }
  EXPECT_TRUE(within([&] { return r.calls.load() > calls; }));
  EXPECT_EQ(family.stop(*this, id), 0);
  EXPECT_EQ(fn<decltype(&XanExit)>("XanExit")(id), 0);
}

TEST_F(RestartFromCallbackTest, EachRestartIsWatchedAndTheCallerStopsAndStartsAfter) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(std::string(family.name) + " " + family.road);
    run(family);
  }
}

// A start and then a stop from the callback at a run's end leave the run
// stopped, the stop being the last word: the worker parks, so the caller's
// next start is taken up and watched.
TEST_F(RestartFromCallbackTest, AStartThenAStopFromTheCallbackLeaveTheRunStopped) {
  for (const Family& family : {kFamilies[2], kFamilies[3]}) {
    SCOPED_TRACE(family.name);
    short id = -1;
    ASSERT_EQ(fn<decltype(&XanInit)>("XanInit")(family.road, &id), 0);
    Restarts r;
    ASSERT_TRUE(family.setUp(*this, id, r));
    r.again = [&] {
      const LONG started = family.start(*this, id);
      return started != 0 ? started : family.stop(*this, id);
    };
    r.left = 1;
    for (int call = 1; call <= 2; ++call) {
      SCOPED_TRACE(call);
      ASSERT_EQ(family.start(*this, id), 0);
      if (family.kick) {
        ASSERT_TRUE(family.kick());
      }
      ASSERT_TRUE(within([&] { return r.calls.load() == call; }));
    }
    EXPECT_EQ(r.refused.load(), 0);
    EXPECT_EQ(family.stop(*this, id), 0);
    EXPECT_EQ(fn<decltype(&XanExit)>("XanExit")(id), 0);
  }
}

}  // namespace
