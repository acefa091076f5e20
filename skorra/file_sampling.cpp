// File sampling: a whole run into a mapped file, raw or as text rows.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <platform/owned_handle.h>
#include <skorradev.h>

#include "codes.h"
#include "convert.h"
#include "export_frame.h"
#include "request.h"
#include "wire.h"

namespace skorra {

uint32_t readNormalConfig(const Device& d, SkorradevSamplingRequest& out);
uint32_t readBmConfig(const Device& d, SkorradevBmSamplingRequest& out);
uint32_t bytesPerSample(uint32_t bits);
uint32_t bmWordsPerScan(uint32_t channels, uint32_t transferSelection);

namespace {

// Scans asked for in one data request.
constexpr uint32_t kChunkScans = 0x80000;
// Larger files than a 32-bit view could hold are refused.
constexpr uint64_t kMaxFileSize = 0x7FFFFFFFu;
// Each text value takes 12 bytes: 11 right-aligned characters and a separator.
constexpr size_t kCellWidth = 12;

class View {
 public:
  // The whole mapping is mapped for reading and writing; a null mapping handle gives a null view,
  // which the caller tests.
  View(HANDLE mapping, uint64_t size)
      : p_(mapping ? static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
                   : nullptr),
        size_(size) {}
  ~View() {
    if (p_ != nullptr) UnmapViewOfFile(p_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  unsigned char* data() const { return p_; }
  uint64_t size() const { return size_; }

 private:
  unsigned char* p_;
  uint64_t size_;
};

// Puts the completion event back when the run ends, whatever the way.
class RunEvent {
 public:
  // The new event replaces whatever completion event SkSetBoardConfig registered, and serves as
  // the slot's file-sampling event for the run.
  explicit RunEvent(DeviceSlot& s) : s_(s), event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (event_.valid()) {
      s_.fileSamplingEvent = event_.get();
      s_.completionEvent = event_.get();
    }
  }
  // The slot lets go of the event before its owner closes it.
  ~RunEvent() {
    if (!event_.valid()) return;
    HANDLE mine = event_.get();
    // completionEvent is cleared only if it still holds this run's event, so a registration made
    // during the run survives.
    s_.completionEvent.compare_exchange_strong(mine, nullptr);
    s_.fileSamplingEvent = nullptr;
  }
  RunEvent(const RunEvent&) = delete;
  RunEvent& operator=(const RunEvent&) = delete;
  HANDLE get() const { return event_.get(); }

 private:
  DeviceSlot& s_;
  plat::OwnedHandle event_;
};

struct Layout {
  uint32_t channels = 0;       // values of the channel list per scan
  // In bm runs this can exceed channels; the extra words are written as plain integers.
  uint32_t wordsPerScan = 0;   // values per scan the driver delivers
  uint32_t bytesPerSample = 0;
  uint32_t resolution = 0;
  uint32_t sampleCount = 0;
  uint32_t ranges[SK_MAX_CHANNELS] = {};
  bool bm = false;
};

// The bytes fill the low-addressed end of a zeroed word, so a 2-byte sample reads as its value on
// a little-endian host. The width must be at most 4.
uint32_t readCode(const unsigned char* p, uint32_t width) {
  uint32_t v = 0;
  std::memcpy(&v, p, width);
  return v;
}

void putCell(unsigned char* dst, const char* format, double value, char separator) {
  char scratch[64];
  // For example, 1.5 with "%11.7f" gives "  1.5000000". Longer output keeps its first 11
  // characters, and a formatting error leaves the cell blank.
  int len = std::snprintf(scratch, sizeof scratch, format, value);
  if (len < 0) len = 0;
  size_t n = static_cast<size_t>(len) < kCellWidth - 1 ? static_cast<size_t>(len) : kCellWidth - 1;
  std::memset(dst, ' ', kCellWidth - 1);
  std::memcpy(dst + (kCellWidth - 1 - n), scratch, n);
  dst[kCellWidth - 1] = static_cast<unsigned char>(separator);
}

// Formats whole scans of raw data as text rows.
void formatRows(const Layout& L, const unsigned char* src, uint32_t scans, unsigned char* dst) {
  for (uint32_t s = 0; s < scans; ++s) {
    for (uint32_t w = 0; w < L.wordsPerScan; ++w) {
      uint32_t code = readCode(src, L.bytesPerSample);
      src += L.bytesPerSample;
      bool last = w + 1 == L.wordsPerScan;
      char sep = last ? '\n' : ',';
      // The first channels words of a scan become volts with that channel's range; any further
      // words are written as whole numbers.
      if (w < L.channels)
        putCell(dst, "%11.7f", codeToVoltRange(code, L.resolution, L.ranges[w]), sep);
      else
        putCell(dst, "%11.0f", static_cast<double>(code), sep);
      dst += kCellWidth;
    }
  }
}

uint32_t fileSampling(HANDLE h, const char* path, uint32_t fileMode, bool bm) {
  ExportFrame d(h);
  if (!d.found() || !d.buffer(path)) return d.status();
  // Mode 1 writes raw samples and mode 2 text rows; anything else is refused before the device is
  // asked anything.
  if (fileMode == 0 || fileMode > 2) return SK_E_INVALID_ARGUMENT;
  const bool text = fileMode == 2;
  if (!d.stopped() || !d.readInfo()) return d.status();
  if (bm && d.info.dw[SK_INFO_MODEL] == 4809) return SK_E_NOT_AVAILABLE;

  Layout L;
  L.bm = bm;
  L.resolution = d.info.dw[SK_INFO_RESOLUTION];
  L.bytesPerSample = bytesPerSample(L.resolution);
  uint32_t startMode = 3;
  uint32_t status;
  if (bm) {
    SkorradevBmSamplingRequest cfg;
    status = readBmConfig(d, cfg);
    if (status != 0) return status;
    // Capping at SK_MAX_CHANNELS keeps the ranges copy inside Layout.
    L.channels = cfg.channelCount > SK_MAX_CHANNELS ? SK_MAX_CHANNELS : cfg.channelCount;
    L.wordsPerScan = bmWordsPerScan(L.channels, cfg.transferSelection);
    L.sampleCount = cfg.sampleCount;
    for (uint32_t i = 0; i < L.channels; ++i) L.ranges[i] = cfg.channels[i].range;
  } else {
    SkorradevSamplingRequest cfg;
    status = readNormalConfig(d, cfg);
    if (status != 0) return status;
    L.channels = cfg.channelCount > SK_MAX_CHANNELS ? SK_MAX_CHANNELS : cfg.channelCount;
    L.wordsPerScan = L.channels;
    L.sampleCount = cfg.sampleCount;
    for (uint32_t i = 0; i < L.channels; ++i) L.ranges[i] = cfg.channels[i].range;
    // A text run of a mode-4 configuration starts with start mode 1 instead of 3.
    if (cfg.mode == 4 && text) startMode = 1;
  }
  if (L.channels == 0 || L.sampleCount == 0) return SK_E_INVALID_CONFIG;

  const uint64_t scanBytes = static_cast<uint64_t>(L.wordsPerScan) * L.bytesPerSample;
  const uint64_t rowBytes = static_cast<uint64_t>(L.wordsPerScan) * kCellWidth;
  // With 4 words of 2 bytes and 1000 samples, raw gives 8000 bytes and text gives 1000 × 48 + 1 =
  // 48001 bytes.
  const uint64_t fileSize = text ? L.sampleCount * rowBytes + 1 : L.sampleCount * scanBytes;
  // The size is checked before the file is created, so a refused size leaves no file.
  if (fileSize > kMaxFileSize) return SK_E_DATA_FILE;

  std::unique_ptr<unsigned char[]> work;
  if (text) {
    // Text runs read one chunk of raw scans into this buffer and format it into the view; raw runs
    // read straight into the view.
    work.reset(new (std::nothrow) unsigned char[kChunkScans * scanBytes]);
    if (!work) return SK_E_NO_RESOURCES;
  }
  // CREATE_ALWAYS replaces any existing file of that name.
  const plat::OwnedHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return SK_E_DATA_FILE;
  const plat::OwnedHandle mapping(CreateFileMappingA(
      file.get(), nullptr, PAGE_READWRITE, static_cast<DWORD>(fileSize >> 32), static_cast<DWORD>(fileSize), nullptr));
  View view(mapping.get(), fileSize);
  if (view.data() == nullptr) return SK_E_DATA_FILE;
  // One byte in every 4096 is written, so each page of the view is touched before the driver is
  // asked to fill it.
  for (uint64_t off = 0; off < fileSize; off += 4096) view.data()[off] = 0;

  DeviceSlot& s = *d.slot;
  // The run event is in place before the start request, and it is removed on every return after
  // this line.
  RunEvent runEvent(s);
  if (runEvent.get() == nullptr) return SK_E_NO_RESOURCES;
  Dwords<3> start;
  start.in[0] = static_cast<uint32_t>(d.n);
  start.in[1] = startMode;
  start.in[2] = kNoDriverEvent;
  status = start.send(d.driver, SKDF_START);
  if (status != 0) return status;

  uint64_t scansDone = 0;
  const uint32_t fn = bm ? SKDF_BM_READ_DATA : SKDF_READ_DATA;
  // Reads what the driver holds, never more than the file has room for.
  auto fetch = [&]() -> uint32_t {
    // Stops at sampleCount, so neither raw scans nor rows are written past the file's end; a zero
    // count ends this fetch.
    while (scansDone < L.sampleCount) {
      uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kChunkScans, L.sampleCount - scansDone));
      unsigned char* target = text ? work.get() : view.data() + scansDone * scanBytes;
      SkorradevDataRequest in{static_cast<uint32_t>(d.n), want, addressOf(target)};
      SkorradevDataRequest out;
      uint32_t st = transactLocked(d.driver, fn, &in, sizeof in, &out, sizeof out);
      if (st != 0) return st;
      uint32_t got = out.count < want ? out.count : want;
      if (got == 0) return 0;
      if (text) formatRows(L, work.get(), got, view.data() + scansDone * rowBytes);
      scansDone += got;
    }
    return 0;
  };

  // The slot's stopEvent, set by SkClose, ends the run within one 100 ms slice.
  const HANDLE waits[2] = {runEvent.get(), s.stopEvent};
  constexpr DWORD kSliceMs = 100;
  for (;;) {
    DWORD r = WaitForMultipleObjects(2, waits, FALSE, kSliceMs);
    // The event is manual-reset, so it must be reset before the next wait.
    if (r == WAIT_OBJECT_0) ResetEvent(runEvent.get());
    bool closing = r == WAIT_OBJECT_0 + 1 || r == WAIT_FAILED;
    uint32_t cause = 0;
    if (r == WAIT_OBJECT_0) {
      uint32_t reply[2];
      // A failed cause request leaves cause 0, so the state is then queried as after a timeout.
      if (simpleRequest(d, SKDF_INTERRUPT_CAUSE, 2, reply) == 0) cause = reply[1];
    }
    // Data is drained after every wake, including on close, before the loop decides whether to
    // end.
    status = fetch();
    if (status != 0 || closing) break;
    // Cause 1 goes straight back to waiting without asking for the sampling state.
    if (cause == 1) continue;
    uint32_t state = 0;
    status = samplingState(d, state);
    if (status != 0) break;
    // Once stopped, one last fetch takes what the driver still holds, and its status becomes the
    // result.
    if (state == SK_STATE_STOPPED) {
      status = fetch();
      break;
    }
  }
  return status;
}

}  // namespace
}  // namespace skorra

using namespace skorra;

// SkBmStartFileSampling differs only in passing true for bm.
DLL_EXPORT SkResult WINAPI SkStartFileSampling(HANDLE h, const char* path, uint32_t fileMode) {
  return fileSampling(h, path, fileMode, false);
}

DLL_EXPORT SkResult WINAPI SkBmStartFileSampling(HANDLE h, const char* path, uint32_t fileMode) {
  return fileSampling(h, path, fileMode, true);
}
