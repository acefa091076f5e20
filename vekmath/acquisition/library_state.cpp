// The library's process state and the accessors of its parts.
#include "acquisition/library_state.h"

#include <new>
#include <utility>

namespace vekmath {

LibraryState& library() {
  // Built in static storage and never destroyed: a static object would be
  // destroyed at exit before the detach that still works on it, and a
  // built object on the heap would touch every page of the ring.
  alignas(LibraryState) static unsigned char storage[sizeof(LibraryState)];
  static LibraryState* const state = new (storage) LibraryState;
  return *state;
}

void keepLibraryObject(std::shared_ptr<void> object) {
  LibraryState& state = library();
  std::lock_guard<std::mutex> guard(state.keptLock);
  state.kept.push_back(std::move(object));
}

SelectionState& selection() { return library().selection; }
SamplingConfig& config() { return library().config; }
Hooks& hooks() { return library().hooks; }
Ring& ring() { return library().ring; }
TriggerEvents& triggerEvents() { return library().triggerEvents; }
WaveGraph& waveGraph() { return library().waveGraph; }
DrawTarget& drawTarget() { return library().drawTarget; }
GraphTable& graphTable() { return library().graphTable; }
CameraState& cameraState() { return library().camera; }

}  // namespace vekmath
