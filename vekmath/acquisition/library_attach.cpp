// What the library does when a process loads and unloads it.
#include <windows.h>

#include <platform/dllmain.h>

#include "acquisition/backend.h"
#include "acquisition/library_lifecycle.h"
#include "blocks/read_block.h"
#include "camera/connection.h"
#include "drawing/wave_graph.h"
#include "vekmath.h"

namespace vekmath {

void attachLibrary() {
  for (int32_t i = 0; i < registeredBackEnds(); ++i) registeredBackEnd(i).attach();
}

void detachLibrary() {
  // At process exit the window may be gone, so no redraw, and a thread that
  // does not end in time is left rather than waited for without end.
  if (stopAcquisition(kDetachJoinMs, false)) closeAcquisition(kDetachJoinMs);
  releaseWaveGraph();
  {
    // The camera's stream runs the library's frame callback: it ends here.
    CameraState& camera = cameraState();
    std::lock_guard<std::mutex> lock(camera.mutex);
    disconnectLocked(camera);
  }
  // A recording still on ends as EndRecord ends it, once no frame comes:
  // its video file gets its index and length, its frame times agree with
  // it, and its writer thread has ended before the library goes.
  if (cameraMarks().recording.load() != 0) EndRecord(0, 0, 0);
  for (int32_t i = 0; i < registeredBackEnds(); ++i) registeredBackEnd(i).detach();
  if (auto close = hooks().closeDebugOutput.load()) close();
}

}  // namespace vekmath

namespace {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) vekmath::attachLibrary();
  if (reason == DLL_PROCESS_DETACH) vekmath::detachLibrary();
  return TRUE;
}

}  // namespace

ORVANE_DLLMAIN(DllMain)
