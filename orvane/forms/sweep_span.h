// The plot's span for the sweep-time box: seconds as a count of the run's
// 1-ms samples. The processing library sizes its sample ring from the span
// and keeps it for the next set-up, so a span the ring cannot hold would
// fail this run's start and every start after it: such a sweep is refused
// by name before the run touches the library.
#pragma once
#include <QString>

#include <cstdint>

namespace orvane::forms {

// The processing library's ring capacity in samples: 16,000 s of 1 ms.
inline constexpr int32_t kMostSweepSamples = 16000000;

struct SweepSpan {
  int32_t samples = 0;  // 0: the library spans one block
  QString problem;      // empty when the sweep can be used
};

SweepSpan SweepSpanFor(const QString& sweepText);

}  // namespace orvane::forms
