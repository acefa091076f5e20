#include "backends/wdm/halvik_binding.h"

#include "acquisition/library_object.h"

namespace vekmath {

namespace {

// The table starts as the linked library's exports.
struct LinkedBinding {
  HalvikBinding table = linkedHalvik();
};

}  // namespace

HalvikBinding& halvik() { return libraryObject<LinkedBinding>().table; }

}  // namespace vekmath
