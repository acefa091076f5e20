// The output's row of the parked worker: how its worker hands the
// driver the wait and reads and dispatches the output's events.
#pragma once
#include "parked_worker.h"

namespace halvik::aoio {

const WorkerFamily& AoWorkerFamily();

}  // namespace halvik::aoio
