/*
 * Keeps the handles of threads told to end in one process-wide list guarded by a mutex; the unload
 * takes the whole list out and waits on each thread in turn. All waits share one budget of
 * kStragglerWaitMs, counted from the first wait.
 */
#include "straggler_threads.h"

#include <platform/owned_handle.h>

#include <mutex>
#include <vector>

#include "library_state.h"

namespace halvik {

namespace {

constexpr DWORD kStragglerWaitMs = 10'000;

struct Stragglers {
  std::mutex lock;
  std::vector<plat::OwnedHandle> threads;
};
Stragglers& stragglers() { return LibraryObject<Stragglers>(); }

}  // namespace

void KeepStragglerThread(HANDLE thread) {
  if (thread == nullptr || thread == INVALID_HANDLE_VALUE) return;
  std::lock_guard<std::mutex> guard(stragglers().lock);
  stragglers().threads.emplace_back(thread);
}

void AwaitStragglerThreads() {
  std::vector<plat::OwnedHandle> threads;
  {
    std::lock_guard<std::mutex> guard(stragglers().lock);
    // The list is swapped out under the lock so the waits run without holding it; a thread kept
    // meanwhile lands in the fresh, empty list.
    threads.swap(stragglers().threads);
  }
  const DWORD start = GetTickCount();
  for (const plat::OwnedHandle& thread : threads) {
    // Unsigned subtraction stays right across a GetTickCount wrap. With 12000 ms already spent,
    // each remaining wait gets a timeout of 0, a mere poll.
    const DWORD spent = GetTickCount() - start;
    // A thread waiting on its own handle would never see it signalled, so the calling thread is
    // skipped.
    if (GetThreadId(thread.get()) != GetCurrentThreadId()) {
      WaitForSingleObject(thread.get(), spent < kStragglerWaitMs ? kStragglerWaitMs - spent : 0);
    }
  }
}

}  // namespace halvik
