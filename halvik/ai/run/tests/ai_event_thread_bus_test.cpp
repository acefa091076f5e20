// The event thread on the sibling libraries' roads, whose event wait
// answers at once when the run's events are already there.
#include <gtest/gtest.h>

#include <atomic>

#include "ai_wire.h"
#include "event_threads.h"
#include "halvik.h"
#include "support/fake_roads.h"

namespace {

using namespace halvik;
using namespace halvik::airun;
using halvik::testing::FakeRoads;
using halvik::testing::putAt;

std::atomic<int> gEnds{0};
void WINAPI onEvent(short, short message, short, LONG param, void*) {
  if (message == 0x1002 && param == 9) gEnds.fetch_add(1);
}

class AiEventThreadBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roads.addDevice(kBusVirtual, kBusVirtual);
    roads.addDevice(kBusAttached, kBusAttached);
  }
  void TearDown() override {
    for (DeviceRecord& r : DeviceTable()) EndEventThreads(r);
  }
  FakeRoads roads;
};

// The fake bus answers every call at once, the wait too; its fetch says
// the run ended with 9 scans.
TEST_F(AiEventThreadBusTest, AWaitAnsweredAtOnceStillDeliversTheRunsEventsAndParks) {
  roads.reply = [](unsigned char* bytes, DWORD size) {
    if (size != kFetchSizeVm && size != kFetchSizeBus) return;
    putAt(bytes, kBusMask, 4, 0x20);
    putAt(bytes, kBusFactor, 4, 0x20);
    putAt(bytes, kBusSampling, 4, 9);
    putAt(bytes, kBusEnd, 2, 1);
  };
  for (int16_t busKind : {kBusVirtual, kBusAttached}) {
    SCOPED_TRACE(busKind);
    const short id = busKind;
    ASSERT_EQ(XanSetAiCallBackProc(id, onEvent, 0x20, nullptr), 0);
    gEnds = 0;
    // The second start finds the thread parked by the first run's end.
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(XanStartAi(id), 0);
      for (int i = 0; i < 5000 && gEnds.load() < run; ++i) Sleep(1);
      ASSERT_EQ(gEnds.load(), run);
    }
  }
}

}  // namespace
