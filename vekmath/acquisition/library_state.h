// What the library keeps for the whole process: one object, made at its
// first use and never destroyed, so that the detach at process exit can
// still stop a run and close its device (the library stays mapped for the
// same reason, see CMakeLists.txt). Each part keeps its accessor, which
// hands out its member here.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "acquisition/library_lifecycle.h"
#include "acquisition/ring.h"
#include "acquisition/sampling_config.h"
#include "acquisition/selection.h"

namespace vekmath {

struct LibraryState {
  SelectionState selection;
  SamplingConfig config;
  Hooks hooks;
  // Its samples are left as the zero pages of static storage until a run
  // clears them, so the ring costs no memory before the first run.
  Ring ring;
  // StartSampling and the stop and close of a run (StopSampling, CloseBoard,
  // the detach), one at a time.
  std::mutex controlLock;

  // The objects of a part whose type only that part knows (a back end and
  // its state): made at their first use, kept with the rest.
  std::mutex keptLock;
  std::vector<std::shared_ptr<void>> kept;
};
LibraryState& Library();

// The one object of type T for the library, made at its first use and kept
// by the library state for the rest of the process.
template <typename T>
T& LibraryObject() {
  static T* const object = [] {
    auto owned = std::make_shared<T>();
    LibraryState& state = Library();
    std::lock_guard<std::mutex> guard(state.keptLock);
    state.kept.push_back(owned);
    return owned.get();
  }();
  return *object;
}

}  // namespace vekmath
