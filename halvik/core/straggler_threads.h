// Threads of the library that a close told to end but that did not end
// within the close's wait: a callback still running, a thread the machine
// has not scheduled yet. The close answers as it always has. Each such
// thread holds the library mapped until it has ended (it was started with
// PLAT_THREAD_HOLDS_LIBRARY), whatever unloads it; an unload's detach
// still waits for them, so that a load that follows attaches afresh once
// they have left the library's state. At process end nothing waits.
#pragma once
#include <windows.h>

namespace halvik {

// Takes over the handle of a thread that has been told to end.
void KeepStragglerThread(HANDLE thread);

// Waits until every kept thread other than the calling one has ended (each
// is only finishing its way out: its own waits are bounded) and closes
// their handles. The wait is bounded too, far beyond any such way out; a
// thread still running after it (a callback that blocks) keeps the library
// mapped by its hold. The calling thread is the one whose end gave the
// library's last hold back, when the unload waited for it.
void AwaitStragglerThreads();

}  // namespace halvik
