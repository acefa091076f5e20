/*
 * Turns the sweep-time text into a count of 1-ms samples, or into a problem text giving the
 * allowed range when the text holds no number or a value outside it.
 */
#include "sweep_span.h"

#include <cmath>

#include "core/toolkit.h"

namespace orvane::forms {

SweepSpan SweepSpanFor(const QString& sweepText) {
  SweepSpan span;
  const std::optional<double> seconds = core::ValIfInRange(sweepText.toStdString());
  // Text without a number becomes HUGE_VAL so the upper bound refuses it, and a NaN fails both
  // bounds; for example "2.5" gives 2500 samples.
  const double samples = seconds ? std::nearbyint(*seconds * 1000) : HUGE_VAL;
  if (samples >= 0 && samples <= kMostSweepSamples) {
    span.samples = core::CLng(*seconds * 1000);
  } else {
    span.problem = QStringLiteral("sweep time \"%1\" is out of range: 0 to %2 s")
                       .arg(sweepText)
                       .arg(kMostSweepSamples / 1000);
  }
  return span;
}

}  // namespace orvane::forms
