// The library's process state and the accessors of its parts.
#include "acquisition/library_state.h"

#include <new>
#include <utility>

namespace vekmath {

LibraryState& Library() {
  // Built in static storage and never destroyed: a static object would be
  // destroyed at exit before the detach that still works on it, and a
  // built object on the heap would touch every page of the ring.
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* const state = new (storage) LibraryState;
  return *state;
}

void keepLibraryObject(std::shared_ptr<void> object) {
  LibraryState& state = Library();
  std::lock_guard<std::mutex> guard(state.keptLock);
  state.kept.push_back(std::move(object));
}

SelectionState& selection() { return Library().selection; }
SamplingConfig& config() { return Library().config; }
Hooks& hooks() { return Library().hooks; }
Ring& ring() { return Library().ring; }
TriggerEvents& triggerEvents() { return Library().triggerEvents; }
WaveGraph& waveGraph() { return Library().waveGraph; }
DrawTarget& drawTarget() { return Library().drawTarget; }
GraphTable& graphTable() { return Library().graphTable; }
CameraState& cameraState() { return Library().camera; }

}  // namespace vekmath
