// The shared notification worker against a scripted family: its life from
// the first start over parking and waking to the close, wherever it waits,
// and the replacement of a worker that ended on a failure; a worker that goes
// by rounds, and one worker per device in the same slot.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "event_threads.h"
#include "parked_worker.h"
#include "support/fake_roads.h"
#include "worker_kinds.h"

namespace {

using namespace halvik;
using halvik::testing::FakeRoads;

constexpr WorkerTraits kTraits{"TestEventThread", "XANTESTEVENT%X", NameKey::ThreadHandle, "XANTESTMUTEXA%X",
                               "XANTESTMUTEXB%X", "XANTESTEVENTWAIT%X", 2, 3, 3, 6};

// Each completed wait fetches the next scripted answer.
class ScriptedFamily final : public WorkerFamily {
 public:
  ScriptedFamily() : WorkerFamily(kTraits) {}
  Armed arm(WorkerContext& c) const override {
    event.store(c.completion.overlapped.hEvent);
    completion.store(&c.completion);
    return Armed::Pending;
  }
  Fetched fetch(WorkerContext&) const override {
    fetches.fetch_add(1);
    if (HANDLE h = hold.load()) WaitForSingleObject(h, 5000);  // a callback that takes its time
    return next.load();
  }
  std::atomic<HANDLE> hold{nullptr};
  mutable std::atomic<HANDLE> event{nullptr};
  mutable std::atomic<Completion*> completion{nullptr};
  mutable std::atomic<int> fetches{0};
  std::atomic<Fetched> next{Fetched::Again};
};

constexpr int kSlot = kSlotCnt1;

class ParkedWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { roads.addDevice(5, kBusVirtual); }
  void TearDown() override { EndEventThreads(record()); }

  DeviceRecord& record() { return DeviceTable()[0]; }
  HANDLE thread() { return record().CntThread[1]; }
  WorkerSlot slot() { return WorkerSlot(0, kSlot); }

  // Bounded polls on what the worker does by itself.
  static bool within(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) Sleep(1);
    return done();
  }
  void start() {
    const uint32_t before = slot().arms();
    ASSERT_EQ(StartWorker(0, kSlot, family), 0);
    ASSERT_TRUE(within([&] { return slot().arms() != before; }));
  }
  // Completes the armed wait with the given answer.
  void complete(Fetched answer) {
    family.next = answer;
    const int before = family.fetches.load();
    SetEvent(family.event.load());
    ASSERT_TRUE(within([&] { return family.fetches.load() != before; }));
  }
  bool parked() { return slot().waitParked(kParkWaitMs); }

  FakeRoads roads;
  ScriptedFamily family;
};

TEST_F(ParkedWorkerTest, AParkedWorkerIsWokenByTheNextStartInsteadOfASecondOne) {
  start();
  HANDLE first = thread();
  complete(Fetched::Park);
  ASSERT_TRUE(parked());
  start();
  EXPECT_EQ(thread(), first);
  complete(Fetched::Again);  // waiting again, not parked
  WorkerSlot s = slot();
  EXPECT_FALSE(s.meetParked(60));
  EXPECT_EQ(s.startOrWake(family), kStatusWorkerBusy);
}

// The close must reach a worker in each of its waits, not only when parked.
TEST_F(ParkedWorkerTest, TheCloseEndsTheWorkerWhereverItWaits) {
  enum class Where { OnTheDriver, Parked, OnMutexA };
  for (Where where : {Where::OnTheDriver, Where::Parked, Where::OnMutexA}) {
    SCOPED_TRACE(static_cast<int>(where));
    start();
    WorkerSlot holder = slot();
    if (where == Where::Parked) {
      complete(Fetched::Park);
      ASSERT_TRUE(parked());
    }
    if (where == Where::OnMutexA) {
      ASSERT_TRUE(holder.takeMutexA(1000));
      SetEvent(family.event.load());  // the worker now waits for A
    }
    EXPECT_EQ(EndEventThreads(record()), 0);
    EXPECT_EQ(thread(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(record().MutexA[kSlot], INVALID_HANDLE_VALUE);
    EXPECT_EQ(record().CntWaitEvent[1], INVALID_HANDLE_VALUE);
  }
}

TEST_F(ParkedWorkerTest, AWorkerThatEndedOnAFailureIsReplacedByTheNextStart) {
  start();
  complete(Fetched::Failed);
  ASSERT_TRUE(within([&] { return WaitForSingleObject(thread(), 0) == WAIT_OBJECT_0; }));
  EXPECT_EQ(record().MutexB[kSlot], INVALID_HANDLE_VALUE);
  start();
  EXPECT_NE(WaitForSingleObject(thread(), 0), WAIT_OBJECT_0);
  complete(Fetched::Park);
  EXPECT_TRUE(parked());
}

// A close ending a worker (from a callback of another slot, say) and a
// start of that slot that finds it ended first both look at its handle: one
// closes it, the other leaves it, and the close answers 0. Each round lets
// the worker end while both wait for that.
TEST_F(ParkedWorkerTest, ACloseAndAStartThatFindAWorkerEndedCloseItsHandleOnce) {
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  family.hold.store(held);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ResetEvent(held);
    start();
    const HANDLE worker = thread();
    const int before = family.fetches.load();
    SetEvent(family.event.load());
    ASSERT_TRUE(within([&] { return family.fetches.load() != before; }));  // held in its fetch
    std::atomic<LONG> closed{-1};
    std::thread closer([&] { closed.store(EndEventThreads(record())); });
    ASSERT_TRUE(within([&] { return record().ThreadRun[kSlot].load() == 0; }));  // the close waits for it
    SetEvent(held);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (WaitForSingleObject(worker, 0) == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
    }
    slot().alive();  // as a start finds the slot
    closer.join();
    EXPECT_EQ(closed.load(), 0);
    EXPECT_EQ(thread(), INVALID_HANDLE_VALUE);
  }
  family.hold.store(nullptr);
  CloseHandle(held);
}

// A worker that goes by rounds has no mutex A: the stop goes out without
// it, and the worker still parks and is woken like the others.
class RoundsFamily final : public WorkerFamily {
 public:
  static constexpr WorkerTraits kRounds{"TestPollThread", nullptr, NameKey::ThreadId, nullptr, "XANTESTMUTEXC%X",
                                        "XANTESTEVENT2WAIT%X", 0, 1, 2, 0, Watch::Rounds, false};
  RoundsFamily() : WorkerFamily(kRounds) {}
  Armed arm(WorkerContext&) const override { return Armed::Failed; }
  Fetched fetch(WorkerContext&) const override {
    rounds.fetch_add(1);
    Sleep(1);
    return stop.load() ? Fetched::Park : Fetched::Again;
  }
  mutable std::atomic<int> rounds{0};
  std::atomic<bool> stop{false};
};

TEST_F(ParkedWorkerTest, AWorkerThatGoesByRoundsIsStoppedWithoutMutexAAndWokenForTheNextRun) {
  RoundsFamily rounds;
  WorkerSlot poll(0, kSlotAiPoll);
  ASSERT_EQ(StartWorker(0, kSlotAiPoll, rounds), 0);
  ASSERT_TRUE(within([&] { return rounds.rounds.load() > 0; }));
  HANDLE first = record().AiPollThread;
  EXPECT_FALSE(poll.takeMutexA(50));
  int stops = 0;
  EXPECT_EQ(poll.stopInWait([&] {
    ++stops;
    rounds.stop = true;
    return LONG{0};
  }),
            0);
  EXPECT_EQ(stops, 1);
  ASSERT_TRUE(poll.waitParked(kParkWaitMs));
  rounds.stop = false;
  const int before = rounds.rounds.load();
  ASSERT_EQ(StartWorker(0, kSlotAiPoll, rounds), 0);
  EXPECT_EQ(record().AiPollThread, first);
  EXPECT_TRUE(within([&] { return rounds.rounds.load() > before; }));
  EXPECT_EQ(EndEventThreads(record()), 0);
  EXPECT_EQ(record().AiPollThread, INVALID_HANDLE_VALUE);
}

// The input's polling thread by its own row: mutex C is -1 however the
// thread ends, so that no stop waits on a closed mutex.
TEST_F(ParkedWorkerTest, ThePollingThreadLeavesNoMutexCHoweverItEnds) {
  enum class End { Fails, ClosesItsDevice };
  struct EndingFamily final : WorkerFamily {
    explicit EndingFamily(End e) : WorkerFamily(TraitsOf(WorkerKind::AiPoll)), end(e) {}
    Armed arm(WorkerContext&) const override { return Armed::Failed; }
    Fetched fetch(WorkerContext& c) const override {
      if (end == End::Fails) return Fetched::Failed;
      EndEventThreads(c.record);  // as a callback of its round may
      return Fetched::Again;
    }
    End end;
  };
  for (End end : {End::Fails, End::ClosesItsDevice}) {
    SCOPED_TRACE(static_cast<int>(end));
    EndingFamily ending(end);
    ASSERT_EQ(StartWorker(0, kSlotAiPoll, ending), 0);
    ASSERT_EQ(WaitForSingleObject(record().AiPollThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(record().AiMutexC, INVALID_HANDLE_VALUE);
    EXPECT_EQ(EndEventThreads(record()), 0);
  }
}

TEST_F(ParkedWorkerTest, EachDeviceHasItsOwnWorkerInTheSameSlot) {
  roads.addDevice(6, kBusVirtual);
  DeviceRecord& second = DeviceTable()[1];
  ScriptedFamily other;
  start();
  ASSERT_EQ(StartWorker(1, kSlot, other), 0);
  ASSERT_TRUE(within([&] { return other.event.load() != nullptr; }));
  EXPECT_NE(second.CntThread[1], thread());
  EXPECT_NE(other.event.load(), family.event.load());
  EXPECT_NE(other.completion.load(), family.completion.load());  // a late completion writes into its own
  // Closing the first device leaves the second's worker to its run.
  EXPECT_EQ(EndEventThreads(record()), 0);
  const int before = other.fetches.load();
  other.next = Fetched::Park;
  SetEvent(other.event.load());
  ASSERT_TRUE(within([&] { return other.fetches.load() != before; }));
  EXPECT_TRUE(WorkerSlot(1, kSlot).waitParked(kParkWaitMs));
  EXPECT_EQ(family.fetches.load(), 0);
  EXPECT_EQ(EndEventThreads(second), 0);
}

// A worker still making its wait when the start gives up waiting: the start
// answers what the kind's row says, and the worker goes on to watch the run.
TEST_F(ParkedWorkerTest, AStartAnswersTheKindsStatusForAWorkerNotWatchingInTime) {
  for (LONG status : {kStatusWorkerBusy, kStatusThreadFailed}) {
    SCOPED_TRACE(status);
    WorkerTraits traits = kTraits;
    traits.notWatchingInTime = status;
    struct SlowFamily final : WorkerFamily {
      explicit SlowFamily(const WorkerTraits& t) : WorkerFamily(t) {}
      Armed arm(WorkerContext&) const override {
        WaitForSingleObject(go, INFINITE);
        return Armed::Pending;
      }
      Fetched fetch(WorkerContext&) const override { return Fetched::Again; }
      HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } slow(traits);
    const uint32_t before = slot().arms();
    EXPECT_EQ(StartWorker(0, kSlot, slow), status);
    SetEvent(slow.go);
    EXPECT_TRUE(within([&] { return slot().arms() != before; }));
    EXPECT_EQ(EndEventThreads(record()), 0);
    CloseHandle(slow.go);
  }
}

struct Got {
  short id, message, channel;
  LONG param;
  void* user;
};
std::vector<Got> gGot;
void WINAPI onEvent(short id, short message, short channel, LONG param, void* user) {
  gGot.push_back({id, message, channel, param, user});
}

TEST_F(ParkedWorkerTest, DeliveryCallsTheCallbackAndPostsOnlyToAWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ParkedWorkerTestWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const HWND none = reinterpret_cast<HWND>(INVALID_HANDLE_VALUE);
  int user = 0;
  struct Case {
    int16_t kind;
    HWND window;
    XanCallBack proc;
    size_t posts, calls;
  } cases[] = {
      {0, window, onEvent, 1, 0}, {0, nullptr, onEvent, 0, 0}, {0, none, onEvent, 0, 0},
      {1, window, onEvent, 0, 1}, {1, window, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    gGot.clear();
    record().NotifyKind[kSlot] = c.kind;
    record().NotifyWindow[kSlot] = c.window;
    record().CallbackProc[kSlot] = c.proc;
    record().CallbackParam[kSlot] = &user;
    Deliver(record(), kSlot, "TestEventThread", 0x1041, "XANM_CNTE_END", 1, -7, (1 << 16) | 5);
    MSG m{};
    size_t posts = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ++posts;
      EXPECT_EQ(m.message, 0x1041u);
      EXPECT_EQ(m.wParam, static_cast<WPARAM>((1 << 16) | 5));
      EXPECT_EQ(m.lParam, -7);
    }
    EXPECT_EQ(posts, c.posts);
    ASSERT_EQ(gGot.size(), c.calls);
    if (c.calls == 1) {
      EXPECT_EQ(gGot[0].id, 5);
      EXPECT_EQ(gGot[0].channel, 1);
      EXPECT_EQ(gGot[0].param, -7);
      EXPECT_EQ(gGot[0].user, &user);
    }
  }
  DestroyWindow(window);
}

}  // namespace
