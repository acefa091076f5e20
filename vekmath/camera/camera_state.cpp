/*
 * Start, stop and release steps for the camera connection; the Locked forms expect the mutex held,
 * while runCamera and stopCamera take it themselves.
 */
#include "camera/camera_state.h"

#include "camera/connection.h"

namespace vekmath {

void disconnectLocked(CameraState& state) {
  // Cleared even with no connection, so the flag is off after any disconnect.
  state.callbackEnabled = 0;
  if (!state.connection) return;
  state.connection->Stop();
  state.connection.reset();
}

LONG runLocked(CameraState& state) {
  if (!state.connection) return E_POINTER;
  return state.connection->Run(BufferCB) ? S_OK : E_FAIL;
}

LONG runCamera() {
  CameraState& state = cameraState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return runLocked(state);
}

void stopCamera() {
  CameraState& state = cameraState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.connection) state.connection->Stop();
}

}  // namespace vekmath
