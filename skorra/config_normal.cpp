// The normal sampling configuration: SkSetSamplingConfig and its read-back.
#include <iterator>

#include <skorradev.h>

#include "codes.h"
#include "config_clock.h"
#include "config_rules.h"
#include "convert.h"
#include "export_frame.h"
#include "request.h"

namespace skorra {
namespace {

// Range codes a channel of a normal configuration is checked against; checkChannelList receives
// the array with its element count from std::size, so the table can change length without touching
// the call.
constexpr uint32_t kNormalRanges[] = {
    1,        2,        4,        8,         16,        32,        64,        128,       256,
    512,      0x1000,   0x2000,   0x10000,   0x20000,   0x40000,   0x80000,   0x100000,  0x200000,
    0x400000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x80000000u};

// Every refusal in buildNormalRequest returns this one status, so a caller cannot tell which rule
// a record broke.
constexpr uint32_t kBad = SK_E_INVALID_CONFIG;

// Trigger mode 0x2000000 passes in every sampling mode before the switch. Otherwise mode 1 takes 1
// to 9, modes 2 and 8 take 1 to 0x1FFF0, mode 4 only 1, 2 or 9, and any other mode nothing. For
// example, mode 4 with trigger mode 5 is refused.
bool triggerModeAllowed(uint32_t mode, uint32_t tm) {
  if (tm == 0x2000000) return true;
  switch (mode) {
    case 1: return tm >= 1 && tm <= 9;
    case 2:
    case 8: return tm >= 1 && tm <= 0x1FFF0;
    case 4: return tm == 1 || tm == 2 || tm == 9;
    default: return false;
  }
}

// Rounds up for positive v: 1024 gives 1 and 1025 gives 2. Both callers pass a value already
// checked to be at least 1.
int64_t ceilDiv1024(int64_t v) { return (v + 1023) / 1024; }

// Memory-mode delay rules, with J = sample count / divisor and K = delay /
// divisor; `zeroDelay` is set when the delay is to be written back as 0.
bool memoryDelayOk(const SkSamplingConfig& c, bool& zeroDelay) {
  // A zero divisor is refused before either division.
  if (c.memoryDivisor == 0) return false;
  int64_t J = c.sampleCount / c.memoryDivisor;
  // Signed division truncates toward zero, so delay -2500 with divisor 1000 gives K = -2, and
  // delay 500 gives K = 0.
  int64_t K = static_cast<int64_t>(c.delay) / static_cast<int64_t>(c.memoryDivisor);
  // Divisors above 0x7FFFFFFF force K to 0, which sends trigger point 2 down the zero-delay
  // branch.
  if (c.memoryDivisor > 0x7FFFFFFFu) K = 0;
  // This cap on J holds for every trigger point, including 3, which adds no rule of its own here.
  if (J > 0x80000) return false;
  if (c.triggerPoint == 1) {
    // Trigger point 1 allows K from -0x7FC00 to 0x7FFFF. A negative K needs J of at least -K and J
    // + K between 1 and 0x40000.
    if (K < -0x7FC00 || K > 0x7FFFF) return false;
    if (K < 0) {
      if (J < -K || J + K < 1 || J + K > 0x40000) return false;
      // Worked case: J = 0x7FE00 and K = -0x40000 give J + K = 0x3FE00, which rounds up to
      // 0x40000. So -K may be at most 0x80000 - 0x40000 = 0x40000, and the record just passes.
      if (J > 0x7FC00 && -K > 0x80000 - 1024 * ceilDiv1024(J + K)) return false;
    } else if (K > 0) {
      if (J > 0x80000 - K) return false;
    }
  } else if (c.triggerPoint == 2) {
    // Trigger point 2 allows K from 0 to 0x40000. A positive K needs J above K with J - K at most
    // 0x7FC00, tightened by the rounded-up K when J exceeds 0x7FC00.
    if (K < 0 || K > 0x40000) return false;
    if (K > 0) {
      if (J <= K || J - K < 1 || J - K > 0x7FC00) return false;
      if (J > 0x7FC00 && J - K > 0x80000 - 1024 * ceilDiv1024(K)) return false;
    } else {
      // With K = 0 the raw sample count, not J, is capped. The delay is marked for write-back as 0
      // because K = 0 can come from a nonzero delay smaller than the divisor, such as 500 with
      // divisor 1000.
      if (c.sampleCount > 0x80000) return false;
      zeroDelay = true;
    }
  }
  return true;
}

}  // namespace

// Checks a normal record against the board and builds its request. The
// over-limit flags are computed here but only committed by the caller.
uint32_t buildNormalRequest(const SkSamplingConfig& c, const SkDeviceInfo& info, int n,
                            SkorradevSamplingRequest& req, uint32_t& overLimit, uint32_t& overLimitNoChannels,
                            bool& zeroDelay) {
  const uint32_t model = info.dw[SK_INFO_MODEL];
  const uint32_t clockType = info.dw[SK_INFO_CLOCK_TYPE];
  const uint32_t res = info.dw[SK_INFO_RESOLUTION];
  uint32_t max = channelMaximum(info, c.inputType);
  // A zero channel maximum refuses the input type outright; the SK_MAX_CHANNELS cap also bounds
  // the loop that fills req.channels below.
  if (max == 0) return kBad;
  if (c.channelCount < 1 || c.channelCount > max || c.channelCount > SK_MAX_CHANNELS) return kBad;
  // The mode must be exactly one of 1, 2, 4 or 8 and share a bit with the board's mode mask; mode
  // 3 can pass the mask test but fails the list.
  if ((c.mode & info.dw[SK_INFO_MODE_MASK]) == 0 || !(c.mode == 1 || c.mode == 2 || c.mode == 4 || c.mode == 8))
    return kBad;
  if (c.sampleCount < 1 || c.sampleCount > 0x40000000u || c.eventCount > c.sampleCount) return kBad;
  // In mode 8 a nonzero event count must satisfy isPowerOfTwoUpTo32768 unless the model is one of
  // those listed.
  if (c.mode == 8 && c.eventCount != 0 &&
      !isModel(model, {4564, 4587, 4597, 4636, 4637, 5048, 5049, 5063, 5064}) &&
      !isPowerOfTwoUpTo32768(c.eventCount))
    return kBad;
  const float f = c.frequency;
  // Accepts at least 0.01, exactly 0 or exactly -1. The test is written in negated form so that
  // NaN, which fails every comparison, is refused; the same holds for level1 below.
  if (!(f >= 0.01f || f == 0.0f || f == -1.0f)) return kBad;

  const uint32_t* periods = &info.dw[SK_INFO_PERIOD_ONE];
  // The over-limit flags are results, not refusals: a frequency above the limit still builds a
  // request. Only mode 1 on clock types 2 and 3 gets a second check with a channel count of 0;
  // elsewhere both flags are equal.
  overLimit = checkMaxFrequency(f, c.mode, clockType, c.channelCount, periods) != 0 ? 1 : 0;
  if (c.mode == 1 && (clockType == 2 || clockType == 3))
    overLimitNoChannels = checkMaxFrequency(f, c.mode, clockType, 0, periods) != 0 ? 1 : 0;
  else
    overLimitNoChannels = overLimit;

  if (!checkChannelList(c.channels, c.channelCount, max, info, kNormalRanges, std::size(kNormalRanges), false))
    return kBad;
  const uint32_t tm = c.triggerMode;
  if (!triggerModeAllowed(c.mode, tm)) return kBad;
  // The product is formed in 64 bits so that large counts cannot wrap below 0x8000.
  if (tm == 9 && c.mode == 2 && !isModel(model, {4504, 4529, 4533, 4591, 4594, 4638, 4639, 5065, 5066}) &&
      static_cast<uint64_t>(c.channelCount) * c.sampleCount < 0x8000)
    return kBad;
  if (!(c.level1 >= -10.0f && c.level1 <= 10.0f)) return kBad;

  uint32_t code1 = 0, code2 = 0;
  // On models 4518 and 4520 code1 is first set from range 0 and mode 2. It reaches the request
  // only for trigger modes 1 and 9, because the block below overwrites it.
  if (model == 4518 || model == 4520) code1 = voltToCode(c.level1, 0, 2, res, model);
  // Trigger modes 1 and 9 skip the trigger point, delay and level rules, so those fields go to the
  // driver as given and the delay is never zeroed.
  if (tm != 1 && tm != 9) {
    if (c.triggerPoint < 1 || c.triggerPoint > 3) return kBad;
    // Trigger point 3 with a trigger mode above 3, other than 0x2000000, needs 16 to 0x1FFF0 in
    // mode 2 and exactly 8 in any other mode.
    if (c.triggerPoint == 3 && tm > 3 && tm != 0x2000000) {
      if (c.mode == 2 ? (tm < 16 || tm > 0x1FFF0) : tm != 8) return kBad;
    }
    // The first channel's range serves trigger modes up to 3. Higher modes use the range of the
    // listed channel matching triggerChannel, which must be present.
    uint32_t triggerRange = c.channels[0].range;
    if (tm > 3) {
      int i = findChannel(c.channels, c.channelCount, c.triggerChannel);
      if (i < 0) return kBad;
      triggerRange = c.channels[i].range;
    }
    if (c.mode == 4) {
      if (!memoryDelayOk(c, zeroDelay)) return kBad;
    } else {
      // Both values are widened to signed 64 bits so the bound cannot wrap: with 100 samples, a
      // delay of -100 passes and -101 is refused.
      int64_t d = c.delay, s = c.sampleCount;
      if (d < -s || d > s) return kBad;
    }
    if (tm >= 4 && tm <= 8) {
      if (checkTriggerLevel(triggerRange, c.level1) != 0) return kBad;
      // Trigger modes 7 and 8 also check the second level and need level1 no higher than level2.
      if ((tm == 7 || tm == 8) && (checkTriggerLevel(triggerRange, c.level2) != 0 || c.level1 > c.level2))
        return kBad;
    }
    code1 = voltToCode(c.level1, triggerRange, c.mode, res, model);
    code2 = voltToCode(c.level2, triggerRange, c.mode, res, model);
  }
  if (f == 0.0f) {
    // Frequency 0 needs externalClock 1 or 2, and mode 1 with trigger mode 2 or 3 then also needs
    // clock type 1.
    if (c.externalClock != 1 && c.externalClock != 2) return kBad;
    if (c.mode == 1 && (tm == 2 || tm == 3) && clockType != 1) return kBad;
  }
  const uint32_t inputs = info.dw[SK_INFO_TRIGGER_INPUTS];
  if (tm == 3 && c.mode == 1 && inputs != 0) {
    // The limit is 2 to the power inputs - 1, so 4 inputs allow counts 1 to 8. From 33 inputs on
    // there is no upper limit, and a board reporting 0 inputs skips the test.
    uint64_t limit = inputs - 1 >= 32 ? UINT64_MAX : (1ull << (inputs - 1));
    if (c.triggerInputCount < 1 || c.triggerInputCount > limit) return kBad;
  }
  if ((tm == 2 || tm == 3) && c.triggerEdge != 1 && c.triggerEdge != 2) return kBad;
  uint32_t clock;
  if (!clockCodeOf(f, info.dw[SK_INFO_CLOCK_KIND], clock)) return kBad;

  // Zeroing first leaves every field and channel entry not set below at 0.
  req = SkorradevSamplingRequest{};
  req.head = static_cast<uint32_t>(n);
  req.channelCount = c.channelCount;
  for (uint32_t i = 0; i < c.channelCount; ++i) req.channels[i] = {c.channels[i].channel, c.channels[i].range};
  req.mode = c.mode;
  req.inputType = c.inputType;
  req.sampleCount = c.sampleCount;
  req.eventCount = c.eventCount;
  req.clockCode = clock;
  req.triggerPoint = c.triggerPoint;
  req.triggerMode = tm;
  // The caller's own record is changed only after the driver accepts this request.
  req.delay = zeroDelay ? 0 : c.delay;
  req.triggerChannel = c.triggerChannel;
  req.levelCode1 = code1;
  req.levelCode2 = code2;
  req.externalClock = c.externalClock;
  // reserved2100 is passed through without any check.
  req.unchecked = c.reserved2100;
  req.edgeSelection = c.triggerEdge;
  req.triggerInputs = c.triggerInputCount;
  req.memoryDivisor = c.memoryDivisor;
  return 0;
}

// Asks the driver for the configuration it holds for device d.n; the request carries only the
// device number. SkGetSamplingConfig and file sampling both take channels, ranges and counts from
// it.
uint32_t readNormalConfig(const Device& d, SkorradevSamplingRequest& out) {
  SkorradevSamplingRequest in{};
  in.head = static_cast<uint32_t>(d.n);
  return transactLocked(d.driver, SKDF_GET_CONFIG, &in, sizeof in, &out, sizeof out);
}

}  // namespace skorra

using namespace skorra;

// Validation comes first, so a refused record reaches neither the driver nor the slot. The
// over-limit flags and zeroDelay leave buildNormalRequest and are committed only after
// SKDF_SET_CONFIG succeeds.
DLL_EXPORT SkResult WINAPI SkSetSamplingConfig(HANDLE h, SkSamplingConfig* cfg) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(cfg) || !d.readInfo()) return d.status();
  SkorradevSamplingRequest req;
  uint32_t over = 0, overNoCh = 0;
  bool zeroDelay = false;
  uint32_t status = buildNormalRequest(*cfg, d.info, d.n, req, over, overNoCh, zeroDelay);
  if (status != 0) return status;
  SkorradevSamplingRequest reply;
  // One lock spans the driver request and the slot update that follows it.
  LockGuard guard;
  status = transact(d.driver, SKDF_SET_CONFIG, &req, sizeof req, &reply, sizeof reply);
  if (status != 0) return status;
  // Only an accepted configuration changes what the slot remembers.
  DeviceSlot& s = *d.slot;
  s.overLimit = over;
  s.overLimitNoChannels = overNoCh;
  s.lastLevel1 = cfg->level1;
  s.lastLevel2 = cfg->level2;
  s.lastFrequency = cfg->frequency;
  // The caller's record learns the zeroed delay, matching what the driver was sent.
  if (zeroDelay) cfg->delay = 0;
  return SK_SUCCESS;
}

// Most fields come back from the driver's copy. The frequency, however, is rebuilt from the clock
// code. Both levels are the values the last accepted SkSetSamplingConfig stored, not converted
// back from level codes.
DLL_EXPORT SkResult WINAPI SkGetSamplingConfig(HANDLE h, SkSamplingConfig* out) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(out) || !d.readInfo()) return d.status();
  SkorradevSamplingRequest r;
  uint32_t status = readNormalConfig(d, r);
  if (status != 0) return status;
  out->channelCount = r.channelCount;
  // All SK_MAX_CHANNELS entries are copied, not only channelCount of them.
  for (int i = 0; i < SK_MAX_CHANNELS; ++i) out->channels[i] = {r.channels[i].channel, r.channels[i].range};
  out->mode = r.mode;
  out->inputType = r.inputType;
  out->sampleCount = r.sampleCount;
  out->eventCount = r.eventCount;
  out->triggerPoint = r.triggerPoint;
  out->triggerMode = r.triggerMode;
  out->delay = r.delay;
  out->triggerChannel = r.triggerChannel;
  out->externalClock = r.externalClock;
  out->reserved2100 = r.unchecked;
  out->triggerEdge = r.edgeSelection;
  out->triggerInputCount = r.triggerInputs;
  out->memoryDivisor = r.memoryDivisor;
  LockGuard guard;
  DeviceSlot& s = *d.slot;
  out->frequency = readBackClockFrequency(s, r.clockCode, d.info.dw[SK_INFO_CLOCK_KIND]);
  out->level1 = s.lastLevel1;
  out->level2 = s.lastLevel2;
  return SK_SUCCESS;
}
