/*
 * Stands in for Halvik by writing its own functions into the library's Halvik table, each of which
 * logs its call into one shared DeviceState under a mutex and answers from the test's Script. A
 * count query advances the simulated sampling by scansPerQuery and a status query by
 * scansPerStatusQuery, until the scripted stop trigger ends the run; fetches hand back rawCount
 * values by absolute scan index. HalvikDouble's constructor saves the table in use and resets the
 * state, and its destructor puts the saved table back.
 */
#include "support/halvik_double.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vekmath {

// The test program has no Halvik of its own: a test that drives a WDM board
// installs the double.
HalvikBinding linkedHalvik() { return {}; }

}  // namespace vekmath

namespace wdmtest {
namespace {

// Each entry reads and writes this only while holding lock; bit 1 of status is the running bit,
// and fetched never passes sampled.
struct DeviceState {
  std::mutex lock;
  Script script;
  std::vector<std::string> calls;
  short channels = 0;
  bool running = false;
  int64_t sampled = 0;  // scans since the start
  int64_t fetched = 0;
  int statusQueries = 0;
  LONG status = 0;
};

DeviceState& dev() {
  // Created on first use and never deleted.
  static DeviceState* state = new DeviceState;
  return *state;
}

// Short and LONG arguments also land here as doubles; %g keeps six significant digits, so 501250
// logs as "501250" but 1234567 would log as "1.23457e+06".
std::string format(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
std::string format(const char* v) { return v; }
std::string format(HWND v) { return std::to_string(reinterpret_cast<intptr_t>(v)); }

// Logs the call; the scripted refusal when it is this entry's turn.
template <typename... A>
LONG record(const char* name, A... args) {
  // The fold puts a comma before every argument but the first: record("XanInit", "XAN001") logs
  // "XanInit(XAN001)". Callers hold the lock.
  std::string line = std::string(name) + "(";
  const char* separator = "";
  ((line += separator + format(args), separator = ","), ...);
  dev().calls.push_back(line + ")");
  return dev().script.failing == name ? dev().script.failCode : 0;
}

#define LOCKED std::lock_guard<std::mutex> guard(dev().lock)

// Neither locks nor logs; the caller's buffer must hold 256 bytes.
LONG WINAPI getErrorString(LONG code, char* text) {
  std::snprintf(text, 256, "%s", textOf(code).c_str());
  return 0;
}

LONG WINAPI init(const char* name, short* id) {
  LOCKED;
  *id = -1;
  if (LONG r = record("XanInit", name); r != 0) return r;
  const std::vector<Device>& devices = dev().script.devices;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].name == name && devices[i].opens) {
      *id = static_cast<short>(i + 1);
      return 0;
    }
  }
  return kUnknownDevice;
}

LONG WINAPI queryDeviceName(short index, char* name, char* model) {
  LOCKED;
  if (LONG r = record("XanQueryDeviceName", index); r != 0) return r;
  const std::vector<Device>& devices = dev().script.devices;
  // Unlike the id, the index here is 0-based.
  if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) return kNoSuchIndex;
  std::snprintf(name, 256, "%s", devices[index].name.c_str());
  std::snprintf(model, 256, "%s", devices[index].model.c_str());
  return 0;
}

LONG WINAPI setAiChannels(short id, short channels) {
  LOCKED;
  dev().channels = channels;
  return record("XanSetAiChannels", id, channels);
}

LONG WINAPI startAi(short id) {
  LOCKED;
  if (LONG r = record("XanStartAi", id); r != 0) return r;
  DeviceState& d = dev();
  // Status becomes exactly the running bit, so faults from an earlier run are gone, and the
  // counters start over.
  d.running = true;
  d.status = 1;
  d.sampled = d.fetched = 0;
  d.statusQueries = 0;
  return 0;
}

LONG WINAPI stopAi(short id) {
  LOCKED;
  dev().running = false;
  // Only the running bit is cleared; fault bits stay for the next start to see.
  dev().status &= ~LONG{1};
  return record("XanStopAi", id);
}

// The scans a running input samples meanwhile, up to its stop trigger.
void sample(DeviceState& d, LONG scans) {
  if (!d.running) return;
  d.sampled += scans;
  // With stopAfterScans 250 and 50 scans per query, the fifth query reaches 250 and ends the run;
  // later queries add nothing because running is false.
  if (d.script.stopAfterScans >= 0 && d.sampled >= d.script.stopAfterScans) {
    d.sampled = d.script.stopAfterScans;
    d.running = false;
    d.status &= ~LONG{1};
  }
}

LONG WINAPI getAiStatus(short id, LONG* status) {
  LOCKED;
  DeviceState& d = dev();
  sample(d, d.script.scansPerStatusQuery);
  // faultAfterQueries -1 never matches, since the first query counts 1. The fault status replaces
  // the whole word, dropping the running bit.
  if (d.running && ++d.statusQueries == d.script.faultAfterQueries) {
    d.running = false;
    d.status = d.script.faultStatus;
  }
  *status = d.status;
  // The status is written even when the scripted refusal is returned.
  return record("XanGetAiStatus", id);
}

// Scans sampled and not yet fetched.
LONG WINAPI getAiSamplingCount(short id, LONG* count) {
  LOCKED;
  DeviceState& d = dev();
  sample(d, d.script.scansPerQuery);
  *count = static_cast<LONG>(d.sampled - d.fetched);
  return record("XanGetAiSamplingCount", id);
}

LONG WINAPI getAiSamplingData(short id, LONG* scans, LONG* data) {
  LOCKED;
  DeviceState& d = dev();
  const LONG asked = *scans;
  if (LONG r = record("XanGetAiSamplingData", id, asked); r != 0) return r;
  // Asked 501250 with 600000 unfetched delivers 501250. Data is scan-major: data[s * channels +
  // ch].
  const int64_t n = std::min<int64_t>({asked, d.sampled - d.fetched, d.script.deliverAtMost});
  for (int64_t s = 0; s < n; ++s) {
    for (int32_t ch = 0; ch < d.channels; ++ch) data[s * d.channels + ch] = rawCount(d.fetched + s, ch);
  }
  d.fetched += n;
  *scans = static_cast<LONG>(n);
  return 0;
}

}  // namespace

// The counters are left for startAi to reset; only the script, log, running flag and status start
// clean.
HalvikDouble::HalvikDouble() : saved_(vekmath::halvik()) {
  {
    LOCKED;
    DeviceState& d = dev();
    d.script = Script{};
    d.calls.clear();
    d.running = false;
    d.status = 0;
  }
  vekmath::HalvikBinding& t = vekmath::halvik();
  t.XanGetErrorString = getErrorString;
  t.XanInit = init;
  t.XanQueryDeviceName = queryDeviceName;
  t.XanSetAiChannels = setAiChannels;
  t.XanStartAi = startAi;
  t.XanStopAi = stopAi;
  t.XanGetAiStatus = getAiStatus;
  t.XanGetAiSamplingCount = getAiSamplingCount;
  t.XanGetAiSamplingData = getAiSamplingData;
  // These entries only log and return the scripted answer.
  t.XanExit = [](short id) WINAPI -> LONG { LOCKED; return record("XanExit", id); };
  t.XanResetDevice = [](short id) WINAPI -> LONG { LOCKED; return record("XanResetDevice", id); };
  t.XanResetAiMemory = [](short id) WINAPI -> LONG { LOCKED; return record("XanResetAiMemory", id); };
  t.XanResetAiStatus = [](short id) WINAPI -> LONG {
    LOCKED;
    // Keeps the running bit and clears every fault bit.
    dev().status &= LONG{1};
    return record("XanResetAiStatus", id);
  };
  t.XanSetAiChannelSequence = [](short id, short i, short ch) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiChannelSequence", id, i, ch);
  };
  t.XanSetAiMemoryType = [](short id, short v) WINAPI -> LONG { LOCKED; return record("XanSetAiMemoryType", id, v); };
  t.XanSetAiClockType = [](short id, short v) WINAPI -> LONG { LOCKED; return record("XanSetAiClockType", id, v); };
  t.XanSetAiSamplingClock = [](short id, float v) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiSamplingClock", id, v);
  };
  t.XanSetAiScanClock = [](short id, float v) WINAPI -> LONG { LOCKED; return record("XanSetAiScanClock", id, v); };
  t.XanSetAiStartTrigger = [](short id, short v) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiStartTrigger", id, v);
  };
  t.XanSetAiStopTrigger = [](short id, short v) WINAPI -> LONG { LOCKED; return record("XanSetAiStopTrigger", id, v); };
  t.XanSetAiStopLevel = [](short id, short ch, LONG level, short dir) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiStopLevel", id, ch, level, dir);
  };
  t.XanSetAiStopTimes = [](short id, LONG v) WINAPI -> LONG { LOCKED; return record("XanSetAiStopTimes", id, v); };
  t.XanSetAiStopDelayTimes = [](short id, LONG v) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiStopDelayTimes", id, v);
  };
  t.XanSetAiEvent = [](short id, HWND w, LONG mask) WINAPI -> LONG {
    LOCKED;
    return record("XanSetAiEvent", id, w, mask);
  };
  t.XanSetAiRepeatTimes = [](short id, LONG v) WINAPI -> LONG { LOCKED; return record("XanSetAiRepeatTimes", id, v); };
}

HalvikDouble::~HalvikDouble() { vekmath::halvik() = saved_; }

// Returned without the lock, so the script is set before the calls that read it.
Script& HalvikDouble::script() { return dev().script; }

std::vector<std::string> HalvikDouble::calls() const {
  LOCKED;
  return dev().calls;
}

void HalvikDouble::clearCalls() {
  LOCKED;
  dev().calls.clear();
}

}  // namespace wdmtest
