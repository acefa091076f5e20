#include "open_lock.h"

#include <algorithm>

#include "event_threads.h"
#include "library_state.h"

namespace halvik {

namespace {

bool closing(const LibraryState& state, uint16_t index) {
  return std::find(state.closing.begin(), state.closing.end(), index) != state.closing.end();
}

// A thread that a close under way is ending waits for no close: that close
// waits for it, and the one it would wait for may wait for that close in
// turn (two devices closed at once, each one's callback opening the other).
bool endedByACloseUnderWay(const LibraryState& state) {
  for (uint16_t index : state.closing)
    if (OnEventThreadOf(DeviceTable()[index])) return true;
  return false;
}

}  // namespace

bool TakeOpenLock(std::unique_lock<std::mutex>& lock, uint16_t index) {
  LibraryState& state = Library();
  lock.lock();
  while (closing(state, index)) {
    // Waiting would hold the close that ends this thread up to its bound
    // and leave the thread running past it.
    if (endedByACloseUnderWay(state)) {
      lock.unlock();
      return false;
    }
    state.closingChanged.wait(lock);
  }
  return true;
}

ClosingMark::ClosingMark(uint16_t index) : index_(index) {
  LibraryState& state = Library();
  state.closing.push_back(index);
  state.closingChanged.notify_all();  // a waiter on this record's thread gives way
}

ClosingMark::~ClosingMark() {
  LibraryState& state = Library();
  state.closing.erase(std::find(state.closing.begin(), state.closing.end(), index_));
  state.closingChanged.notify_all();
}

}  // namespace halvik
