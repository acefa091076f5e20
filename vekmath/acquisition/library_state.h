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
#include "acquisition/library_object.h"
#include "acquisition/ring.h"
#include "acquisition/sampling_config.h"
#include "acquisition/selection.h"
#include "camera/camera_state.h"
#include "drawing/draw_target.h"
#include "drawing/graph_table.h"
#include "drawing/wave_graph.h"
#include "triggers/trigger_events.h"

namespace vekmath {

struct LibraryState {
  SelectionState selection;
  SamplingConfig config;
  Hooks hooks;
  // Its samples, and the event window, are left as the zero pages of static
  // storage until a run writes them, so they cost no memory before it.
  Ring ring;
  uint16_t eventWindow[kEventWindowCapacity];
  // StartSampling and the stop and close of a run (StopSampling, CloseBoard,
  // the detach), one at a time.
  std::mutex controlLock;
  TriggerEvents triggerEvents;
  WaveGraph waveGraph;
  DrawTarget drawTarget;
  GraphTable graphTable;
  CameraState camera;

  // What libraryObject made.
  std::mutex keptLock;
  std::vector<std::shared_ptr<void>> kept;
};
LibraryState& library();

}  // namespace vekmath
