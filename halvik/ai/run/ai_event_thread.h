// The analog input's event thread as a row of the parked worker: how it
// hands the driver its wait, and reads and raises the input's events.
#pragma once
#include "parked_worker.h"

namespace halvik::airun {

const WorkerFamily& AiEventFamily();

}  // namespace halvik::airun
