// The multi-function counter's event worker: it waits on the driver for
// events, reads the whole event record and hands each event to its window
// and its callback, count-ups first, then counter errors, carries and
// borrows, and timer events.
#include <windows.h>
#include <outside/halvikdrv.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cntm_frame.h"
#include "cntm_worker_body.h"

namespace halvik::mcnt {

namespace {

namespace drv = halvikdrv;
namespace rec = halvikdrv::cntm;

// Channel c of a count-up arrives as message 0x1070 + c, e.g. 0x1073 for channel 3.
constexpr UINT kCountUpMessage = 0x1070;  // + channel
constexpr UINT kTimerMessage = 0x1090;
constexpr UINT kErrorMessage = 0x1091;
constexpr UINT kCarryBorrowMessage = 0x1092;

// wParam as the window receives it: 32 bits, then widened.
WPARAM packed(int32_t low, int32_t high) {
  // low keeps only 16 bits and high fills the upper 16, so packed(2, 5) is 0x00050002.
  return static_cast<uint32_t>(static_cast<uint16_t>(low)) | (static_cast<uint32_t>(high) << 16);
}

class EventRecord {
 public:
  EventRecord() : bytes_(rec::kEventSize) {}
  unsigned char* data() { return bytes_.data(); }
  template <class T>
  T at(std::size_t offset) const {
    // memcpy reads a value at any offset without alignment needs.
    T v;
    std::memcpy(&v, bytes_.data() + offset, sizeof v);
    return v;
  }
  // The driver's counts, held to what the record has room for.
  int count(std::size_t offset, int most) const { return std::clamp<int>(at<int16_t>(offset), 0, most); }

 private:
  std::vector<unsigned char> bytes_;  // too large for a thread's stack
};

class Worker final : public WorkerBody {
 public:
  explicit Worker(uint16_t index)
      : WorkerBody(index, {kSlotCntmEvent, "XANCNTMBDEVENT%lX", FALSE}, EventWaitOf(index)) {}

 private:
  // Each round sends an overlapped wait, then blocks on the event until it fires; a failed wait or
  // a stop ends the loop by returning false.
  bool round() override {
    const int32_t pid = prepareWait();
    DWORD returned = 0;
    const BOOL done = DeviceIoControl(load(r_.Handle), drv::kCntmEventWait, wait_.record, sizeof wait_.record,
                                      wait_.record, sizeof wait_.record, &returned, &wait_.overlapped);
    // pending_ records whether the wait is still outstanding in the driver.
    pending_ = !done && GetLastError() == ERROR_IO_PENDING;
    if (WaitForSingleObject(event_.get(), INFINITE) != WAIT_OBJECT_0 || stopped()) return false;
    pending_ = false;
    // The record is cleared and stamped with the wait's process id before the read, so only the
    // driver's answer fills it.
    std::memset(events_.data(), 0, rec::kEventSize);
    std::memcpy(events_.data() + rec::kEventProcessId, &pid, sizeof pid);
    // A failed read skips dispatch but still returns true, so the worker waits again.
    if (SendKernel(r_, drv::kCntmEventRead, events_.data(), rec::kEventSize, rec::kEventStatus) == 0) dispatch();
    return true;
  }

  void post(HWND window, UINT message, WPARAM wParam, int32_t lParam) const {
    // lParam is widened with its sign, and nothing is posted to a handle that is not a window.
    if (isWindow(window)) PostMessageA(window, message, wParam, static_cast<LPARAM>(lParam));
  }
  void call(XanCntmCallBack CntmState::*proc, void* CntmState::*param, int32_t second, int32_t third) const {
    // The procedure and its parameter are loaded fresh for each call, so a change takes effect on
    // the next event.
    if (XanCntmCallBack f = load(s_.*proc); f != nullptr) f(r_.Id, second, third, load(s_.*param));
  }

  void dispatch() {
    const int channels = events_.count(rec::kEventChannels, rec::kChannels);
    const int rows = events_.count(rec::kEventRows, rec::kRows);
    const int16_t id = r_.Id;
    // Count-up slots sit 16 per entry, 8 per row: entry 1, row 1, channel 2 is slot 26, with its
    // flag at kCountUpFlags + 52 and its value at kCountUpValues + 104.
    for (int e = 0, n = events_.count(rec::kCountUpEntries, rec::kEntries); e < n; ++e) {
      for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < channels; ++c) {
          const int k = e * 16 + row * 8 + c;
          const int16_t flag = events_.at<int16_t>(rec::kCountUpFlags + 2 * k);
          if (flag == 0) continue;
          const int32_t value = events_.at<int32_t>(rec::kCountUpValues + 4 * k);
          post(load(s_.countUpWindow[row][c]), kCountUpMessage + c, packed(id, flag), value);
          call(&CntmState::countUpProc, &CntmState::countUpParam, static_cast<int32_t>(packed(c, flag)), value);
        }
      }
    }
    // kind 1 to 3 picks the error table and travels as lParam and as the callback's third
    // argument.
    for (int kind = 1; kind <= 3; ++kind) {
      for (int e = 0, n = events_.count(rec::kErrorEntries[kind - 1], rec::kEntries); e < n; ++e) {
        for (int c = 0; c < channels; ++c) {
          // Error and carry/borrow slots are 8 per entry, one per channel.
          if (events_.at<int16_t>(rec::kErrorFlags[kind - 1] + 2 * (e * 8 + c)) == 0) continue;
          post(load(s_.errorWindow), kErrorMessage, packed(id, c), kind);
          call(&CntmState::errorProc, &CntmState::errorParam, c, kind);
        }
      }
    }
    for (int e = 0, n = events_.count(rec::kCarryBorrowEntries, rec::kEntries); e < n; ++e) {
      for (int c = 0; c < channels; ++c) {
        const int16_t value = events_.at<int16_t>(rec::kCarryBorrow + 2 * (e * 8 + c));
        if (value == 0) continue;
        post(load(s_.carryBorrowWindow), kCarryBorrowMessage, packed(id, c), value);
        call(&CntmState::carryBorrowProc, &CntmState::carryBorrowParam, c, value);
      }
    }
    // Each counted timer event posts once with only the Id in wParam and calls the timer procedure
    // with zeros.
    for (int t = 0, n = events_.count(rec::kTimerEvents, rec::kEntries); t < n; ++t) {
      post(load(s_.timerWindow), kTimerMessage, static_cast<uint16_t>(id), 0);
      call(&CntmState::timerProc, &CntmState::timerParam, 0, 0);
    }
  }

  EventRecord events_;
};

}  // namespace

DWORD WINAPI CntmEventThread(void* param) { return RunWorker<Worker>(param); }

}  // namespace halvik::mcnt
