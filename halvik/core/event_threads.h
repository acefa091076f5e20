// The event threads of a device, seen as one list of slots so that closing
// ends every one of them the same way.
#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "device_record.h"

namespace halvik {

inline constexpr LONG kStatusThreadFailed = 10005;  // "Failed in the creation of the thread"

// Neither null nor -1 is a handle.
inline bool validHandle(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
// A wait that took the mutex, also from an owner that ended without giving it back.
inline bool taken(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

struct ThreadSlotView {
  HANDLE* thread;
  std::atomic<uint8_t>* run;
  HANDLE* done;  // may point at INVALID_HANDLE_VALUE
  HANDLE* wake;
  HANDLE* mutexA;  // null: the thread has none
  HANDLE* mutexB;
};

// In the order they are ended: analog input, its polling thread, analog
// output, counter channels 0 and 1, timers 0 and 1, the multi-function
// counter's event and time-up workers.
inline constexpr int kThreadSlotCount = 9;
std::array<ThreadSlotView, kThreadSlotCount> ThreadSlotsOf(DeviceRecord& record);

// The analog input's polling thread and the multi-function counter's two
// workers have no function slot of their own: they are numbered after them.
inline constexpr int kSlotAiPoll = kSlotCount;
inline constexpr int kSlotCntmEvent = kSlotCount + 1;
inline constexpr int kSlotCntmTimeUp = kSlotCount + 2;
// The fields of a function slot's thread, or of one numbered after them.
ThreadSlotView ThreadSlotOf(DeviceRecord& record, int slot);

// A thread's handle belongs to its record field: whoever takes it out, only
// while the field still holds it, closes it or hands it on, so a close that
// ends a worker and a start that finds it ended never both close it. True
// when this caller took it.
bool TakeThreadHandle(HANDLE* field, HANDLE thread);

// Whether the event thread in `field` still runs. One that has ended on a
// failure (the close sets the field to -1 itself) is closed and the field
// set to -1, so that the next start makes a new one in its place.
bool LiveThread(HANDLE* field);

// Ends the slot's thread when its handle is not -1: clears its run flag,
// wakes it, waits 1 ms at a time up to 1000 times, closes the handle and
// sets it to -1. A thread that ended has closed its own objects: their
// slots are set to -1 too. The calling thread's own slot is only told to
// end; its handle stays for the next start or close to wait on. False when
// the thread did not end (the detach waits for it) or its handle did not
// close.
bool EndEventThread(const ThreadSlotView& slot);
// Ends every slot's thread: 0, or 10004 when one did not end or its handle
// did not close (the others are still ended).
LONG EndEventThreads(DeviceRecord& record);

// Whether the calling thread is one of the record's event threads (the
// multi-function counter's workers included), as a callback's is. Known
// from the thread itself: the record's handle fields change under other
// threads' opens, starts and closes.
bool OnEventThreadOf(const DeviceRecord& record);
// Whether the calling thread is an event thread of any record.
bool OnAnEventThread();

// Marks the calling thread as an event thread of the record for the
// object's life; every event thread's body makes one before anything else.
class EventThreadMark {
 public:
  explicit EventThreadMark(const DeviceRecord& record);
  ~EventThreadMark();
  EventThreadMark(const EventThreadMark&) = delete;
  EventThreadMark& operator=(const EventThreadMark&) = delete;
};

}  // namespace halvik
