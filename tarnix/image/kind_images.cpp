/*
 * Holds one fixed array of driver blocks for each kind that has a board image, hands it out by
 * kind as a span, and zeroes it on request. The arrays are static, so anything written through one
 * span is what later KindImage calls for that kind return.
 */
#include "kind_images.h"

#include <cstring>

namespace tarnix {

namespace {

using xanconfig::DriverBlock;
using Kind = xanconfig::DnkConfigKind;

// Zero-initialised static storage: some 16 MB that no file of the library
// carries.
DriverBlock serialImage[1];
DriverBlock analogImage[33];
DriverBlock digitalImage[7];
DriverBlock gpibImage[4];
DriverBlock counterImage[6];
DriverBlock stepperImage[2];
DriverBlock comPortImage[1];
DriverBlock moduleImage[1];

// Ties each array's length to the NT row count of its kind's table entry, so a table that changes
// without its array fails to compile.
static_assert(std::size(analogImage) == xanconfig::kKinds[1].ntRows);
static_assert(std::size(digitalImage) == xanconfig::kKinds[2].ntRows);
static_assert(std::size(gpibImage) == xanconfig::kKinds[3].ntRows);
static_assert(std::size(counterImage) == xanconfig::kKinds[4].ntRows);
static_assert(std::size(stepperImage) == xanconfig::kKinds[5].ntRows);

}  // namespace

std::span<DriverBlock> KindImage(int32_t kind) {
  switch (static_cast<Kind>(kind)) {
    case Kind::Serial: return serialImage;
    case Kind::Analog: return analogImage;
    case Kind::Digital: return digitalImage;
    case Kind::Gpib: return gpibImage;
    case Kind::Counter: return counterImage;
    case Kind::Stepper: return stepperImage;
    case Kind::ComPort: return comPortImage;
    case Kind::Module: return moduleImage;
    // The WDM analog kind and any unknown kind get an empty span, which ClearKindImage then leaves
    // alone.
    default: return {};
  }
}

void ClearKindImage(int32_t kind) {
  std::span<DriverBlock> image = KindImage(kind);
  if (!image.empty()) std::memset(static_cast<void*>(image.data()), 0, image.size_bytes());
}

}  // namespace tarnix
