// The start of a counter channel's or a timer's run, whose start request is
// a row: the request goes out once the unit's worker has parked (see
// StartWorker), and a refused request keeps the end line it traced.
#pragma once
#include <windows.h>

#include <initializer_list>

#include "export_frame.h"
#include "parked_worker.h"
#include "setting_rows.h"

namespace halvik {

inline LONG StartRowWorker(ExportFrame& frame, const rows::Row& request, std::initializer_list<rows::Arg> args,
                           int slot, const WorkerFamily& family) {
  bool refused = false;
  const LONG status = StartWorker(frame.index(), slot, family, [&] {
    const LONG sent = rows::Send(frame, request, args);
    refused = sent != 0;
    return sent;
  });
  return refused ? status : frame.end(status);
}

}  // namespace halvik
