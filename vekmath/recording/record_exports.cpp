// The recording's exports: they switch the frame callback's recording on
// and off and read what it stamped. The acquisition's last status is not
// theirs: a video file that fails is the recording's own status.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "acquisition/ring.h"
#include "acquisition/sampling_config.h"
#include "blocks/read_block.h"
#include "camera/camera_state.h"
#include "recording/frame_time_file.h"
#include "recording/recording_state.h"
#include "recording/stills_folder.h"
#include "recording/video_file.h"
#include "vekmath.h"

namespace vekmath {
namespace {

std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// Whether a camera is connected, and its base folder then.
bool connectedBase(std::string& base) {
  CameraState& camera = cameraState();
  std::lock_guard<std::mutex> hold(camera.mutex);
  base = camera.baseFolder;
  return camera.connection != nullptr;
}

// Returns once a frame that saw the recording on has been queued for the
// video file and stamped, so that the file and the tables end on the same
// frame; the recording flag is off before.
void settleFrames(RecordingState& rec) { std::lock_guard<std::mutex> settled(rec.tables); }

int32_t storedBlocks() { return std::clamp(cameraMarks().blockCount.load(), 0, kBlockTimeEntries); }

}  // namespace
}  // namespace vekmath

using namespace vekmath;

DLL_EXPORT LONG WINAPI StartRecord(const char* videoPath, const char* secondText, const char* frameTimePath) {
  RecordingState& rec = recordingState();
  CameraState& camera = cameraState();
  CameraMarks& marks = cameraMarks();
  marks.recording.store(0);  // no frame of the recording before goes to the new file
  settleFrames(rec);
  rec.captureStopped.store(0);
  rec.status.store(OpenAviStream(videoPath, VideoFormat{camera.width, camera.height, camera.imageSize}));
  std::string base;
  const bool connected = connectedBase(base);
  {
    std::lock_guard<std::mutex> hold(rec.tables);
    rec.videoPath = text(videoPath);
    rec.secondText = text(secondText);
    rec.frameTimePath = text(frameTimePath);
    rec.stillsFolder = stillsFolderName(base);
  }
  if (connected) renewStillsFolder(base, camera.stillWindow);
  stopCamera();
  {
    std::lock_guard<std::mutex> hold(rec.tables);
    rec.clearTables();
    rec.skipCounter = rec.frameInterval.load();  // the first frame is written
  }
  camera.callbackEnabled.store(1);
  marks.recording.store(1);
  camera.previewDrawing.store(1);
  return runCamera();
}

DLL_EXPORT void WINAPI EndRecord(LONG keepCallback, LONG keepPreview, LONG) {
  RecordingState& rec = recordingState();
  CameraState& camera = cameraState();
  camera.callbackEnabled.store(keepCallback != 0 ? 1 : 0);
  camera.previewDrawing.store(keepPreview != 0 ? 1 : 0);
  // With no recording on there is nothing to end: the files of the last
  // one, which the caller may have rewritten since, and its status stay.
  if (cameraMarks().recording.exchange(0) == 0) return;
  rec.wait(100);
  settleFrames(rec);
  const WrittenFrames video = CloseAviStream();
  stopCamera();
  rec.wait(100);
  SamplingConfig& cfg = config();
  if (cfg.periodUs == 0) cfg.periodUs = 1;
  std::lock_guard<std::mutex> hold(rec.tables);
  // Placed before the cut, so the frames kept carry the positions they
  // would have had in a whole recording.
  rec.placeBeforeAcquisition(cfg.periodUs);
  if (video.refused) rec.keepFrames(video.count);
  if (video.refused || video.unfinished) rec.reportFailure(kVideoCutShort);
  if (!writeFrameTimeFile(rec.frameTimePath, rec.positions, rec.frameCount, rec.wait))
    rec.reportFailure(kFrameTimeFileNotWritten);
}

DLL_EXPORT void WINAPI EndRecordCAPTURE() { recordingState().captureStopped.store(1); }

DLL_EXPORT LONG WINAPI SetFrameInterval(LONG n) {
  recordingState().frameInterval.store(n);
  return n;
}

DLL_EXPORT LONG WINAPI SetManualMarks(LONG flag) {
  cameraMarks().paused.store(flag);
  return flag;
}

DLL_EXPORT LONG WINAPI SetCaptureMark(LONG position, LONG index, DWORD time) {
  ring().totalScans.store(position);
  if (index >= 0 && index < kBlockTimeEntries) {
    CameraMarks& marks = cameraMarks();
    marks.blockTimes[index] = time;
    marks.blockCount.store(index);
  }
  return index;
}

DLL_EXPORT LONG WINAPI GetCaptureCounts(LONG* frames, LONG* blocks) {
  const int32_t stamped = cameraMarks().blockCount.load();
  RecordingState& rec = recordingState();
  std::lock_guard<std::mutex> hold(rec.tables);
  if (frames != nullptr) *frames = rec.frameCount;
  if (blocks != nullptr) *blocks = stamped;
  return stamped;
}

DLL_EXPORT void WINAPI GetCaptureTimes(LONG* positions, LONG* blockTimes, double* frameTimes, LONG* grabbed) {
  RecordingState& rec = recordingState();
  std::lock_guard<std::mutex> hold(rec.tables);
  const size_t frames = static_cast<size_t>(rec.frameCount);
  if (positions != nullptr) std::memcpy(positions, rec.positions, frames * sizeof(LONG));
  if (frameTimes != nullptr) std::memcpy(frameTimes, rec.times, frames * sizeof(double));
  if (blockTimes != nullptr)
    std::memcpy(blockTimes, cameraMarks().blockTimes, static_cast<size_t>(storedBlocks()) * sizeof(LONG));
  if (grabbed != nullptr) *grabbed = cameraState().lastGrabbed.load();
}

DLL_EXPORT void WINAPI GetLastStatus(LONG* status) {
  if (status != nullptr) *status = recordingState().status.load();
}
