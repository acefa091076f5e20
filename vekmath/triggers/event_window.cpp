// The trigger events over the process ring: the passes the acquisition
// thread takes in, and the block reader's way to the event windows.
#include "acquisition/library_state.h"
#include "acquisition/ring.h"
#include "triggers/trigger_events.h"

namespace vekmath {

void appendPass(int32_t channels, int32_t scans, bool detect) {
  Ring& r = ring();
  TriggerEvents& events = triggerEvents();
  const int32_t before = r.writeIndex.load();
  // The window handed out last lies in the ring's previous lap now.
  if (r.append(channels, scans)) events.onWrap();
  // After the step the pass's data sits at ring positions below the
  // length, where the detector reads it.
  if (detect && scans >= 1) {
    events.detectAndComplete(r.samples, r.length.load(), before, r.writeIndex.load(), scans,
                             r.wrappedForEvents.load() != 0, r.written.load());
  }
}

TakenEvent takeNextEventWindow(uint16_t* dest, std::size_t capacity) {
  Ring& r = ring();
  return triggerEvents().take(r.samples, r.length.load(), dest, capacity);
}

uint16_t* eventWindowBuffer() { return library().eventWindow; }

}  // namespace vekmath
