// What each kind of parked worker is, a row a kind: the names its objects
// and trace lines carry, its error numbers, and its ways (parked_worker.h).
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

#include "parked_worker.h"

namespace halvik {

enum class WorkerKind : uint8_t { AiEvent, AiPoll, Ao, Counter, Timer };

inline constexpr WorkerTraits kWorkerKinds[] = {
    // The input's event thread: its fields stay for the close unless a
    // failure ended it; after a callback closed the device it goes on to
    // its next wait, which ends it; a start it has not armed for fails.
    {"AiEventThread", "XANAIEVENT%X", NameKey::TableIndex, "XANAIMUTEXA%X", "XANAIMUTEXB%X", "XANAIEVENTWAIT%X", 1, 2,
     3, 7, Watch::DriverWait, true, Cleared::AfterFailure, Cleared::AfterFailure, false, kStatusThreadFailed},
    // The input's polling thread: mutex C where the others have B, no
    // driver wait, no mutex A, no start line; C goes to -1 however it
    // ends, the wake event only after a failure.
    {"AiEventThread2", nullptr, NameKey::ThreadId, nullptr, "XANAIMUTEXC%X", "XANAIEVENT2WAIT%X", 0, 1, 2, 0,
     Watch::Rounds, false, Cleared::Always, Cleared::AfterFailure, true, kStatusThreadFailed},
    {"AoEventThread", "XANAOEVENT%X", NameKey::TableIndex, "XANAOMUTEXA%X", "XANAOMUTEXB%X", "XANAOEVENTWAIT%X", 1, 2,
     3, 7},
    {"CntEventThread", "XANCNTEVENT%X", NameKey::ThreadHandle, "XANCNTMUTEXA%X", "XANCNTMUTEXB%X", "XANCNTEVENTWAIT%X",
     2, 3, 3, 6},
    {"TmEventThread", "XANTMEVENT%X", NameKey::ThreadId, "XANTMMUTEXA%X", "XANTMMUTEXB%X", "XANTMEVENTWAIT%X", 2, 3, 3,
     6},
};

constexpr const WorkerTraits& TraitsOf(WorkerKind kind) { return kWorkerKinds[static_cast<int>(kind)]; }

// Each kind's row stands where its number says.
static_assert(std::size(kWorkerKinds) == 5);
static_assert(std::string_view(TraitsOf(WorkerKind::AiEvent).thread) == "AiEventThread" &&
              std::string_view(TraitsOf(WorkerKind::AiPoll).thread) == "AiEventThread2" &&
              std::string_view(TraitsOf(WorkerKind::Ao).thread) == "AoEventThread" &&
              std::string_view(TraitsOf(WorkerKind::Counter).thread) == "CntEventThread" &&
              std::string_view(TraitsOf(WorkerKind::Timer).thread) == "TmEventThread");

}  // namespace halvik
