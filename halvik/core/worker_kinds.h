// What each kind of parked worker is, a row a kind: the names its objects
// and trace lines carry, its error numbers, and its ways (parked_worker.h).
// A field a row leaves out takes the default WorkerTraits gives it.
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
    {.thread = "AiEventThread", .ioEvent = "XANAIEVENT%X", .ioEventKey = NameKey::TableIndex,
     .mutexA = "XANAIMUTEXA%X", .mutexB = "XANAIMUTEXB%X", .waitEvent = "XANAIEVENTWAIT%X", .errorMutexA = 1,
     .errorMutexB = 2, .errorWaitEvent = 3, .errorPark = 7, .mutexesCleared = Cleared::AfterFailure,
     .eventsCleared = Cleared::AfterFailure, .endsWhenStoppedInFetch = false, .notWatchingInTime = kStatusThreadFailed},
    // The input's polling thread: mutex C where the others have B, no
    // driver wait, no mutex A, no start line; C goes to -1 however it
    // ends, the wake event only after a failure.
    {.thread = "AiEventThread2", .mutexB = "XANAIMUTEXC%X", .waitEvent = "XANAIEVENT2WAIT%X", .errorMutexB = 1,
     .errorWaitEvent = 2, .watch = Watch::Rounds, .tracesStart = false, .eventsCleared = Cleared::AfterFailure,
     .notWatchingInTime = kStatusThreadFailed},
    {.thread = "AoEventThread", .ioEvent = "XANAOEVENT%X", .ioEventKey = NameKey::TableIndex,
     .mutexA = "XANAOMUTEXA%X", .mutexB = "XANAOMUTEXB%X", .waitEvent = "XANAOEVENTWAIT%X", .errorMutexA = 1,
     .errorMutexB = 2, .errorWaitEvent = 3, .errorPark = 7},
    {.thread = "CntEventThread", .ioEvent = "XANCNTEVENT%X", .ioEventKey = NameKey::ThreadHandle,
     .mutexA = "XANCNTMUTEXA%X", .mutexB = "XANCNTMUTEXB%X", .waitEvent = "XANCNTEVENTWAIT%X", .errorMutexA = 2,
     .errorMutexB = 3, .errorWaitEvent = 3, .errorPark = 6},
    {.thread = "TmEventThread", .ioEvent = "XANTMEVENT%X", .ioEventKey = NameKey::ThreadId,
     .mutexA = "XANTMMUTEXA%X", .mutexB = "XANTMMUTEXB%X", .waitEvent = "XANTMEVENTWAIT%X", .errorMutexA = 2,
     .errorMutexB = 3, .errorWaitEvent = 3, .errorPark = 6},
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
