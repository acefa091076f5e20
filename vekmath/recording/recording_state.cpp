/*
 * Applies the recording's table rules to the one library-wide RecordingState. stamp appends frames
 * and back-fills runs of repeated positions, keepFrames and clearTables cut or empty the tables,
 * and placeBeforeAcquisition rewrites the leading zero positions.
 */
#include "recording/recording_state.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "acquisition/library_object.h"

namespace vekmath {
namespace {

int32_t saturated(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

RecordingState& recordingState() { return libraryObject<RecordingState>(); }

void RecordingState::reportFailure(int32_t failure) {
  int32_t none = 0;
  // Succeeds only while status is 0, so the first failure reported stays.
  status.compare_exchange_strong(none, failure);
}

void RecordingState::keepFrames(int32_t frames) { frameCount = std::clamp(frames, 0, frameCount); }

void RecordingState::clearTables() {
  std::memset(positions, 0, sizeof(positions));
  std::memset(times, 0, sizeof(times));
  frameCount = 0;
  lastPosition = 0;
  repeatCount = 0;
}

bool RecordingState::stamp(int32_t position, double time) {
  if (frameCount < 0 || frameCount >= kFrameEntries) return false;
  positions[frameCount] = position;
  times[frameCount] = time;
  if (frameCount == 0) {
    repeatCount = 0;
  } else if (position == lastPosition) {
    ++repeatCount;
  } else if (repeatCount > 0) {
    // For positions 10, 10, 10, then 40: repeatCount is 2 and step is (40 - 10) / 3 = 10, so the
    // two repeats become 20 and 30.
    const int64_t step = (int64_t{position} - lastPosition) / (repeatCount + 1);
    for (int32_t back = 1; back <= repeatCount; ++back) positions[frameCount - back] = saturated(position - back * step);
    repeatCount = 0;
  }
  lastPosition = position;
  ++frameCount;
  return true;
}

void RecordingState::placeBeforeAcquisition(int32_t periodUs) {
  int32_t last = std::min(frameCount, kFrameEntries) - 1;
  while (last >= 0 && positions[last] != 0) --last;
  if (last < 0 || periodUs == 0) return;
  // A periodUs of 1000 gives 1000 scans a second and a step of -100, so frames up to the last zero
  // read ..., -200, -100, 0.
  const int64_t step = -((1000000 / periodUs) / 10);
  for (int32_t back = 0; back <= last; ++back) positions[last - back] = saturated(back * step);
}

}  // namespace vekmath
