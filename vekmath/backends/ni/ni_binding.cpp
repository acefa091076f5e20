/*
 * Returns the NiDaqmxBinding kept by libraryObject.
 */
#include "backends/ni/ni_binding.h"

#include "acquisition/library_object.h"

namespace vekmath {

NiDaqmxBinding& niDaqmx() { return libraryObject<NiDaqmxBinding>(); }

}  // namespace vekmath
