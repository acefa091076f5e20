// Registrations the notification worker acts on.
#include "codes.h"
#include "export_frame.h"
#include "request.h"

using namespace skorra;

// The worker reads these fields live, so they are atomics; the lock only keeps two setters apart,
// and each store becomes visible on its own.
DLL_EXPORT SkResult WINAPI SkSetMessage(HANDLE h, HWND window, uint32_t message, uint32_t highWord) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found()) return d.status();
  d.slot->messageWindow = window;
  d.slot->message = message;
  d.slot->messageHighWord = highWord;
  return SK_SUCCESS;
}

// Clearing the window to null and the message words to 0 leaves the slot with no message
// registration.
DLL_EXPORT SkResult WINAPI SkKillMessage(HANDLE h) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found()) return d.status();
  d.slot->messageWindow = nullptr;
  d.slot->message = 0;
  d.slot->messageHighWord = 0;
  return SK_SUCCESS;
}

DLL_EXPORT SkResult WINAPI SkSetMaskMessage(HANDLE h, uint32_t mask) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found()) return d.status();
  d.slot->messageMask = mask;
  return SK_SUCCESS;
}

// d.buffer refuses a null mask pointer with its own status before the mask is read.
DLL_EXPORT SkResult WINAPI SkGetMaskMessage(HANDLE h, uint32_t* mask) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found() || !d.buffer(mask)) return d.status();
  *mask = d.slot->messageMask;
  return SK_SUCCESS;
}

// The driver is asked first, and the event, callback and data are stored only when it returns 0. A
// refused request leaves the earlier registration in place, and the driver's status goes back to
// the caller unchanged.
DLL_EXPORT SkResult WINAPI SkSetExIntEvent(HANDLE h, uint32_t value, HANDLE event, SkCompletionCallback callback,
                                           void* data) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found()) return d.status();
  Dwords<2> req;
  req.in[0] = static_cast<uint32_t>(d.n);
  req.in[1] = value;
  uint32_t status = req.send(d.driver, SKDF_SET_EXINT_EVENT);
  if (status != 0) return status;
  d.slot->exIntEvent = event;
  d.slot->exIntCallback = callback;
  d.slot->exIntData = data;
  return SK_SUCCESS;
}

// The same order applies here: the registration is cleared only after the driver accepts the kill
// request.
DLL_EXPORT SkResult WINAPI SkKillExIntEvent(HANDLE h) {
  LockGuard guard;
  ExportFrame d(h);
  if (!d.found()) return d.status();
  uint32_t status = simpleRequest(d, SKDF_KILL_EXINT_EVENT, 2);
  if (status != 0) return status;
  d.slot->exIntEvent = nullptr;
  d.slot->exIntCallback = nullptr;
  d.slot->exIntData = nullptr;
  return SK_SUCCESS;
}
