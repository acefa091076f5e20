// The back end of the codes that are accepted without a device: the
// interface's defaults, nothing more.
#include "backends/none/none_backend.h"

#include "acquisition/backend.h"
#include "acquisition/library_object.h"

namespace vekmath {
namespace {

class NoBackEnd final : public BackEnd {};

}  // namespace

// Kept for the process, like every back end, so that the detach at process
// exit can still stop and close it.
BackEnd& noBackEnd() { return libraryObject<NoBackEnd>(); }

}  // namespace vekmath
