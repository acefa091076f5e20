/*
 * Helpers for the NI-DAQmx back end: the process-lived state, whether the library is bound,
 * turning a failed call's code into a status text, building the analog channel string, and ending
 * the digital tasks.
 */
#include "backends/ni/ni_state.h"

#include <string>

#include "acquisition/library_object.h"
#include "backends/ni/status_texts.h"
#include "status/status_texts.h"

namespace vekmath {

NiState& niState() { return libraryObject<NiState>(); }

bool niDaqmxBound() { return niDaqmx().module.load() != nullptr; }

int32_t niFailure(int32_t code) {
  // An entry missing from the library is the library missing.
  if (code == kNiEntryMissing) {
    setOwnStatusText(code);
    return code;
  }
  char detail[daqmx::kErrorTextBytes] = {};
  // If the extended text cannot be fetched, the message is built with an empty detail rather than
  // with whatever was partly written.
  if (callNi<NiEntry::GetExtendedErrorInfo>(detail, static_cast<uint32_t>(sizeof detail)) != 0) detail[0] = '\0';
  // Ensures the text is terminated even when NI-DAQmx fills the whole buffer.
  detail[sizeof detail - 1] = '\0';
  setNiStatusText(code, detail);
  return code;
}

std::string niChannelString(const char* device, const int16_t* list, int32_t channels) {
  std::string text;
  for (int32_t i = 0; i < channels; ++i) {
    if (list[i] == 0) continue;
    if (!text.empty()) text += ',';
    text += device;
    // Entries are one-based: device "Dev2" with entry 3 gives "Dev2/ai2".
    text += "/ai" + std::to_string(list[i] - 1);
  }
  return text;
}

void clearDigitalTasks(NiState& s) {
  for (daqmx::TaskHandle* task : {&s.digitalOut, &s.digitalIn}) {
    if (*task == nullptr) continue;
    callNi<NiEntry::StopTask>(*task);
    // Clearing after stopping, then nulling the handle, lets a later call skip this task.
    callNi<NiEntry::ClearTask>(*task);
    *task = nullptr;
  }
}

}  // namespace vekmath
